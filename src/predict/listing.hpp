// The listing: which candidates the report lists, each with its number,
// positions and forecast block, and the summary's rules around it.
#pragma once

#include <algorithm>
#include <cstdint>

#include "model/position_set.hpp"
#include "predict/candidate_search.hpp"
#include "predict/listed_candidate.hpp"
#include "predict/options.hpp"
#include "predict/pair_forecast.hpp"
#include "text/writer.hpp"

namespace skirmcast {

// The summary's rules, for any front end: how many candidates are listed,
// whether the over-limit line is written, and how many rows the statistics
// table shows (0: no table).
std::int32_t listedCount(const PredictionOptions& options, std::int32_t candidates);
bool listingCutShort(const PredictionOptions& options, std::int32_t candidates);
std::int32_t statisticsRows(const PredictionOptions& options, std::int32_t candidates);

// Hands out the listed candidates of a window of numbers, as the report
// lists them. One listing per window: its forecaster resumes its searches.
class CandidateListing {
public:
    CandidateListing(const PredictionOptions& options, std::int32_t slotCount, std::int32_t* pairCountTable)
        : options_(options), slotCount_(slotCount), forecaster_(pairCountTable, options.pairMinimum) {}

    // Calls visit(const ListedCandidate&) for candidates number first + 1 to
    // first + count of the found set, in order, never past the list limit.
    template <typename Visit>
    void list(const PositionSet& found, std::int32_t first, std::int32_t count, Visit&& visit) {
        const std::int64_t end = std::min<std::int64_t>(std::int64_t{first} + count, options_.listLimit);
        if (first < 0 || first >= end) {
            return;
        }
        std::int32_t index = 0;
        found.forEach([&](std::int32_t initial) {
            const std::int32_t at = index++;
            if (at >= first && at < end) {
                fill(at + 1, initial);
                visit(static_cast<const ListedCandidate&>(listed_));
            }
        });
    }

private:
    void fill(std::int32_t number, std::int32_t initial);

    const PredictionOptions& options_;
    std::int32_t slotCount_;
    PairForecaster forecaster_;
    ListedCandidate listed_;
};

// "No.k: ..." and, with option a, the forecast block.
void writeListedCandidate(Writer& out, const ListedCandidate& listed);

}  // namespace skirmcast
