// The fast slip finder, in four phases over the scratch sets:
//
//   1. countMismatchesByWords: whole-set passes, 64 positions a word, count
//      every position's mismatches (up to three) while many are still near;
//   2. settleFromCounters or finishOneByOne: every position's final count,
//      read off the counters when the passes reached the last slot, else
//      the few still near finished slot by slot, the mismatches found there
//      located as they are found;
//   3. locateCountedMismatches: the passes only counted; a second sweep
//      over the near fits' words finds in which slots they differ;
//   4. rankGroups: each near fit packed with its group's key, the groups
//      counted, the likeliest kept in rank order.
//
// Throughout, the record's slot j is drawn at initial + j.
#include "predict/slip_finder.hpp"

#include <algorithm>

#include "model/battle_random.hpp"

namespace skirmcast {

namespace {

constexpr std::int32_t kLastWord = PositionSet::kWords - 1;

// Once this few positions are still near, following each of them slot by
// slot is cheaper than another pass over the whole set: most of them fall
// behind within a handful of battles.
constexpr std::int32_t kFewNear = 256;

bool admits(PatternSlot slot, std::int32_t formation) {
    return (slot >> formation) & 1;
}

std::int32_t formationAt(std::int32_t position) {
    return normalFormation(drawValue(position));
}

// The formations a slot does not admit.
std::int32_t missingFormations(PatternSlot slot) {
    return ~slot & kFormationBits;
}

// Word w of the positions whose draw selects one of `formations`; the
// complement when that takes fewer sets.
std::uint64_t formationWord(std::int32_t formations, std::int32_t w) {
    const bool invert = popcount64(static_cast<std::uint64_t>(formations)) > 2;
    const std::int32_t wanted = invert ? ~formations & kFormationBits : formations;
    std::uint64_t word = 0;
    for (std::size_t f = 0; f < kNormalFormationSets.size(); ++f) {
        if ((wanted >> f) & 1) {
            word |= kNormalFormationSets[f].words[static_cast<std::size_t>(w & kLastWord)];
        }
    }
    return invert ? ~word : word;
}

// Word w of the positions i whose draw at i + offset selects one of
// `formations`.
std::uint64_t shiftedWord(std::int32_t formations, std::int32_t offset, std::int32_t w) {
    const std::int32_t first = w + (offset >> 6);
    const auto bitShift = static_cast<unsigned>(offset & 63);
    const std::uint64_t low = formationWord(formations, first);
    if (bitShift == 0) {
        return low;
    }
    return (low >> bitShift) | (formationWord(formations, first + 1) << (64 - bitShift));
}

// --- Packed fields -------------------------------------------------------------

// `width` bits of a packed word, from bit `shift` up.
struct BitField {
    unsigned shift;
    unsigned width;

