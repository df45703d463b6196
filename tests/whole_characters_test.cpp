// Where a console may cut a batch: every multi-byte character, cut after
// each of its bytes, must be held back whole until its last byte is there,
// and nothing whole may be held back.
#include <gtest/gtest.h>

#include <string>

#include "app/whole_characters.hpp"

namespace skirmcast {
namespace {

struct Cut {
    const char* name;
    std::string bytes;
    std::size_t whole;
};

void expectCuts(unsigned codePage, const Cut* begin, const Cut* end) {
    for (const Cut* c = begin; c != end; ++c) {
        EXPECT_EQ(wholeCharacters(codePage, c->bytes.data(), c->bytes.size()), c->whole)
            << codePage << ": " << c->name;
    }
}

// Each character cut after each of its bytes, behind a whole prefix "A",
// must come out as the prefix alone; whole, it must come out entire.
void expectEveryCutInside(unsigned codePage, const std::string& character) {
    std::string bytes = "A";
    for (const char byte : character) {
        if (bytes.size() > 1) {
            EXPECT_EQ(wholeCharacters(codePage, bytes.data(), bytes.size()), 1u)
                << codePage << ": " << testing::PrintToString(bytes);
        }
        bytes += byte;
    }
    const std::string& whole = bytes;
    EXPECT_EQ(wholeCharacters(codePage, whole.data(), whole.size()), whole.size()) << codePage;
}

TEST(WholeCharacters, Utf8) {
    for (const std::string character : {"\xC3\xA9", "\xE3\x81\x82", "\xE8\xA1\xA8", "\xF0\x9F\x98\x80"}) {
        expectEveryCutInside(kUtf8CodePage, character);  // é あ 表 😀
    }
    const Cut cuts[] = {
        {"empty", "", 0},
        {"ASCII", "AB\n", 3},
        {"a lead byte alone", "\xE3", 0},
        {"two whole, the third cut", "\xE3\x81\x82\xE3\x81\x84\xE3\x81", 6},
        {"2-byte after 3-byte, cut", "\xE3\x81\x82\xC3", 3},
        {"4-byte, then ASCII", "\xF0\x9F\x98\x80" "A", 5},
        // Malformed bytes are not waited for: nothing could complete them.
        {"continuation bytes with no lead", "\x81\x82", 2},
        {"a lead byte followed by ASCII", "\xE3" "A", 2},
        {"four continuation bytes after a lead", "A\xF0\x9F\x98\x80\x80", 6},
    };
    expectCuts(kUtf8CodePage, std::begin(cuts), std::end(cuts));
}

TEST(WholeCharacters, ShiftJis) {
    // 表 ends in the byte of a backslash; 字's trail byte 0x9A is a lead byte
    // in its own right; ア is a single half-width katakana byte.
    for (const std::string character : {"\x95\x5C", "\x8E\x9A", "\x82\xA0", "\x81\x40", "\xE0\x40", "\xFC\xFC"}) {
        expectEveryCutInside(kShiftJisCodePage, character);
    }
    const Cut cuts[] = {
        {"empty", "", 0},
        {"ASCII", "AB\n", 3},
        {"half-width katakana", "\xB1\xB2", 2},
        {"a lead byte alone", "\x95", 0},
        // Read from the end, 0x9A would look like a lead byte; it trails 字.
        {"字字", "\x8E\x9A\x8E\x9A", 4},
        {"字, then a cut 字", "\x8E\x9A\x8E", 2},
        {"lead bytes at both ends of both ranges", "\x81\x40\x9F\x40\xE0\x40\xFC\x40", 8},
        {"0xA0 and 0xFD lead nothing", "\xA0\xFD", 2},
        {"0x80 leads nothing", "\x80", 1},
    };
    expectCuts(kShiftJisCodePage, std::begin(cuts), std::end(cuts));
}

TEST(WholeCharacters, OtherCodePages) {
    const std::string bytes = "A\x81";
    // A single-byte code page: every byte is a character.
    EXPECT_EQ(wholeCharacters(1252, bytes.data(), bytes.size()), 2u);
    // A double-byte one is asked about its lead bytes (here: 0x81 only).
    const LeadByteTest leads = [](unsigned codePage, unsigned char byte) { return codePage == 936 && byte == 0x81; };
    EXPECT_EQ(wholeCharacters(936, bytes.data(), bytes.size(), leads), 1u);
    EXPECT_EQ(wholeCharacters(936, "\x81\x81" "A", 3, leads), 3u);
    EXPECT_EQ(wholeCharacters(1252, bytes.data(), bytes.size(), leads), 2u);
}

}  // namespace
}  // namespace skirmcast
