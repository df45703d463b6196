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

// A near fit's differing slots are kept as two fields of slot + 1 (0 for
// none yet), the earlier in the low field.
constexpr unsigned kFieldBits = 17;
constexpr std::uint64_t kFieldMask = (std::uint64_t{1} << kFieldBits) - 1;

void addMismatch(std::uint64_t& entry, std::int32_t slot) {
    const auto field = static_cast<std::uint64_t>(slot + 1);
    entry |= (entry & kFieldMask) == 0 ? field : field << kFieldBits;
}

// Once located, a near fit is packed as its group's key above its position:
// later slot, earlier slot (0 for a single mismatch), the formations drawn
// there, so that sorting brings each group together, first position first.
constexpr unsigned kPositionBits = 16;
constexpr unsigned kLateShift = 36;
constexpr unsigned kEarlyShift = 20;

std::uint64_t packNearFit(std::int32_t initial, std::uint64_t entry, std::int32_t mismatches) {
    const auto first = static_cast<std::int32_t>(entry & kFieldMask) - 1;
    const auto second = static_cast<std::int32_t>((entry >> kFieldBits) & kFieldMask) - 1;
    const std::int32_t late = mismatches == 1 ? first : second;
    const std::int32_t early = mismatches == 1 ? 0 : first;
    const std::int32_t earlyFormation = mismatches == 1 ? 0 : formationAt(initial + early);
    return static_cast<std::uint64_t>(late) << kLateShift | static_cast<std::uint64_t>(early) << kEarlyShift |
           static_cast<std::uint64_t>(earlyFormation) << (kPositionBits + 2) |
           static_cast<std::uint64_t>(formationAt(initial + late)) << kPositionBits |
           static_cast<std::uint64_t>(initial);
}

// A group's key is its packed near fits without the position. The likelier
// group has more positions, then the later slots, then the formations
// earlier in A to D.
struct RankedKey {
    std::uint64_t key;
    std::int32_t count;
    std::int32_t first;
};

bool likelier(const RankedKey& a, const RankedKey& b) {
    if (a.count != b.count) {
        return a.count > b.count;
    }
    if ((a.key >> 4) != (b.key >> 4)) {
        return (a.key >> 4) > (b.key >> 4);
    }
    return (a.key & 15) < (b.key & 15);
}

SlipGroup groupOf(const RankedKey& ranked, std::int32_t mismatches, std::int32_t n) {
    const std::uint64_t key = ranked.key;
    const auto late = static_cast<std::int32_t>(key >> (kLateShift - kPositionBits));
    const auto early = static_cast<std::int32_t>((key >> (kEarlyShift - kPositionBits)) & 0xFFFF);
    const auto earlyFormation = static_cast<std::int32_t>((key >> 2) & 3);
    const auto lateFormation = static_cast<std::int32_t>(key & 3);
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

void clearFinding(SlipFinding& finding) {
    finding.mismatches = 0;
    finding.positions = 0;
    finding.fitting = 0;
    finding.groupTotal = 0;
    finding.groupCount = 0;
    finding.groups.fill(SlipGroup{});
    finding.battles.words.fill(0);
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
        const std::uint64_t key = packed[at] >> kPositionBits;
        std::size_t slot = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> 57) % kTableSlots;
        while (table[slot].count != 0 && table[slot].key != key) {
            slot = (slot + 1) % kTableSlots;
        }
        if (table[slot].count == 0) {
            if (++groups > kTableGroups) {
                return false;
            }
            // Near fits come in position order: the first one seen is the first.
            table[slot] = {key, 0, static_cast<std::int32_t>(packed[at] & 0xFFFF)};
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
            finding.battles.insert(static_cast<std::int32_t>(group.key >> (kLateShift - kPositionBits)));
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
            const std::uint64_t key = packed[at] >> kPositionBits;
            std::int32_t end = at + 1;
            while (end < size && (packed[end] >> kPositionBits) == key) {
                ++end;
            }
            consider({key, end - at, static_cast<std::int32_t>(packed[at] & 0xFFFF)});
            at = end;
        }
    }
    kept.store(finding, n);
}

}  // namespace

