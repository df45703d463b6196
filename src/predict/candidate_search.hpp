// Candidate search: every initial position at which the record's battles
// fit the sequence, slot j drawn at initial + j.
#pragma once

#include <cstdint>

#include "model/encounter_pattern.hpp"
#include "model/position_set.hpp"

namespace skirmcast {

// An initial position that fits the pattern; the next battle draws at current.
struct Candidate {
    std::int32_t initial = 0;
    std::int32_t current = 0;  // initial + n, unreduced
};

// Every initial position at which the pattern matches.
void findCandidates(const EncounterPattern& pattern, PositionSet& found);

}  // namespace skirmcast
