// Reading a run's record: parts between wipe-out marks, each read as a
// pattern, with errors named at the byte of the whole text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/run_record.hpp"

namespace skirmcast {
namespace {

constexpr PatternSlot A = 1, B = 2, C = 4, D = 8, kAny = kAnyFormation;

struct Read {
    bool ok = false;
    std::vector<std::vector<PatternSlot>> parts;
    std::int32_t errorIndex = -1;
};

Read read(std::string_view text) {
    std::vector<PatternSlot> slots(text.size() + 1, 0);
    std::vector<PartStart> starts(text.size() + 1, 0xFFFF);
    PatternError error;
    Read result;
    if (const auto record = parseRunRecord(text, slots.data(), starts.data(), error)) {
        result.ok = true;
        EXPECT_EQ(record->partStarts[0], 0);
        std::int32_t battles = 0;
        for (std::int32_t p = 0; p < record->parts; ++p) {
            const EncounterPattern part = record->part(p);
            EXPECT_EQ(part.slots, record->slots + battles);
            result.parts.emplace_back(part.slots, part.slots + part.size);
            battles += part.size;
        }
        EXPECT_EQ(battles, record->battles);
        EXPECT_EQ(record->sinceWipe(), static_cast<std::int32_t>(result.parts.back().size()));
    } else {
        result.errorIndex = error.index;
    }
    return result;
}

TEST(ParseRunRecord, PartsBetweenWipeOuts) {
    const struct {
        std::string_view text;
        std::vector<std::vector<PatternSlot>> parts;
    } cases[] = {
        {"", {{}}},
        {"aabac.[bc]a", {{A, A, B, A, C, kAny, B | C, A}}},
        {"ab/ab", {{A, B}, {A, B}}},
        {"abc/a", {{A, B, C}, {A}}},
        {"/", {{}, {}}},
        {"/ab", {{}, {A, B}}},
        {"ab/", {{A, B}, {}}},
        {"ab//c", {{A, B}, {}, {C}}},
        {"[ab]/[]./d", {{A | B}, {0, kAny}, {D}}},
    };
    for (const auto& c : cases) {
        const Read r = read(c.text);
        ASSERT_TRUE(r.ok) << c.text;
        EXPECT_EQ(r.parts, c.parts) << c.text;
    }
}

TEST(ParseRunRecord, ErrorsAtTheByteOfTheWholeText) {
    const struct {
        std::string_view text;
        std::int32_t index;
    } cases[] = {
        {"a[b/c]", 3},  // the mark inside a group
        {"[/]", 1},
        {"ab[/", 3},
        {"ab/a[b", 6},  // a group still open at the very end
        {"ab/cx", 4},
        {"ab//]", 4},
        {"a b/c", 1},
        {"ab/c[[", 5},
    };
    for (const auto& c : cases) {
        const Read r = read(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.errorIndex, c.index) << c.text;
    }
}

TEST(ParseRunRecord, TheLongestRecords) {
    // The longest pattern is one part; with a wipe-out in it the last part
    // starts at the last battle, which still fits a part start.
    std::string one(kMaxRecordLength, 'a');
    Read r = read(one);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.parts.size(), 1u);
    EXPECT_EQ(r.parts[0].size(), static_cast<std::size_t>(kMaxRecordLength));

    std::string split(kMaxRecordLength - 2, 'a');
    split += "/b";
    r = read(split);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.parts.size(), 2u);
    EXPECT_EQ(r.parts[1], std::vector<PatternSlot>{B});

    const std::string marks(kMaxRecordLength, '/');
    r = read(marks);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.parts.size(), static_cast<std::size_t>(kMaxRecordLength + 1));

    // One byte more is refused at that byte, before anything is written.
    r = read(one + "a");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorIndex, kMaxRecordLength);
}

}  // namespace
}  // namespace skirmcast