    constexpr std::uint64_t of(std::uint64_t word) const {
        return (word >> shift) & ((std::uint64_t{1} << width) - 1);
    }
    constexpr std::int32_t numberIn(std::uint64_t word) const {
        return static_cast<std::int32_t>(of(word));
    }
    // The value placed in the field; it must fit its width.
    constexpr std::uint64_t holding(std::uint64_t value) const {
        return value << shift;
    }
    constexpr std::uint64_t holding(std::int32_t value) const {
        return holding(static_cast<std::uint64_t>(value));
    }
};

// While a near fit's mismatches are located, its entry holds the slot of
// its k-th mismatch (in slot order) in field k, as slot + 1: 0 while that
// one is still unknown.
constexpr BitField mismatchField(std::int32_t k) {
    return {17 * static_cast<unsigned>(k), 17};
}

// A group's key: what its near fits have in common. Slots are 0-based; a
// single mismatch has only the later slot and formation, the others 0.
struct GroupKey {
    static constexpr BitField kLateFormation{0, 2};  // drawn in the later slot
    static constexpr BitField kEarlyFormation{2, 2};
    static constexpr BitField kEarlySlot{4, 16};
    static constexpr BitField kLateSlot{20, 16};
    // The ranking reads two of them as one number each: the later slot
    // above the earlier, and the earlier formation above the later.
    static constexpr BitField kSlots{4, 32};
    static constexpr BitField kFormations{0, 4};
};

// A located near fit: its group's key above its position, so that sorting
// brings each group together, first position first.
struct NearFit {
    static constexpr BitField kPosition{0, 16};
    static constexpr BitField kKey{16, 48};
};

// --- Phase 1: counting, 64 positions a word ------------------------------------

struct Counted {
    std::int32_t slots = 0;  // the first slots that the passes counted
    std::int32_t near = 0;   // positions with fewer than three mismatches in them
};

// Whole-set passes, each slot adding one to the saturating two-bit counter
// (scratch.low, scratch.high) of every position it does not admit, while
// more than kFewNear positions are near. Slots that admit everything add
// nothing and are passed over.
//
// This phase and the next are kept out of line: inlined into findSlips,
// GCC 12 keeps their loop counters on the stack, and a long record takes a
// third longer.
[[gnu::noinline]] Counted countMismatchesByWords(const EncounterPattern& pattern, SlipScratch& scratch) {
    auto& low = scratch.low.words;
    auto& high = scratch.high.words;
    low.fill(0);
    high.fill(0);
    std::int32_t near = kSequenceLength;
    std::int32_t j = 0;
    for (; j < pattern.size && near > kFewNear; ++j) {
        const std::int32_t missing = missingFormations(pattern.slots[j]);
        if (missing == 0) {
            continue;
        }
        near = 0;
        // Word w of the positions i whose draw at i + j the slot misses
        // straddles words w + j / 64 and the one after; each is read once
        // and kept for the next word.
        const std::int32_t wordShift = j >> 6;
        const auto bitShift = static_cast<unsigned>(j & 63);
        std::uint64_t straddled = formationWord(missing, wordShift);
        for (std::int32_t w = 0; w < PositionSet::kWords; ++w) {
            const std::uint64_t following = formationWord(missing, w + wordShift + 1);
            const std::uint64_t miss =
                bitShift == 0 ? straddled : (straddled >> bitShift) | (following << (64 - bitShift));
            straddled = following;
            std::uint64_t& lo = low[static_cast<std::size_t>(w)];
            std::uint64_t& hi = high[static_cast<std::size_t>(w)];
            // 0 -> 1 -> 2 -> 3 -> 3, from the counter's old bits.
            const std::uint64_t carry = lo & miss;
            lo = (lo ^ miss) | (hi & miss);
            hi |= carry;
            near += popcount64(~(lo & hi));
        }
    }
    return {j, near};
}

// --- Phase 2: every position's final count --------------------------------------

// The passes counted every slot: the counters are the final counts.
void settleFromCounters(SlipScratch& scratch, SlipFinding& finding) {
    const auto& low = scratch.low.words;
    const auto& high = scratch.high.words;
    auto& nearOne = scratch.nearOne.words;
    auto& nearTwo = scratch.nearTwo.words;
    for (std::size_t w = 0; w < nearOne.size(); ++w) {
        nearOne[w] = low[w] & ~high[w];
        nearTwo[w] = high[w] & ~low[w];
        finding.fitting += popcount64(~(low[w] | high[w]));
    }
}

// The positions still near are finished on the slots from `from` on, one by
// one. The mismatches found here are located at once: each goes into the
// entry field of its place among the position's mismatches.
[[gnu::noinline]] void finishOneByOne(const EncounterPattern& pattern, std::int32_t from, SlipScratch& scratch, SlipFinding& finding) {
    const auto& low = scratch.low.words;
    const auto& high = scratch.high.words;
    auto& nearOne = scratch.nearOne.words;
    auto& nearTwo = scratch.nearTwo.words;
    auto& entries = scratch.entries;
    nearOne.fill(0);
    nearTwo.fill(0);
    for (std::int32_t w = 0; w < PositionSet::kWords; ++w) {
        const auto word = static_cast<std::size_t>(w);
        for (std::uint64_t bits = ~(low[word] & high[word]); bits != 0; bits &= bits - 1) {
            const std::int32_t initial = w * 64 + countTrailingZeros(bits);
            const std::uint64_t bit = bits & (~bits + 1);
            std::int32_t mismatches = ((low[word] & bit) != 0 ? 1 : 0) + ((high[word] & bit) != 0 ? 2 : 0);
            std::uint64_t entry = 0;
            for (std::int32_t j = from; j < pattern.size && mismatches < 3; ++j) {
                if (!admits(pattern.slots[j], formationAt(initial + j))) {
                    if (mismatches < 2) {
                        entry |= mismatchField(mismatches).holding(j + 1);
                    }
                    ++mismatches;
                }
            }
            entries[static_cast<std::size_t>(initial)] = entry;
            finding.fitting += mismatches == 0 ? 1 : 0;
            nearOne[word] |= mismatches == 1 ? bit : 0;
            nearTwo[word] |= mismatches == 2 ? bit : 0;
        }
    }
}

// --- Phase 3: where the passes' mismatches lie -------------------------------------

// A mismatch located here takes the first field still empty: the counted
// slots come before those finished one by one, whose mismatches already
// sit in their own fields.
void addLocated(std::uint64_t& entry, std::int32_t slot) {
    const BitField field = mismatchField(0).of(entry) == 0 ? mismatchField(0) : mismatchField(1);
    entry |= field.holding(slot + 1);
}

// A second sweep over the counted slots, in slot order, restricted to the
// words that hold near fits (the chosen ones), finds the mismatches the
// passes counted.
void locateCountedMismatches(const EncounterPattern& pattern, std::int32_t counted, const PositionSet& chosen,
                             SlipScratch& scratch) {
    const auto& low = scratch.low.words;
    const auto& high = scratch.high.words;
    auto& entries = scratch.entries;
    if (counted == pattern.size) {
        // Phase 2 wrote no entries.
        chosen.forEach([&](std::int32_t initial) { entries[static_cast<std::size_t>(initial)] = 0; });
    }
    auto& pendingOne = scratch.pendingOne.words;  // one mismatch still to locate
    auto& pendingTwo = scratch.pendingTwo.words;  // two
    std::int32_t pending = 0;                     // mismatches still to locate
    std::int32_t listed = 0;
    for (std::size_t w = 0; w < pendingOne.size(); ++w) {
        pendingOne[w] = chosen.words[w] & low[w] & ~high[w];
        pendingTwo[w] = chosen.words[w] & high[w] & ~low[w];
        pending += popcount64(pendingOne[w]) + 2 * popcount64(pendingTwo[w]);
        if ((pendingOne[w] | pendingTwo[w]) != 0) {
            scratch.wordList[static_cast<std::size_t>(listed++)] = static_cast<std::uint16_t>(w);
        }
    }
    for (std::int32_t j = 0; j < counted && pending > 0; ++j) {
        const std::int32_t missing = missingFormations(pattern.slots[j]);
        if (missing == 0) {
            continue;
        }
        for (std::int32_t l = 0; l < listed; ++l) {
            const std::int32_t w = scratch.wordList[static_cast<std::size_t>(l)];
            const auto word = static_cast<std::size_t>(w);
            if ((pendingOne[word] | pendingTwo[word]) == 0) {
                continue;
            }
            const std::uint64_t miss = shiftedWord(missing, j, w);
            const std::uint64_t firstOfTwo = miss & pendingTwo[word];
            const std::uint64_t last = miss & pendingOne[word];
            for (std::uint64_t bits = firstOfTwo | last; bits != 0; bits &= bits - 1) {
                addLocated(entries[static_cast<std::size_t>(w * 64 + countTrailingZeros(bits))], j);
            }
            pendingTwo[word] &= ~firstOfTwo;
            pendingOne[word] = (pendingOne[word] & ~last) | firstOfTwo;
            pending -= popcount64(firstOfTwo) + popcount64(last);
        }
    }
}

// --- Phase 4: grouping and ranking ------------------------------------------------

std::uint64_t packNearFit(std::int32_t initial, std::uint64_t entry, std::int32_t mismatches) {
    const std::int32_t first = mismatchField(0).numberIn(entry) - 1;
    const std::int32_t second = mismatchField(1).numberIn(entry) - 1;
    const std::int32_t late = mismatches == 1 ? first : second;
    const std::int32_t early = mismatches == 1 ? 0 : first;
    const std::int32_t earlyFormation = mismatches == 1 ? 0 : formationAt(initial + early);
    const std::uint64_t key = GroupKey::kLateSlot.holding(late) | GroupKey::kEarlySlot.holding(early) |
                              GroupKey::kEarlyFormation.holding(earlyFormation) |
                              GroupKey::kLateFormation.holding(formationAt(initial + late));
    return NearFit::kKey.holding(key) | NearFit::kPosition.holding(initial);
}

// Packed in place: the k-th near fit in position order is never past its
// own entry. Returns how many there are.
std::int32_t packNearFits(const PositionSet& chosen, std::int32_t mismatches, SlipScratch& scratch) {
    auto& entries = scratch.entries;
    std::int32_t size = 0;
    chosen.forEach([&](std::int32_t initial) {
        const std::uint64_t entry = entries[static_cast<std::size_t>(initial)];
        entries[static_cast<std::size_t>(size++)] = packNearFit(initial, entry, mismatches);
    });
    return size;
}

struct RankedKey {
    std::uint64_t key;
    std::int32_t count;
    std::int32_t first;
};

// The likelier group has more positions, then the later slots, then the
// formations earlier in A to D.
bool likelier(const RankedKey& a, const RankedKey& b) {
    if (a.count != b.count) {
        return a.count > b.count;
    }
    const std::uint64_t slotsA = GroupKey::kSlots.of(a.key);
    const std::uint64_t slotsB = GroupKey::kSlots.of(b.key);
    if (slotsA != slotsB) {
        return slotsA > slotsB;
    }
    return GroupKey::kFormations.of(a.key) < GroupKey::kFormations.of(b.key);
}

SlipGroup groupOf(const RankedKey& ranked, std::int32_t mismatches, std::int32_t n) {
    const std::uint64_t key = ranked.key;
    const std::int32_t late = GroupKey::kLateSlot.numberIn(key);
    const std::int32_t early = GroupKey::kEarlySlot.numberIn(key);
    const std::int32_t earlyFormation = GroupKey::kEarlyFormation.numberIn(key);
    const std::int32_t lateFormation = GroupKey::kLateFormation.numberIn(key);
    SlipGroup group;
    if (mismatches == 1) {
        group.battles = {late + 1, 0};
        group.brought = {lateFormation, 0};
    } else {
        group.battles = {early + 1, late + 1};
        group.brought = {earlyFormation, lateFormation};
    }
    group.count = ranked.count;
    group.initial = ranked.first;
    group.current = ranked.first + n;
    return group;
}

// The likeliest groups seen so far, in rank order.
class KeptGroups {
public:
    void consider(const RankedKey& group) {
        if (size_ == kMaxSlipGroups && !likelier(group, kept_[kMaxSlipGroups - 1])) {
            return;
        }
        std::size_t place = size_ < kMaxSlipGroups ? static_cast<std::size_t>(size_++) : kMaxSlipGroups - 1;
        while (place > 0 && likelier(group, kept_[place - 1])) {
            kept_[place] = kept_[place - 1];
            --place;
        }
        kept_[place] = group;
    }
    void store(SlipFinding& finding, std::int32_t n) const {
        finding.groupCount = size_;
        for (std::size_t g = 0; g < static_cast<std::size_t>(size_); ++g) {
            finding.groups[g] = groupOf(kept_[g], finding.mismatches, n);
        }
    }

private:
    std::array<RankedKey, kMaxSlipGroups> kept_{};
    std::int32_t size_ = 0;
};

// Near fits mostly fall into a handful of groups: a small table counts them
// in one pass over the near fits. Past its capacity the near fits are
// sorted instead.
constexpr std::int32_t kTableGroups = 64;
constexpr std::size_t kTableSlots = 2 * kTableGroups;

bool countInTable(const std::uint64_t* packed, std::int32_t size, std::array<RankedKey, kTableSlots>& table) {
    std::int32_t groups = 0;
    for (std::int32_t at = 0; at < size; ++at) {
        const std::uint64_t key = NearFit::kKey.of(packed[at]);
        std::size_t slot = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> 57) % kTableSlots;
        while (table[slot].count != 0 && table[slot].key != key) {
            slot = (slot + 1) % kTableSlots;
        }
        if (table[slot].count == 0) {
            if (++groups > kTableGroups) {
                return false;
            }
            // Near fits come in position order: the first one seen is the first.
            table[slot] = {key, 0, NearFit::kPosition.numberIn(packed[at])};
        }
        ++table[slot].count;
    }
    return true;
}

// Counts each group of the near fits (packed, in position order) and keeps
// the likeliest; may sort them.
void rankGroups(std::uint64_t* packed, std::int32_t size, std::int32_t n, SlipFinding& finding) {
    KeptGroups kept;
    auto consider = [&](const RankedKey& group) {
        ++finding.groupTotal;
        if (finding.mismatches == 1) {
            finding.battles.insert(GroupKey::kLateSlot.numberIn(group.key));
        }
        kept.consider(group);
    };
    std::array<RankedKey, kTableSlots> table{};
    if (countInTable(packed, size, table)) {
        for (const RankedKey& group : table) {
            if (group.count != 0) {
                consider(group);
            }
        }
    } else {
        // Sorted, each group lies together with its first position in front.
        std::sort(packed, packed + size);
        for (std::int32_t at = 0; at < size;) {
            const std::uint64_t key = NearFit::kKey.of(packed[at]);
            std::int32_t end = at + 1;
            while (end < size && NearFit::kKey.of(packed[end]) == key) {
                ++end;
            }
            consider({key, end - at, NearFit::kPosition.numberIn(packed[at])});
            at = end;
        }
    }
    kept.store(finding, n);
}

void clearFinding(SlipFinding& finding) {
    finding.mismatches = 0;
    finding.positions = 0;
    finding.fitting = 0;
    finding.groupTotal = 0;
    finding.groupCount = 0;
    finding.groups.fill(SlipGroup{});
    finding.battles.words.fill(0);
}

}  // namespace

void findSlips(const EncounterPattern& pattern, SlipScratch& scratch, SlipFinding& finding) {
    clearFinding(finding);
    const Counted counted = countMismatchesByWords(pattern, scratch);
    if (counted.near == 0) {
        return;
    }
    if (counted.slots == pattern.size) {
        settleFromCounters(scratch, finding);
    } else {
        finishOneByOne(pattern, counted.slots, scratch, finding);
    }

    // The near fits are those with the fewest mismatches, one or two.
    const PositionSet& chosen = scratch.nearOne.count() > 0 ? scratch.nearOne : scratch.nearTwo;
    finding.positions = chosen.count();
    if (finding.positions == 0) {
        return;
    }
    finding.mismatches = &chosen == &scratch.nearOne ? 1 : 2;

    locateCountedMismatches(pattern, counted.slots, chosen, scratch);
    const std::int32_t size = packNearFits(chosen, finding.mismatches, scratch);
    rankGroups(scratch.entries.data(), size, pattern.size, finding);
}

}  // namespace skirmcast
