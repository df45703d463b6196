#include "slip_reference.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <memory>
#include <vector>

#include "model/battle_random.hpp"
#include "model/position.hpp"

namespace skirmcast::fuzzing {

namespace {

constexpr std::int32_t kWords = kSequenceLength / 64;

// Bit p of a ring stands for position p.
using Ring = std::array<std::uint64_t, kWords>;

// A ring for each formation, made here from the draws apart from the sets
// the finder reads, then one of no position.
std::array<Ring, kNormalFormations + 1> makeRings() {
    std::array<Ring, kNormalFormations + 1> rings{};
    for (std::int32_t p = 0; p < kSequenceLength; ++p) {
        const auto formation = static_cast<std::size_t>(normalFormation(drawValue(p)));
        rings[formation][static_cast<std::size_t>(p >> 6)] |= std::uint64_t{1} << (p & 63);
    }
    return rings;
}

// Bit b for position start + b, round the ring.
std::uint64_t window(const Ring& ring, std::int32_t start) {
    const auto at = static_cast<std::uint32_t>(start) & 0xFFFF;
    const std::size_t word = at >> 6;
    const unsigned shift = at & 63;
    if (shift == 0) {
        return ring[word];
    }
    return (ring[word] >> shift) | (ring[(word + 1) & (kWords - 1)] << (64 - shift));
}

// A slot that admits some formations but not all: its misses are the
// positions outside the (at most two) admitted rings, or inside the one
// missing ring; an unused ring is the empty one.
struct SlotTest {
    std::int32_t slot;
    bool byAdmitted;
    const Ring* first;
    const Ring* second;
};

// The record's slots that admit some formations but not all, made as the
// words reach them: on most records every word is done within a few dozen.
class SlotTests {
public:
    void start(const EncounterPattern& pattern, const std::array<Ring, kNormalFormations + 1>& rings) {
        pattern_ = &pattern;
        rings_ = &rings;
        next_ = 0;
        tests_.clear();
    }

    // The t-th of them, or nullptr past the last.
    const SlotTest* at(std::size_t t) {
        if (t < tests_.size()) {
            return &tests_[t];
        }
        const Ring* const empty = &(*rings_)[kNormalFormations];
        while (t >= tests_.size() && next_ < pattern_->size) {
            const std::int32_t j = next_++;
            const std::int32_t admitted = pattern_->slots[j] & kFormationBits;
            if (admitted == kFormationBits) {
                continue;
            }
            SlotTest test{j, std::popcount(static_cast<unsigned>(admitted)) <= 2, empty, empty};
            const std::int32_t taken = test.byAdmitted ? admitted : ~admitted & kFormationBits;
            for (std::size_t f = 0; f < kNormalFormations; ++f) {
                if ((taken >> f) & 1) {
                    (test.first == empty ? test.first : test.second) = &(*rings_)[f];
                }
            }
            tests_.push_back(test);
        }
        return t < tests_.size() ? &tests_[t] : nullptr;
    }

private:
    const EncounterPattern* pattern_ = nullptr;
    const std::array<Ring, kNormalFormations + 1>* rings_ = nullptr;
    std::int32_t next_ = 0;
    std::vector<SlotTest> tests_;
};

// The groups of near fits, each found through an open-addressed table and
// counted a word of positions at a time. Words come in order, so a group's
// first word holds its first position. A stamp tells this record's entries
// from older ones, so that the table is never cleared.
class GroupCount {
public:
    void start() {
        ++stamp_;
        groups_.clear();
    }

    // `positions` more near fits of the group, the first of them at `first`.
    void add(const SlipGroup& group, std::uint64_t positions, std::int32_t first) {
        const std::uint64_t key = static_cast<std::uint64_t>(group.battles[0]) << 21 |
                                  static_cast<std::uint64_t>(group.battles[1]) << 4 |
                                  static_cast<std::uint64_t>(group.brought[0]) << 2 |
                                  static_cast<std::uint64_t>(group.brought[1]);
        std::size_t at = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> (64 - kBits));
        while (entries_[at].stamp == stamp_ && entries_[at].key != key) {
            at = (at + 1) % entries_.size();
        }
        Entry& entry = entries_[at];
        if (entry.stamp != stamp_) {
            entry = {key, stamp_, static_cast<std::uint32_t>(groups_.size())};
            groups_.push_back(group);
            groups_.back().initial = first + std::countr_zero(positions);
        }
        groups_[entry.group].count += std::popcount(positions);
    }

    std::vector<SlipGroup>& groups() { return groups_; }

private:
    // Twice as many entries as there can be groups (one a near fit).
    static constexpr unsigned kBits = 17;
    struct Entry {
        std::uint64_t key;
        std::uint32_t stamp;
        std::uint32_t group;
    };
    std::array<Entry, std::size_t{1} << kBits> entries_{};
    std::vector<SlipGroup> groups_;
    std::uint32_t stamp_ = 0;
};

struct Work {
    SlotTests tests;
    GroupCount oneOff;
    GroupCount twoOff;
};

}  // namespace

