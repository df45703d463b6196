// Pair forecast: how many battles until the next six-battle stretch with a
// given number of two-enemy formations, from the current position and,
// after a wipe-out, from the initial one.
#pragma once

#include <array>
#include <cstdint>

#include "model/battle_random.hpp"
#include "predict/candidate_search.hpp"
#include "predict/listed_candidate.hpp"
#include "text/writer.hpp"

namespace skirmcast {

// The distances of listed candidates. Candidates must come in increasing
// order (as the scan finds them): each search then resumes where the
// previous one for the same count stopped, so the whole run's searches cost
// one sweep of the ring per count. The first few forecasts count pairs as
// they go; the PairCountTable is built only once enough blocks are asked for
// to repay its quarter MiB, so a typical run never touches it. Without a
// table (nullptr) it always counts as it goes.
class PairForecaster {
public:
    PairForecaster(std::int32_t* pairCountTable, std::int32_t pairMinimum)
        : table_(pairCountTable), pairMinimum_(pairMinimum) {}

    // The stretches of pair counts pairMinimum to 6 into listed.
    void forecast(const Candidate& candidate, ListedCandidate& listed);

    struct Distances {
        std::int32_t ahead = 0;      // from the current position
        std::int32_t afterWipe = 0;  // from the initial position
        // A wipe-out takes the sequence back to the initial position; worth
        // telling only when the stretch comes sooner from there.
        bool wipeIsSooner() const { return afterWipe < ahead; }
    };
    Distances distancesFor(const Candidate& candidate, std::int32_t count);

private:
    struct Cursor {
        std::int64_t found = -1;  // the unreduced position last found
    };
    std::int32_t distance(Cursor& cursor, std::int32_t from, std::int32_t count);

    std::int32_t countAt(std::int64_t position) const;

    static constexpr std::int32_t kBlocksBeforeTable = 16;

    std::int32_t* table_;
    std::int32_t pairMinimum_;
    std::int32_t blocks_ = 0;
    bool built_ = false;
    std::array<Cursor, kPairWindow + 1> ahead_{};
    std::array<Cursor, kPairWindow + 1> afterWipe_{};
};

// Writes the six fixed formations of a stretch (pairWindowBits) as "A, B, ...".
void writePairLetters(Writer& out, std::int32_t bits);

// The forecast block of a listed candidate: its stretch lines and an empty line.
void writeForecastBlock(Writer& out, const ListedCandidate& listed);

}  // namespace skirmcast
