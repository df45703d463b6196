// Candidate search: every initial position at which the record's battles
// fit the sequence, slot j of a part drawn at initial + j.
#pragma once

#include <cstdint>

#include "model/encounter_pattern.hpp"
#include "model/position_set.hpp"
#include "model/run_record.hpp"

namespace skirmcast {

// An initial position that fits the pattern; the next battle draws at current.
struct Candidate {
    std::int32_t initial = 0;
    std::int32_t current = 0;  // initial + the battles since the last wipe-out, unreduced
};

// Every initial position at which the pattern matches.
void findCandidates(const EncounterPattern& pattern, PositionSet& found);

// The one pattern a record's candidates fit: its slot j admits what slot j
// of every part at least j + 1 battles long admits, and it is as long as the
// longest part. Since every part is drawn from the same initial position, a
// position fits every part exactly when it fits this pattern. Written into
// merged (room for the longest part), except that a record of one part is
// its own merged pattern.
EncounterPattern mergeParts(const RunRecord& record, PatternSlot* merged);

// Every initial position at which every part of the record fits.
void findRecordCandidates(const RunRecord& record, PatternSlot* merged, PositionSet& found);

}  // namespace skirmcast