void findSlips(const EncounterPattern& pattern, SlipScratch& scratch, SlipFinding& finding) {
    clearFinding(finding);
    const std::int32_t n = pattern.size;
    auto& low = scratch.low.words;
    auto& high = scratch.high.words;
    low.fill(0);
    high.fill(0);

    // Whole-set passes, each slot adding one to the saturating two-bit
    // counter of every position it does not admit. Slots that admit
    // everything add nothing and are passed over.
    std::int32_t near = kSequenceLength;
    std::int32_t bulkEnd = 0;
    for (; bulkEnd < n && near > kFewNear; ++bulkEnd) {
        const std::int32_t missing = missingFormations(pattern.slots[bulkEnd]);
        if (missing == 0) {
            continue;
        }
        near = 0;
        // Word w of the shifted set straddles words w + wordShift and the
        // one after; each is read once and kept for the next word.
        const std::int32_t wordShift = bulkEnd >> 6;
        const auto bitShift = static_cast<unsigned>(bulkEnd & 63);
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
    if (near == 0) {
        return;
    }

    // The positions still near, finished on the remaining slots one by one
    // (none remain when the passes reached the end).
    auto& nearOne = scratch.nearOne.words;
    auto& nearTwo = scratch.nearTwo.words;
    auto& entries = scratch.entries;
    if (bulkEnd == n) {
        for (std::size_t w = 0; w < nearOne.size(); ++w) {
            nearOne[w] = low[w] & ~high[w];
            nearTwo[w] = high[w] & ~low[w];
            finding.fitting += popcount64(~(low[w] | high[w]));
        }
    } else {
        nearOne.fill(0);
        nearTwo.fill(0);
        for (std::int32_t w = 0; w < PositionSet::kWords; ++w) {
            const auto word = static_cast<std::size_t>(w);
            for (std::uint64_t bits = ~(low[word] & high[word]); bits != 0; bits &= bits - 1) {
                const std::int32_t initial = w * 64 + countTrailingZeros(bits);
                const std::uint64_t bit = bits & (~bits + 1);
                std::int32_t mismatches = ((low[word] & bit) != 0 ? 1 : 0) + ((high[word] & bit) != 0 ? 2 : 0);
                std::uint64_t entry = 0;
                for (std::int32_t j = bulkEnd; j < n && mismatches < 3; ++j) {
                    if (!admits(pattern.slots[j], formationAt(initial + j))) {
                        if (mismatches < 2) {
                            entry |= static_cast<std::uint64_t>(j + 1) << (kFieldBits * static_cast<unsigned>(mismatches));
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
    const PositionSet& chosen = scratch.nearOne.count() > 0 ? scratch.nearOne : scratch.nearTwo;
    finding.positions = chosen.count();
    if (finding.positions == 0) {
        return;
    }
    finding.mismatches = &chosen == &scratch.nearOne ? 1 : 2;
    if (bulkEnd == n) {
        chosen.forEach([&](std::int32_t initial) { entries[static_cast<std::size_t>(initial)] = 0; });
    }

    // Where the passes found mismatches, only their number is known. A
    // second sweep over those slots, restricted to the words that hold
    // near fits, finds them; in slot order, so each lands in the first free
    // field (the ones found one by one come later in the record).
    auto& pendingOne = scratch.pendingOne.words;
    auto& pendingTwo = scratch.pendingTwo.words;
    std::int32_t pending = 0;  // mismatches still to locate
    std::int32_t listed = 0;
    for (std::size_t w = 0; w < pendingOne.size(); ++w) {
        pendingOne[w] = chosen.words[w] & low[w] & ~high[w];
        pendingTwo[w] = chosen.words[w] & high[w] & ~low[w];
        pending += popcount64(pendingOne[w]) + 2 * popcount64(pendingTwo[w]);
        if ((pendingOne[w] | pendingTwo[w]) != 0) {
            scratch.wordList[static_cast<std::size_t>(listed++)] = static_cast<std::uint16_t>(w);
        }
    }
    for (std::int32_t j = 0; j < bulkEnd && pending > 0; ++j) {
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
                addMismatch(entries[static_cast<std::size_t>(w * 64 + countTrailingZeros(bits))], j);
            }
            pendingTwo[word] &= ~firstOfTwo;
            pendingOne[word] = (pendingOne[word] & ~last) | firstOfTwo;
            pending -= popcount64(firstOfTwo) + popcount64(last);
        }
    }

    // Packed in place: the k-th near fit in position order is never past
    // its own entry.
    std::int32_t size = 0;
    chosen.forEach([&](std::int32_t initial) {
        const std::uint64_t entry = entries[static_cast<std::size_t>(initial)];
        entries[static_cast<std::size_t>(size++)] = packNearFit(initial, entry, finding.mismatches);
    });
    rankGroups(entries.data(), size, n, finding);
}

}  // namespace skirmcast