std::int64_t findSlipsReference(const EncounterPattern& pattern, SlipFinding& finding) {
    static const auto rings = std::make_unique<const std::array<Ring, kNormalFormations + 1>>(makeRings());
    static const auto work = std::make_unique<Work>();
    const std::int32_t n = pattern.size;
    work->tests.start(pattern, *rings);

    // The misses of the slots that took some position of a word from none
    // to one or from one to two: at most two for each position.
    struct Miss {
        std::int32_t slot;
        std::uint64_t positions;
    };
    std::array<Miss, 128> misses{};
    std::int32_t fitting = 0;
    std::int32_t oneOff = 0;
    std::int32_t twoOff = 0;
    std::int64_t steps = 0;  // the literal twin's
    work->oneOff.start();
    work->twoOff.start();
    for (std::int32_t w = 0; w < kWords; ++w) {
        const std::int32_t base = w * 64;
        // The word's positions by their mismatches so far; past two a
        // position is left, as the twin leaves it.
        std::uint64_t none = ~std::uint64_t{0};
        std::uint64_t one = 0;
        std::uint64_t two = 0;
        std::size_t missCount = 0;
        for (std::size_t t = 0; (none | one | two) != 0; ++t) {
            const SlotTest* const test = work->tests.at(t);
            if (test == nullptr) {
                break;
            }
            const std::uint64_t hit = window(*test->first, base + test->slot) | window(*test->second, base + test->slot);
            const std::uint64_t miss = (test->byAdmitted ? ~hit : hit) & (none | one | two);
            if ((miss & two) != 0) {
                steps += std::int64_t{std::popcount(miss & two)} * (test->slot + 1);
            }
            if ((miss & (none | one)) != 0) {
                if (missCount == misses.size()) {
                    std::abort();  // more than two misses logged for some position: the count above is wrong
                }
                misses[missCount++] = {test->slot, miss};
            }
            two = (two & ~miss) | (one & miss);
            one = (one & ~miss) | (none & miss);
            none &= ~miss;
        }
        steps += std::int64_t{std::popcount(none | one | two)} * n;
        fitting += std::popcount(none);
        oneOff += std::popcount(one);
        twoOff += std::popcount(two);

        // A position one off missed in one slot only: grouped by what was
        // drawn there.
        for (std::size_t k = 0; k < missCount; ++k) {
            const std::uint64_t only = misses[k].positions & one;
            for (std::int32_t f = 0; f < kNormalFormations && only != 0; ++f) {
                const std::uint64_t drew = only & window((*rings)[static_cast<std::size_t>(f)], base + misses[k].slot);
                if (drew != 0) {
                    SlipGroup group;
                    group.battles = {misses[k].slot + 1, 0};
                    group.brought = {f, 0};
                    work->oneOff.add(group, drew, base);
                }
            }
        }
        // Positions two off matter only while none is one off; each missed
        // in exactly two slots.
        for (std::size_t k = 0; k < missCount && oneOff == 0 && two != 0; ++k) {
            for (std::size_t l = k + 1; l < missCount; ++l) {
                const std::uint64_t both = misses[k].positions & misses[l].positions & two;
                for (std::int32_t f = 0; f < kNormalFormations && both != 0; ++f) {
                    const std::uint64_t early =
                        both & window((*rings)[static_cast<std::size_t>(f)], base + misses[k].slot);
                    for (std::int32_t g = 0; g < kNormalFormations && early != 0; ++g) {
                        const std::uint64_t drew =
                            early & window((*rings)[static_cast<std::size_t>(g)], base + misses[l].slot);
                        if (drew != 0) {
                            SlipGroup group;
                            group.battles = {misses[k].slot + 1, misses[l].slot + 1};
                            group.brought = {f, g};
                            work->twoOff.add(group, drew, base);
                        }
                    }
                }
            }
        }
    }

    finding.mismatches = oneOff > 0 ? 1 : twoOff > 0 ? 2 : 0;
    finding.positions = oneOff > 0 ? oneOff : twoOff;
    finding.fitting = fitting;
    finding.groupTotal = 0;
    finding.groupCount = 0;
    finding.groups.fill(SlipGroup{});
    finding.battles.words.fill(0);
    if (finding.mismatches == 0) {
        return 2 * steps;
    }
    std::vector<SlipGroup>& groups = (finding.mismatches == 1 ? work->oneOff : work->twoOff).groups();
    for (SlipGroup& group : groups) {
        group.current = group.initial + n;
        if (finding.mismatches == 1) {
            finding.battles.insert(group.battles[0] - 1);
        }
    }
    // More positions first; ties the later battle first (for pairs the
    // later, then the earlier), then the formations brought in A-to-D order.
    const auto later = static_cast<std::size_t>(finding.mismatches - 1);
    std::sort(groups.begin(), groups.end(), [&](const SlipGroup& a, const SlipGroup& b) {
        if (a.count != b.count) {
            return a.count > b.count;
        }
        if (a.battles[later] != b.battles[later]) {
            return a.battles[later] > b.battles[later];
        }
        if (a.battles[0] != b.battles[0]) {
            return a.battles[0] > b.battles[0];
        }
        return a.brought < b.brought;
    });
    finding.groupTotal = static_cast<std::int32_t>(groups.size());
    finding.groupCount = std::min(finding.groupTotal, kMaxSlipGroups);
    std::copy_n(groups.begin(), finding.groupCount, finding.groups.begin());
    return 2 * steps;
}

}  // namespace skirmcast::fuzzing
