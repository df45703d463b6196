// Upcoming-battle statistics: for each of the next battles, how many
// candidates bring each formation there.
#pragma once

#include <array>
#include <cstdint>

#include "model/position_set.hpp"
#include "text/writer.hpp"

namespace skirmcast {

using Bits256 = std::array<std::uint64_t, 4>;

// The correlation's working sets (some 38 KiB): part of a run's storage, so
// that the tally needs next to no stack.
struct CorrelationScratch {
    std::array<Bits256, 256> columns;  // bit h of column l: a candidate at 256h + l
    std::array<Bits256, 256> lowShifted;
    std::array<Bits256, 256> highShifted;
    std::array<std::array<std::int32_t, 256>, 4> totals;
    std::array<std::uint32_t, 256> accumulatedLow;
    std::array<std::uint32_t, 256> accumulatedHigh;
};

// Row t counts the formations of the battle t places after the current
// position: normal[4t + f] for normal A..D, fixed[2t + f] for fixed A, B.
struct FormationTally {
    std::int32_t* normal = nullptr;  // 65536 rows of 4
    std::int32_t* fixed = nullptr;   // 65536 rows of 2
    std::int32_t rows = 0;           // forecastBattles
    CorrelationScratch* scratch = nullptr;
};

// Fills the rows for every candidate at once: current positions are the
// initials shifted by offset. Whatever the rows held is replaced, so that
// asking twice gives the same rows. Picks candidate by candidate or one of
// the two below by the amount of work.
void tallyCandidates(FormationTally& tally, const PositionSet& initials, std::int32_t offset);

// The same rows from the formations' position sets, 64 candidates a step:
// for many candidates and few rows.
void tallyBySets(FormationTally& tally, const PositionSet& initials, std::int32_t offset);

// The same rows by correlation, at a cost independent of the number of
// candidates. Uses tally.scratch, and the fixed rows as scratch until the end.
void tallyByCorrelation(FormationTally& tally, const PositionSet& initials, std::int32_t offset);

// "今後の敵出現予測:" with its header and one line per row.
void writeStatisticsTable(Writer& out, const FormationTally& tally);

}  // namespace skirmcast
