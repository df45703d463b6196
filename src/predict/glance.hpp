// The glance: what all candidates say together, for a player in the middle
// of a run: where the sequence stands when one is left, what the next
// battles bring, and how far the six-battle stretches of each pair count are.
#pragma once

#include <array>
#include <cstdint>

#include "model/battle_random.hpp"
#include "model/position_set.hpp"
#include "predict/options.hpp"

namespace skirmcast {

inline constexpr std::int32_t kGlanceBattles = 10;  // the most next battles summed up

struct DistanceRange {
    std::int32_t min = 0;
    std::int32_t max = 0;
    bool operator==(const DistanceRange&) const = default;
};

struct GlanceStretch {
    std::int32_t pairs = 0;
    DistanceRange ahead;           // over every candidate, from its current position
    std::int32_t wipeSooner = 0;  // candidates whose wipe-out stretch comes strictly sooner
    DistanceRange afterWipe;       // over those candidates; all 0 when there are none
    // Every candidate's current position lies inside a stretch with this
    // count that began this many battles ago (1 to 5), since the last
    // wipe-out, and for none of them did an earlier such stretch begin
    // there: the battles of it behind the player. 0 otherwise.
    std::int32_t underway = 0;
    bool operator==(const GlanceStretch&) const = default;
};

struct Glance {
    std::int32_t count = 0;
    bool sole = false;  // one candidate, at these positions (reduced)
    std::int32_t soleInitial = 0;
    std::int32_t soleCurrent = 0;
    // Every candidate brings the same normal formation in each battle below
    // and the same distance to every stretch below (and something fits).
    bool agree = false;
    std::int32_t battles = 0;  // next battles summed up; 0 when nothing fits
    std::array<std::int32_t, kGlanceBattles> letters{};  // the formation all bring, or -1
    std::array<std::array<std::int32_t, kNormalFormations>, kGlanceBattles> next{};  // counts A to D
    std::int32_t pairFrom = 0;      // the lowest pair count summed up
    std::int32_t stretchCount = 0;  // pair counts pairFrom to 6; 0 when nothing fits
    std::array<GlanceStretch, kPairWindow + 1> stretches{};
    bool operator==(const Glance&) const = default;
};

// The next battles to sum up: as many as the statistics table has when that
// is fewer than kGlanceBattles, else (and when the table is off) kGlanceBattles.
std::int32_t glanceBattles(const PredictionOptions& options);
// Option a's minimum when it is on, else the default minimum: the glance
// shows the stretches whether or not the report does.
std::int32_t glancePairFrom(const PredictionOptions& options);

// The glance's working sets (192 KiB), kept by the caller between glances.
struct GlanceScratch {
    std::array<std::uint8_t, kSequenceLength> pairCounts;
    std::array<std::uint16_t, kSequenceLength> distances;
};

// The glance over the found set, whose current positions lie sinceWipe past
// the initial ones (the battles since the last wipe-out: for a record
// without one, all its battles). Costs a few sweeps of the ring at most,
// whatever the number of candidates.
Glance summarizeCandidates(const PositionSet& found, std::int32_t sinceWipe, const PredictionOptions& options,
                           GlanceScratch& scratch);

}  // namespace skirmcast
