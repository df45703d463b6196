// The slip finder against its literal twin over records made from the
// bytes: either slots taken straight from them, or the formations drawn from
// a position with some battles rewritten, which is where near fits are.
#include <memory>

#include "fuzz_support.hpp"
#include "predict/prediction.hpp"

using namespace skirmcast;

namespace {

// The literal twin takes every slot of every position; records stay short
// enough for many runs a second.
constexpr std::size_t kMaxSlots = 40;

// 0 to 15 a set of formations, 16 a slot that admits everything.
PatternSlot slotFrom(std::uint8_t byte) {
    const int mask = byte % 17;
    return mask == 16 ? kAnyFormation : mask;
}

std::vector<PatternSlot> recordFrom(const std::uint8_t* data, std::size_t size) {
    std::vector<PatternSlot> slots;
    if (size >= 4 && (data[0] & 1) != 0) {
        const std::int32_t from = data[1] | data[2] << 8;
        const std::size_t length = 1 + std::size_t{data[3]};
        for (std::size_t j = 0; j < length; ++j) {
            slots.push_back(PatternSlot{1} << normalFormation(drawValue(from + static_cast<std::int32_t>(j))));
        }
        for (std::size_t at = 4; at + 1 < size; at += 2) {
            slots[data[at] % length] = slotFrom(data[at + 1]);
        }
    } else {
        for (std::size_t at = 1; at < size && slots.size() < kMaxSlots; ++at) {
            slots.push_back(slotFrom(data[at]));
        }
    }
    return slots;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto scratch = std::make_unique<SlipScratch>();
    static const auto fast = std::make_unique<SlipFinding>();
    static const auto literal = std::make_unique<SlipFinding>();
    const std::vector<PatternSlot> slots = recordFrom(data, size);
    const EncounterPattern pattern{slots.data(), static_cast<std::int32_t>(slots.size())};
    findSlips(pattern, *scratch, *fast);
    findSlipsLiteral(pattern, *literal);
    FUZZ_CHECK(fast->mismatches == literal->mismatches);
    FUZZ_CHECK(fast->positions == literal->positions);
    FUZZ_CHECK(fast->fitting == literal->fitting);
    FUZZ_CHECK(fast->groupTotal == literal->groupTotal);
    FUZZ_CHECK(fast->groupCount == literal->groupCount);
    for (std::size_t g = 0; g < static_cast<std::size_t>(fast->groupCount); ++g) {
        const SlipGroup& a = fast->groups[g];
        const SlipGroup& b = literal->groups[g];
        FUZZ_CHECK(a.battles == b.battles && a.brought == b.brought && a.count == b.count && a.initial == b.initial &&
                   a.current == b.current);
    }
    FUZZ_CHECK(fast->battles.words == literal->battles.words);
    return 0;
}
