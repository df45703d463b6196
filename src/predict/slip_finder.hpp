// The slip finder: when no position fits a record, a battle was most likely
// written down wrong. The near fits are the positions that fit every battle
// but one, or, when there are none, every battle but two; grouped by the
// battles that differ and what the sequence brought there, they say which
// battle to correct and to what.
#pragma once

#include <array>
#include <cstdint>

#include "model/encounter_pattern.hpp"
#include "model/position.hpp"
#include "model/position_set.hpp"
#include "model/run_record.hpp"

namespace skirmcast {

inline constexpr std::int32_t kMaxSlipGroups = 32;

// Near fits that differ from the record in the same battles, where the
// sequence brought the same formations. A battle is named both among all
// battles of the record and as the player entered it: battle inPart of part
// parts (0 for the battles before the first wipe-out).
struct SlipGroup {
    std::array<std::int32_t, 2> battles{};  // 1-based among all, ascending; only the first `mismatches` are used
    std::array<std::int32_t, 2> parts{};    // the part of each
    std::array<std::int32_t, 2> inPart{};   // 1-based within its part
    std::array<std::int32_t, 2> brought{};  // the normal formation drawn in each of those battles
    std::int32_t count = 0;                 // near fits in the group
    std::int32_t initial = 0;               // the first of them
    std::int32_t current = 0;               // initial + the battles since the last wipe-out, unreduced
};

// Positions that fit every battle are candidates, not near fits: with
// candidates about, the finding still names the positions one battle off
// (the record may hold a slip that has not yet left it without
// candidates), and `battles` names the battles whose change brings such
// further positions.
struct SlipFinding {
    std::int32_t mismatches = 0;  // 1 or 2; 0 when no position fits all but two battles
    std::int32_t positions = 0;   // near fits with that many mismatches
    std::int32_t fitting = 0;     // positions that fit every battle
    std::int32_t groupTotal = 0;  // distinct groups among the near fits
    std::int32_t groupCount = 0;  // the likeliest of them kept in groups
    // More positions first; ties the later battle first (for pairs the
    // later, then the earlier), then the formations brought in A-to-D order.
    std::array<SlipGroup, kMaxSlipGroups> groups{};
    // Mismatches 1 only: bit k - 1 for every battle k that is the one
    // differing battle of some near fit, so that with battle k left open
    // ("."), those positions fit. A set of battles, not of positions.
    PositionSet battles;
};

// The fast finder's working sets (some 570 KiB): part of a run's storage.
struct SlipScratch {
    PositionSet low, high;        // bit-sliced mismatch counters, 0 to 3 (3 meaning three or more)
    PositionSet nearOne, nearTwo;  // final mismatches 1 and 2
    PositionSet pendingOne, pendingTwo;  // near fits with mismatches still to locate
    // A set of battles, not of positions: those that three earlier battles
    // at the same place in their parts, missing the same formations, make
    // worthless to count (every position they miss is three off already).
    PositionSet repeated;
    std::array<std::uint16_t, PositionSet::kWords> wordList;
    std::array<std::uint64_t, kSequenceLength> entries;  // per offset, then per position, then per near fit
};

// The finding for a run's record, 64 positions a word while many positions
// are near, then the few left one by one. A near fit differs from the record
// in one or two battles, wherever they stand: battle k of the record is
// drawn at initial + its index within its part.
void findSlips(const RunRecord& record, SlipScratch& scratch, SlipFinding& finding);

// The same for a record without wipe-outs.
void findSlips(const EncounterPattern& pattern, SlipScratch& scratch, SlipFinding& finding);

}  // namespace skirmcast
