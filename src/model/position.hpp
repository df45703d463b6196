// Positions of the battle random sequence.
//
// Positions are signed 32-bit and may run past 65535 (a current position is
// the initial one plus the number of observed battles); the sequence repeats
// every 65536 positions, so a position is reduced only to index a table or to
// be shown, and always by reducedPosition.
#pragma once

#include <cstdint>

namespace skirmcast {

inline constexpr std::int32_t kSequenceLength = 65536;

// The position modulo 65536, 0 to 65535. Wider positions come from searches
// that run a lap past an unreduced one.
constexpr std::int32_t reducedPosition(std::int64_t position) {
    return static_cast<std::int32_t>(position & 0xFFFF);
}
static_assert(reducedPosition(kSequenceLength) == 0 && reducedPosition(kSequenceLength - 1) == kSequenceLength - 1);

}  // namespace skirmcast
