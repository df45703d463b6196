// The slip finder on records of any length the program accepts, sanitizers
// watching, its finding held against the reference's on every input and
// against the literal twin's on a few.
//
// Records are made from the bytes: either slots taken straight from them, or
// the formations drawn from a position with some battles rewritten, which is
// where near fits are.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "fuzz_support.hpp"
#include "model/battle_random.hpp"
#include "model/encounter_pattern.hpp"
#include "predict/literal.hpp"
#include "predict/slip_finder.hpp"
#include "slip_reference.hpp"

using namespace skirmcast;

namespace {

// The literal twin follows all 65536 positions twice: several milliseconds
// on a typical record under the sanitizers, dozens of times what the finder
// and the reference cost together. It checks the reference on one input in
// kLiteralEvery, picked by a hash of the bytes so that a failing input fails
// again, and only where its steps are few: on a record whose positions stay
// near for long it would take seconds.
constexpr std::uint32_t kLiteralEvery = 256;
constexpr std::int64_t kLiteralSteps = 1'500'000;

std::uint32_t hashOf(const std::uint8_t* data, std::size_t size) {
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) {
        hash = (hash ^ data[i]) * 16777619u;
    }
    return hash;
}

// 0 to 15 a set of formations, 16 a slot that admits everything.
PatternSlot slotFrom(std::uint8_t byte) {
    const int mask = byte % 17;
    return mask == 16 ? kAnyFormation : mask;
}

// Byte 0 odd: the formations drawn from the position in bytes 1-2, for a
// number of battles from bytes 3-4 (little-endian) shifted right by bits 1-4
// of byte 0, plus one; then rewrites of three bytes each, the battle (two
// bytes) and its new slot. Byte 0 even: a slot a byte from byte 1 on.
//
// The shift keeps most drawn records short: one in sixteen may run to the
// longest record the program takes, and costs as much as ten short ones.
//
// The slots are a heap block of the record's size, so that the sanitizers
// see a read past its end. Decoding them is not what the fuzzer explores:
// its branches are kept out of the coverage.
[[clang::no_sanitize("coverage")]] std::vector<PatternSlot> recordFrom(const std::uint8_t* data, std::size_t size) {
    if (size >= 5 && (data[0] & 1) != 0) {
        const std::int32_t from = data[1] | data[2] << 8;
        const std::size_t length = 1 + ((std::size_t{data[3]} | std::size_t{data[4]} << 8) >> ((data[0] >> 1) & 15));
        std::vector<PatternSlot> slots(length);
        for (std::size_t j = 0; j < length; ++j) {
            slots[j] = PatternSlot{1} << normalFormation(drawValue(from + static_cast<std::int32_t>(j)));
        }
        for (std::size_t at = 5; at + 2 < size; at += 3) {
            slots[(data[at] | std::size_t{data[at + 1]} << 8) % length] = slotFrom(data[at + 2]);
        }
        return slots;
    }
    std::vector<PatternSlot> slots(size == 0 ? 0 : std::min(size - 1, std::size_t{kMaxPatternLength}));
    for (std::size_t j = 0; j < slots.size(); ++j) {
        slots[j] = slotFrom(data[1 + j]);
    }
    return slots;
}

bool sameFinding(const SlipFinding& a, const SlipFinding& b) {
    if (a.mismatches != b.mismatches || a.positions != b.positions || a.fitting != b.fitting ||
        a.groupTotal != b.groupTotal || a.groupCount != b.groupCount || a.battles.words != b.battles.words) {
        return false;
    }
    for (std::size_t g = 0; g < static_cast<std::size_t>(a.groupCount); ++g) {
        const SlipGroup& x = a.groups[g];
        const SlipGroup& y = b.groups[g];
        if (x.battles != y.battles || x.brought != y.brought || x.count != y.count || x.initial != y.initial ||
            x.current != y.current) {
            return false;
        }
    }
    return true;
}

// Both findings, for whoever looks into a failing input.
void show(const char* label, const SlipFinding& finding) {
    std::fprintf(stderr, "%s: mismatches %d, positions %d, fitting %d, groups %d (kept %d), battles %d\n", label,
                 finding.mismatches, finding.positions, finding.fitting, finding.groupTotal, finding.groupCount,
                 finding.battles.count());
    for (std::size_t g = 0; g < static_cast<std::size_t>(finding.groupCount); ++g) {
        const SlipGroup& group = finding.groups[g];
        std::fprintf(stderr, "  battles %d %d brought %d %d count %d initial %d current %d\n", group.battles[0],
                     group.battles[1], group.brought[0], group.brought[1], group.count, group.initial, group.current);
    }
}

bool sameOrShown(const char* label, const SlipFinding& found, const SlipFinding& expected) {
    if (sameFinding(found, expected)) {
        return true;
    }
    show(label, found);
    show("reference", expected);
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto scratch = std::make_unique<SlipScratch>();
    static const auto fast = std::make_unique<SlipFinding>();
    static const auto expected = std::make_unique<SlipFinding>();
    static const auto literal = std::make_unique<SlipFinding>();
    const std::vector<PatternSlot> slots = recordFrom(data, size);
    const EncounterPattern pattern{slots.data(), static_cast<std::int32_t>(slots.size())};
    findSlips(pattern, *scratch, *fast);
    const std::int64_t literalSteps = fuzzing::findSlipsReference(pattern, *expected);
    FUZZ_CHECK(sameOrShown("findSlips", *fast, *expected));
    if (hashOf(data, size) % kLiteralEvery == 0 && literalSteps <= kLiteralSteps) {
        findSlipsLiteral(pattern, *literal);
        FUZZ_CHECK(sameOrShown("findSlipsLiteral", *literal, *expected));
    }
    return 0;
}
