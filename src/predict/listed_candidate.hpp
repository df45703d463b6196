// What a listed candidate shows, in the report and on the page alike: the
// record the listing fills and the pair forecast completes.
#pragma once

#include <array>
#include <cstdint>

#include "model/battle_random.hpp"

namespace skirmcast {

// One stretch line of a listed candidate: the six-battle stretch that begins
// `distance` battles on, where it begins (reduced) and its six fixed
// formations (bit q set when the draw at position + q brings B).
struct ShownStretch {
    std::int32_t distance = 0;
    std::int32_t position = 0;
    std::int32_t bits = 0;
};

struct ListedStretch {
    std::int32_t pairs = 0;  // two-enemy formations in the stretch
    ShownStretch ahead;      // from the current position
    bool wipeSooner = false;  // the wipe-out alternative is shown
    ShownStretch afterWipe;   // from the initial position; set when wipeSooner
};

// Everything a listed candidate shows: its number, both positions (reduced),
// and with option a its forecast block.
struct ListedCandidate {
    std::int32_t number = 0;  // 1 for the first candidate the scan finds
    std::int32_t initial = 0;
    std::int32_t current = 0;
    bool forecast = false;           // the block is shown, closed by an empty line
    std::int32_t stretchCount = 0;  // pair counts pairMinimum to 6
    std::array<ListedStretch, kPairWindow + 1> stretches{};
};

}  // namespace skirmcast
