// The listing: which candidates the report lists, each with its number,
// positions and forecast block, and the summary's rules around it.
#pragma once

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
    // The current positions lie sinceWipe past the initial ones: the
    // battles since the last wipe-out, or all of them for a record without
    // one (the program's pattern).
    CandidateListing(const PredictionOptions& options, std::int32_t sinceWipe, std::int32_t* pairCountTable);

    // Calls visit(const ListedCandidate&) for candidates number first + 1 to
    // first + count of the found set, in order, never past the list limit.
    template <typename Visit>
    void list(const PositionSet& found, std::int32_t first, std::int32_t count, Visit&& visit) {
        // Only the call to whatever a front end hands in (a lambda, a
        // function) is written here; the walk is listing.cpp's. One indirect
        // call per listed candidate is nothing beside writing its line.
        auto call = [&visit](const ListedCandidate& listed) { visit(listed); };
        walk(found, first, count, {&call, [](const void* target, const ListedCandidate& listed) {
                                       (*static_cast<const decltype(call)*>(target))(listed);
                                   }});
    }

private:
    // A callable, by reference and without its type.
    struct Visitor {
        const void* target;
        void (*call)(const void* target, const ListedCandidate& listed);
    };
    void walk(const PositionSet& found, std::int32_t first, std::int32_t count, Visitor visit);
    void fill(std::int32_t number, std::int32_t initial);

    const PredictionOptions& options_;
    std::int32_t sinceWipe_;
    PairForecaster forecaster_;
    ListedCandidate listed_;
};

// "No.k: ..." and, with option a, the forecast block.
void writeListedCandidate(Writer& out, const ListedCandidate& listed);

}  // namespace skirmcast
