// The glance sums up all candidates at once: it answers every tap, so it
// must stay within a small part of a frame even with 65536 candidates.
#include "predict/glance.hpp"

#include <algorithm>
#include <limits>

#include "predict/candidate_search.hpp"
#include "predict/pair_forecast.hpp"

namespace skirmcast {

std::int32_t glanceBattles(const PredictionOptions& options) {
    const std::int32_t rows = options.forecastBattles;
    return rows > 0 && rows < kGlanceBattles ? rows : kGlanceBattles;
}

std::int32_t glancePairFrom(const PredictionOptions& options) {
    return options.showPairForecast ? options.pairMinimum : PredictionOptions::kDefaultPairMinimum;
}

namespace {

void widen(DistanceRange& range, std::int32_t distance) {
    range.min = std::min(range.min, distance);
    range.max = std::max(range.max, distance);
}

constexpr DistanceRange kEmptyRange{std::numeric_limits<std::int32_t>::max(), -1};

// Up to this many candidates, searching from each of them costs less than
// a sweep of the ring per pair count.
constexpr std::int32_t kFewForSearches = 512;

// The distance from every position to the next stretch (at or after it,
// around the ring) with `pairs` two-enemy formations: one backward sweep.
// 0 everywhere if no position has that count, as the literal search says.
void fillDistances(GlanceScratch& scratch, std::int32_t pairs) {
    const auto& counts = scratch.pairCounts;
    auto& distances = scratch.distances;
    std::int32_t next = -1;
    for (std::int32_t p = 0; p < kSequenceLength && next < 0; ++p) {
        if (counts[static_cast<std::size_t>(p)] == pairs) {
            next = p + kSequenceLength;  // seen again one lap on
        }
    }
    if (next < 0) {
        distances.fill(0);
        return;
    }
    for (std::int32_t p = kSequenceLength - 1; p >= 0; --p) {
        if (counts[static_cast<std::size_t>(p)] == pairs) {
            next = p;
        }
        distances[static_cast<std::size_t>(p)] = static_cast<std::uint16_t>(next - p);
    }
}

}  // namespace

Glance summarizeCandidates(const PositionSet& found, std::int32_t sinceWipe, const PredictionOptions& options,
                           GlanceScratch& scratch) {
    Glance glance;
    glance.count = found.count();
    glance.pairFrom = glancePairFrom(options);
    if (glance.count == 0) {
        return glance;
    }
    if (glance.count == 1) {
        found.forEach([&](std::int32_t initial) {
            glance.sole = true;
            glance.soleInitial = initial;
            glance.soleCurrent = reducedPosition(initial + sinceWipe);
        });
    }

    bool agree = true;
    glance.battles = glanceBattles(options);
    for (std::int32_t t = 0; t < glance.battles; ++t) {
        auto& counts = glance.next[static_cast<std::size_t>(t)];
        // D is the rarest; it is what the other three leave.
        std::int32_t counted = 0;
        for (std::int32_t f = 0; f < kNormalFormations - 1; ++f) {
            counts[static_cast<std::size_t>(f)] =
                countShiftedMembers(found, kNormalFormationSets[static_cast<std::size_t>(f)], sinceWipe + t);
            counted += counts[static_cast<std::size_t>(f)];
        }
        counts[kNormalFormations - 1] = glance.count - counted;
        std::int32_t& letter = glance.letters[static_cast<std::size_t>(t)];
        letter = -1;
        for (std::int32_t f = 0; f < kNormalFormations; ++f) {
            if (counts[static_cast<std::size_t>(f)] == glance.count) {
                letter = f;
            }
        }
        agree = agree && letter >= 0;
    }

    glance.stretchCount = kPairWindow + 1 - glance.pairFrom;
    for (std::int32_t s = 0; s < glance.stretchCount; ++s) {
        GlanceStretch& stretch = glance.stretches[static_cast<std::size_t>(s)];
        stretch.pairs = glance.pairFrom + s;
        stretch.ahead = kEmptyRange;
        stretch.afterWipe = kEmptyRange;
    }
    auto add = [&](GlanceStretch& stretch, std::int32_t ahead, std::int32_t afterWipe) {
        widen(stretch.ahead, ahead);
        if (afterWipe < ahead) {
            ++stretch.wipeSooner;
            widen(stretch.afterWipe, afterWipe);
        }
    };
    // A stretch the player may be inside began at most 5 battles ago, and
    // after the last wipe-out: from `lookBack` battles back, the first one
    // with the count begins `lookBack - distance` battles ago, if the
    // distance is under lookBack.
    const std::int32_t lookBack = std::min(kPairWindow - 1, sinceWipe);
    std::array<std::int32_t, kPairWindow + 1> behind{};  // per stretch: -1 none yet, -2 they differ
    behind.fill(-1);
    auto inside = [&](std::int32_t s, std::int32_t distanceFromLookBack) {
        const std::int32_t b = distanceFromLookBack < lookBack ? lookBack - distanceFromLookBack : 0;
        std::int32_t& shared = behind[static_cast<std::size_t>(s)];
        shared = shared == -1 || shared == b ? b : -2;
    };
    if (glance.count <= kFewForSearches) {
        // Candidates come in increasing order, so the forecaster's searches
        // resume where the last one for the same count stopped.
        PairForecaster forecaster(nullptr, glance.pairFrom);
        found.forEach([&](std::int32_t initial) {
            const Candidate candidate{initial, initial + sinceWipe};
            for (std::int32_t s = 0; s < glance.stretchCount; ++s) {
                GlanceStretch& stretch = glance.stretches[static_cast<std::size_t>(s)];
                const PairForecaster::Distances d = forecaster.distancesFor(candidate, stretch.pairs);
                add(stretch, d.ahead, d.afterWipe);
                if (lookBack > 0) {
                    std::int32_t distance = 0;
                    while (distance < lookBack && pairCount(candidate.current - lookBack + distance) != stretch.pairs) {
                        ++distance;
                    }
                    inside(s, distance);
                }
            }
        });
    } else {
        for (std::int32_t p = 0; p < kSequenceLength; ++p) {
            scratch.pairCounts[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(pairCount(p));
        }
        for (std::int32_t s = 0; s < glance.stretchCount; ++s) {
            GlanceStretch& stretch = glance.stretches[static_cast<std::size_t>(s)];
            fillDistances(scratch, stretch.pairs);
            found.forEach([&](std::int32_t initial) {
                const std::int32_t current = initial + sinceWipe;
                add(stretch, scratch.distances[static_cast<std::size_t>(reducedPosition(current))],
                    scratch.distances[static_cast<std::size_t>(initial)]);
                if (lookBack > 0) {
                    inside(s, scratch.distances[static_cast<std::size_t>(reducedPosition(current - lookBack))]);
                }
            });
        }
    }
    for (std::int32_t s = 0; s < glance.stretchCount; ++s) {
        glance.stretches[static_cast<std::size_t>(s)].underway = std::max(0, behind[static_cast<std::size_t>(s)]);
    }
    for (std::int32_t s = 0; s < glance.stretchCount; ++s) {
        GlanceStretch& stretch = glance.stretches[static_cast<std::size_t>(s)];
        agree = agree && stretch.ahead.min == stretch.ahead.max;
        if (stretch.wipeSooner == 0) {
            stretch.afterWipe = {};
        }
    }
    glance.agree = agree;
    return glance;
}

}  // namespace skirmcast
