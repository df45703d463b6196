/*
 * Checks which bytes of an input stream readPatternLine keeps as the pattern line: line endings, a
 * lone CR, the 0x1A end marker, NUL, a leading UTF-8 byte-order mark, and the length cut at
 * kMaxInputLine. Each case reads one line from a MemorySource into a fresh buffer and compares the
 * result as a C string.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/input.hpp"

namespace skirmcast {
namespace {

std::string readLine(std::string_view bytes) {
    MemorySource source(bytes);
    // The buffer has room for a full line plus its terminator. It is filled with 'x' rather than
    // zeros, so the test passes only if readPatternLine writes its own NUL.
    std::vector<char> text(kMaxInputLine + 1, 'x');
    readPatternLine(source, text.data());
    // The result stops at the first NUL, so any 'x' bytes after it are never compared.
    return text.data();
}

TEST(ReadPatternLine, TextModeRules) {
    using namespace std::string_view_literals;
    const struct {
        std::string_view input;
        std::string_view pattern;
    } cases[] = {
        {"", ""},
        {"\n", ""},
        {"AB\n", "AB"},
        {"AB", "AB"},
        {"AB\r\n", "AB"},
        {"AB\r", "AB\r"},
        {"A\r\r\n", "A\r"},
        {"A\rB\n", "A\rB"},
        {"AB\n\n", "AB"},
        {"AB\nCD\n", "AB"},
        {"\x1A" "AB\n", ""},
        {"AB\x1A" "CD\n", "AB"},
        {"AB\0CD\n"sv, "AB"},
        {"\0AB\n"sv, ""},
        {"\r\n", ""},
        // A UTF-8 byte-order mark is skipped at the very start only.
        {"\xEF\xBB\xBF" "AB\n", "AB"},
        {"\xEF\xBB\xBF" "AB\r\n", "AB"},
        {"\xEF\xBB\xBF\n", ""},
        {"\xEF\xBB\xBF", ""},
        {"\xEF\xBB\xBF\xEF\xBB\xBF" "A\n", "\xEF\xBB\xBF" "A"},
        {"A\xEF\xBB\xBF\n", "A\xEF\xBB\xBF"},
        {"\xEF\xBB" "A\n", "\xEF\xBB" "A"},
        {"\xEF\xBB\n", "\xEF\xBB"},
        {"\xEF\xBB", "\xEF\xBB"},
        {"\xEF\xBB\xBF\x1A" "AB", ""},
    };
    // The input is printed on failure because many cases differ only in control bytes.
    for (const auto& c : cases) {
        EXPECT_EQ(readLine(c.input), c.pattern) << testing::PrintToString(std::string(c.input));
    }
}

TEST(ReadPatternLine, TakesAtMost65535Bytes) {
    const std::string exact(kMaxInputLine, 'A');
    EXPECT_EQ(readLine(exact + "\n"), exact);
    // Here one byte past the limit is dropped and the rest of the line stays unread.
    EXPECT_EQ(readLine(exact + "B\n"), exact);
    EXPECT_EQ(readLine(std::string(kMaxInputLine - 1, 'A') + "\n"), std::string(kMaxInputLine - 1, 'A'));
    // The limit counts the record, not a byte-order mark before it.
    EXPECT_EQ(readLine("\xEF\xBB\xBF" + exact + "B\n"), exact);
    // A CR LF at the limit still reads as one line feed.
    EXPECT_EQ(readLine(std::string(kMaxInputLine - 1, 'A') + "\r\n"), std::string(kMaxInputLine - 1, 'A'));
}

}  // namespace
}  // namespace skirmcast
