// The fast slip finder, in four phases over the scratch sets:
//
//   1. countMismatchesByWords: whole-set passes, 64 positions a word, count
//      every position's mismatches (up to three) while many are still near;
//   2. settleFromCounters or finishOneByOne: every position's final count,
//      read off the counters when the passes reached the last battle, else
//      the few still near finished battle by battle, the mismatches found there
//      located as they are found;
//   3. locateCountedMismatches: the passes only counted; a second sweep
//      over the near fits' words finds in which battles they differ;
//   4. rankGroups: each near fit packed with its group's key, the groups
//      counted, the likeliest kept in rank order.
//
// Throughout, battle k of the record is drawn at initial + offset(k), its
// index within its part: every part begins at the initial position. The
// battles are taken in record order, so an OffsetCursor reads the offsets
// off the part table as it goes. Parts replay the same offsets, so before
// the phases a battle is marked as repeated when three earlier ones at its
// offset miss the same formations: phases 1 and 3 pass over it, since every
// position it misses is three off already. Without that, a record of many
// short parts would take a pass per battle while thousands of positions
// stay near.
#include "predict/slip_finder.hpp"

#include <algorithm>

#include "model/battle_random.hpp"

namespace skirmcast {

namespace {

constexpr std::int32_t kLastWord = PositionSet::kWords - 1;

// Once this few positions are still near, following each of them battle by
// battle is cheaper than another pass over the whole set: most of them fall
// behind within a handful of battles.
constexpr std::int32_t kFewNear = 256;

bool admits(PatternSlot slot, std::int32_t formation) {
    return (slot >> formation) & 1;
}

std::int32_t formationAt(std::int32_t position) {
    return normalFormation(drawValue(position));
}

// The offsets of the record's battles, for battles asked in increasing order.
class OffsetCursor {
public:
    explicit OffsetCursor(const RunRecord& record) : starts_(record.partStarts), lastPart_(record.parts - 1) {}

    std::int32_t offsetOf(std::int32_t battle) {
        while (part_ < lastPart_ && starts_[part_ + 1] <= battle) {
            ++part_;
        }
        return battle - starts_[part_];
    }

private:
    const PartStart* starts_;
    std::int32_t lastPart_;
    std::int32_t part_ = 0;
};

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

// While a near fit's mismatches are located, its entry holds its k-th
// mismatching battle (in record order) in field k, as battle + 1: 0 while
// that one is still unknown; and beside it the formation drawn there.
constexpr BitField mismatchField(std::int32_t k) {
    return {19 * static_cast<unsigned>(k), 17};
}
constexpr BitField broughtField(std::int32_t k) {
    return {19 * static_cast<unsigned>(k) + 17, 2};
}

// A group's key: what its near fits have in common. Battles are 0-based
// indices among all; a single mismatch has only the later battle and
// formation, the others 0.
struct GroupKey {
    static constexpr BitField kLateFormation{0, 2};  // drawn in the later battle
    static constexpr BitField kEarlyFormation{2, 2};
    static constexpr BitField kEarlyBattle{4, 16};
    static constexpr BitField kLateBattle{20, 16};
    // The ranking reads two of them as one number each: the later battle
    // above the earlier, and the earlier formation above the later.
    static constexpr BitField kBattles{4, 32};
    static constexpr BitField kFormations{0, 4};
};

// A located near fit: its group's key above its position, so that sorting
// brings each group together, first position first.
struct NearFit {
    static constexpr BitField kPosition{0, 16};
    static constexpr BitField kKey{16, 48};
};

// --- Before the phases: repeated battles ---------------------------------------

// Marks the battles that a fourth time (or later) miss the same formations
// at the same offset. Counts them per offset, two bits per set of missed
// formations, in the entries, which the phases fill only later.
void markRepeats(const RunRecord& record, SlipScratch& scratch) {
    scratch.repeated.words.fill(0);
    if (record.parts == 1) {
        return;  // every battle has an offset of its own
    }
    std::int32_t longest = 0;
    for (std::int32_t p = 0; p < record.parts; ++p) {
        longest = std::max(longest, record.part(p).size);
    }
    auto& seen = scratch.entries;
    std::fill_n(seen.begin(), longest, 0);
    OffsetCursor offsets(record);
    for (std::int32_t j = 0; j < record.battles; ++j) {
        const std::int32_t missing = missingFormations(record.slots[j]);
        if (missing == 0) {
            continue;
        }
        std::uint64_t& counts = seen[static_cast<std::size_t>(offsets.offsetOf(j))];
        const BitField times{2 * static_cast<unsigned>(missing), 2};
        if (times.of(counts) == 3) {
            scratch.repeated.insert(j);
        } else {
            counts += times.holding(1);
        }
    }
}

// --- Phase 1: counting, 64 positions a word ------------------------------------

struct Counted {
    std::int32_t battles = 0;  // the first battles, which the passes counted
    std::int32_t near = 0;   // positions with fewer than three mismatches in them
};

// Whole-set passes, each battle adding one to the saturating two-bit counter
// (scratch.low, scratch.high) of every position it does not admit, while
// more than kFewNear positions are near. Slots that admit everything add
// nothing and are passed over.
//
// This phase and the next are kept out of line: inlined into findSlips,
// GCC 12 keeps their loop counters on the stack, and a long record takes a
// third longer.
[[gnu::noinline]] Counted countMismatchesByWords(const RunRecord& record, SlipScratch& scratch) {
    auto& low = scratch.low.words;
    auto& high = scratch.high.words;
    low.fill(0);
    high.fill(0);
    OffsetCursor offsets(record);
    std::int32_t near = kSequenceLength;
    std::int32_t j = 0;
    for (; j < record.battles && near > kFewNear; ++j) {
        const std::int32_t missing = missingFormations(record.slots[j]);
        if (missing == 0 || scratch.repeated.contains(j)) {
            continue;
        }
        near = 0;
        // Word w of the positions i whose draw at i + offset the battle
        // misses straddles words w + offset / 64 and the one after; each is
        // read once and kept for the next word.
        const std::int32_t offset = offsets.offsetOf(j);
        const std::int32_t wordShift = offset >> 6;
        const auto bitShift = static_cast<unsigned>(offset & 63);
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

// The passes counted every battle: the counters are the final counts.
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

// The positions still near are finished on the battles from `from` on, one
// by one. The mismatches found here are located at once: each goes into the
// entry field of its place among the position's mismatches.
[[gnu::noinline]] void finishOneByOne(const RunRecord& record, std::int32_t from, SlipScratch& scratch, SlipFinding& finding) {
    const auto& low = scratch.low.words;
    const auto& high = scratch.high.words;
    auto& nearOne = scratch.nearOne.words;
    auto& nearTwo = scratch.nearTwo.words;
    auto& entries = scratch.entries;
    nearOne.fill(0);
    nearTwo.fill(0);
    OffsetCursor atFrom(record);
    atFrom.offsetOf(from);
    for (std::int32_t w = 0; w < PositionSet::kWords; ++w) {
        const auto word = static_cast<std::size_t>(w);
        for (std::uint64_t bits = ~(low[word] & high[word]); bits != 0; bits &= bits - 1) {
            const std::int32_t initial = w * 64 + countTrailingZeros(bits);
            const std::uint64_t bit = bits & (~bits + 1);
            std::int32_t mismatches = ((low[word] & bit) != 0 ? 1 : 0) + ((high[word] & bit) != 0 ? 2 : 0);
            std::uint64_t entry = 0;
            OffsetCursor offsets = atFrom;
            for (std::int32_t j = from; j < record.battles && mismatches < 3; ++j) {
                const std::int32_t formation = formationAt(initial + offsets.offsetOf(j));
                if (!admits(record.slots[j], formation)) {
                    if (mismatches < 2) {
                        entry |= mismatchField(mismatches).holding(j + 1) | broughtField(mismatches).holding(formation);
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
// battles come before those finished one by one, whose mismatches already
// sit in their own fields.
void addLocated(std::uint64_t& entry, std::int32_t battle, std::int32_t formation) {
    const std::int32_t k = mismatchField(0).of(entry) == 0 ? 0 : 1;
    entry |= mismatchField(k).holding(battle + 1) | broughtField(k).holding(formation);
}

// A second sweep over the counted battles, in record order, restricted to
// the words that hold near fits (the chosen ones), finds the mismatches the
// passes counted.
void locateCountedMismatches(const RunRecord& record, std::int32_t counted, const PositionSet& chosen,
                             SlipScratch& scratch) {
    const auto& low = scratch.low.words;
    const auto& high = scratch.high.words;
    auto& entries = scratch.entries;
    if (counted == record.battles) {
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
    OffsetCursor offsets(record);
    for (std::int32_t j = 0; j < counted && pending > 0; ++j) {
        const std::int32_t missing = missingFormations(record.slots[j]);
        if (missing == 0 || scratch.repeated.contains(j)) {
            continue;
        }
        const std::int32_t offset = offsets.offsetOf(j);
        for (std::int32_t l = 0; l < listed; ++l) {
            const std::int32_t w = scratch.wordList[static_cast<std::size_t>(l)];
            const auto word = static_cast<std::size_t>(w);
            if ((pendingOne[word] | pendingTwo[word]) == 0) {
                continue;
            }
            const std::uint64_t miss = shiftedWord(missing, offset, w);
            const std::uint64_t firstOfTwo = miss & pendingTwo[word];
            const std::uint64_t last = miss & pendingOne[word];
            for (std::uint64_t bits = firstOfTwo | last; bits != 0; bits &= bits - 1) {
                const std::int32_t initial = w * 64 + countTrailingZeros(bits);
                addLocated(entries[static_cast<std::size_t>(initial)], j, formationAt(initial + offset));
            }
            pendingTwo[word] &= ~firstOfTwo;
            pendingOne[word] = (pendingOne[word] & ~last) | firstOfTwo;
            pending -= popcount64(firstOfTwo) + popcount64(last);
        }
    }
}

// --- Phase 4: grouping and ranking ------------------------------------------------

std::uint64_t packNearFit(std::int32_t initial, std::uint64_t entry, std::int32_t mismatches) {
    const std::int32_t lateField = mismatches - 1;
    const std::int32_t late = mismatchField(lateField).numberIn(entry) - 1;
    const std::int32_t early = mismatches == 1 ? 0 : mismatchField(0).numberIn(entry) - 1;
    const std::int32_t earlyFormation = mismatches == 1 ? 0 : broughtField(0).numberIn(entry);
    const std::uint64_t key = GroupKey::kLateBattle.holding(late) | GroupKey::kEarlyBattle.holding(early) |
                              GroupKey::kEarlyFormation.holding(earlyFormation) |
                              GroupKey::kLateFormation.holding(broughtField(lateField).numberIn(entry));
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

// The likelier group has more positions, then the later battles, then the
// formations earlier in A to D.
bool likelier(const RankedKey& a, const RankedKey& b) {
    if (a.count != b.count) {
        return a.count > b.count;
    }
    const std::uint64_t battlesA = GroupKey::kBattles.of(a.key);
    const std::uint64_t battlesB = GroupKey::kBattles.of(b.key);
    if (battlesA != battlesB) {
        return battlesA > battlesB;
    }
    return GroupKey::kFormations.of(a.key) < GroupKey::kFormations.of(b.key);
}

// Battle `index` (0-based among all) as the player entered it: its part
// (the last that begins at or before it; empty parts begin where the next
// one does) and its 1-based number there.
void nameBattle(const RunRecord& record, std::int32_t index, SlipGroup& group, std::size_t d) {
    const PartStart* starts = record.partStarts;
    const PartStart* part = std::upper_bound(starts, starts + record.parts, index) - 1;
    group.battles[d] = index + 1;
    group.parts[d] = static_cast<std::int32_t>(part - starts);
    group.inPart[d] = index - *part + 1;
}

SlipGroup groupOf(const RankedKey& ranked, std::int32_t mismatches, const RunRecord& record) {
    const std::uint64_t key = ranked.key;
    const std::int32_t late = GroupKey::kLateBattle.numberIn(key);
    const std::int32_t early = GroupKey::kEarlyBattle.numberIn(key);
    const std::int32_t earlyFormation = GroupKey::kEarlyFormation.numberIn(key);
    const std::int32_t lateFormation = GroupKey::kLateFormation.numberIn(key);
    SlipGroup group;
    if (mismatches == 1) {
        nameBattle(record, late, group, 0);
        group.brought = {lateFormation, 0};
    } else {
        nameBattle(record, early, group, 0);
        nameBattle(record, late, group, 1);
        group.brought = {earlyFormation, lateFormation};
    }
    group.count = ranked.count;
    group.initial = ranked.first;
    group.current = ranked.first + record.sinceWipe();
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
    void store(SlipFinding& finding, const RunRecord& record) const {
        finding.groupCount = size_;
        for (std::size_t g = 0; g < static_cast<std::size_t>(size_); ++g) {
            finding.groups[g] = groupOf(kept_[g], finding.mismatches, record);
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
void rankGroups(std::uint64_t* packed, std::int32_t size, const RunRecord& record, SlipFinding& finding) {
    KeptGroups kept;
    auto consider = [&](const RankedKey& group) {
        ++finding.groupTotal;
        if (finding.mismatches == 1) {
            finding.battles.insert(GroupKey::kLateBattle.numberIn(group.key));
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
    kept.store(finding, record);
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

void findSlips(const RunRecord& record, SlipScratch& scratch, SlipFinding& finding) {
    clearFinding(finding);
    markRepeats(record, scratch);
    const Counted counted = countMismatchesByWords(record, scratch);
    if (counted.near == 0) {
        return;
    }
    if (counted.battles == record.battles) {
        settleFromCounters(scratch, finding);
    } else {
        finishOneByOne(record, counted.battles, scratch, finding);
    }

    // The near fits are those with the fewest mismatches, one or two.
    const PositionSet& chosen = scratch.nearOne.count() > 0 ? scratch.nearOne : scratch.nearTwo;
    finding.positions = chosen.count();
    if (finding.positions == 0) {
        return;
    }
    finding.mismatches = &chosen == &scratch.nearOne ? 1 : 2;

    locateCountedMismatches(record, counted.battles, chosen, scratch);
    const std::int32_t size = packNearFits(chosen, finding.mismatches, scratch);
    rankGroups(scratch.entries.data(), size, record, finding);
}

void findSlips(const EncounterPattern& pattern, SlipScratch& scratch, SlipFinding& finding) {
    findSlips(singlePart(pattern), scratch, finding);
}

}  // namespace skirmcast
