/*
 * Tests that the buffered writer formats numbers the way printf does, turns line feeds into CR LF
 * on request, and streams output longer than its buffer in order. Tests also check that a failed
 * sink write is remembered and stops later writes. The writer's text form picks which bytes a
 * message becomes, while user bytes pass through unchanged. A sink that reports converting user
 * bytes gets them through their own write call, in batches no larger than the writer's buffer.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "text/messages.hpp"
#include "text/writer.hpp"

namespace skirmcast {
namespace {

// Counts every byte offered to it and rejects every write, so a test can tell whether the writer
// kept calling the sink after its first failure.
class FailingSink final : public ByteSink {
public:
    bool write(const char*, std::size_t size) override {
        written += size;
        return false;
    }
    std::size_t written = 0;
};

// putDecimal should match "%*d" for any width, including negative values and the most negative
// int32. putPosition should match "%04X" of the low 16 bits, so 65536 prints "0000" and -5 prints
// "FFFB".
TEST(Writer, FormatsLikePrintf) {
    const struct {
        std::int32_t value;
        int width;
    } cases[] = {{0, 0},   {7, 4},          {1234, 4},        {65536, 4},         {-5, 4},
                 {10, 0},  {99, 3},         {100, 2},         {-10, 4},           {1000000000, 0},
                 {-999999999, 11}, {-2147483647 - 1, 0}, {2147483647, 12}, {0, 65}};
    for (const auto& c : cases) {
        StringSink sink;
        HeapWriter out(sink);
        out->putDecimal(c.value, c.width);
        out->putPosition(c.value);
        out->flush();
        char expected[128];
        // For {0, 65}, "%65d" gives 64 spaces and then "0".
        std::snprintf(expected, sizeof expected, "%*d%04X", c.width, c.value, static_cast<unsigned>(c.value) & 0xFFFFu);
        EXPECT_EQ(sink.bytes, expected) << c.value;
    }
}

TEST(Writer, TextModeLineEnds) {
    StringSink sink;
    HeapWriter out(sink, LineEnds::kCrLf);
    out->put("a\nb\n");
    out->put('\n');
    out->flush();
    EXPECT_EQ(sink.bytes, "a\r\nb\r\n\r\n");
}

// Every way of writing, past the end of the buffer many times over, with
// the report's buffer and with the small ones standard error uses: line
// feeds are doubled in place, so a buffer full of them is the hard case.
TEST(Writer, StreamsMoreThanItsBufferInOrder) {
    // Tries the full capacity, 256 bytes and an odd 49 bytes, so that flushes land at different
    // offsets inside the lines.
    for (const std::size_t size : {Writer::kCapacity, std::size_t{256}, std::size_t{49}}) {
        for (const LineEnds ends : {LineEnds::kLf, LineEnds::kCrLf}) {
            const char* newline = ends == LineEnds::kCrLf ? "\r\n" : "\n";
            StringSink sink;
            std::vector<char> buffer(size);
            // This Writer writes into the caller's vector, which must outlive it.
            Writer out(sink, ends, buffer.data(), buffer.size());
            std::string expected;
            for (int i = 0; i < 100000; ++i) {
                out.putDecimal(i, 6);
                out.put('\n');
                char line[16];
                std::snprintf(line, sizeof line, "%6d%s", i, newline);
                expected += line;
            }
            // Spaces and line feeds, each longer than the full capacity, must also cross several
            // flushes. With kCrLf, each of the 2 * kCapacity + 3 line feeds becomes two bytes.
            out.putSpaces(3 * Writer::kCapacity);
            expected.append(3 * Writer::kCapacity, ' ');
            out.put(std::string(2 * Writer::kCapacity + 3, '\n'));
            for (std::size_t i = 0; i < 2 * Writer::kCapacity + 3; ++i) {
                expected += newline;
            }
            // Only the low 16 bits are printed: 0xABCDE gives "BCDE".
            out.putPosition(0xABCDE);
            expected += "BCDE";
            ASSERT_TRUE(out.flush());
            EXPECT_EQ(sink.bytes, expected) << size;
        }
    }
}

TEST(Writer, FailureIsRememberedAndReported) {
    FailingSink sink;
    HeapWriter out(sink);
    out->put("report");
    // Writing "report" only fills the buffer, so the sink is not called until the flush.
    EXPECT_FALSE(out->failed());  // still buffered
    EXPECT_FALSE(out->flush());
    EXPECT_TRUE(out->failed());
    out->putSpaces(Writer::kCapacity * 2);
    EXPECT_FALSE(out->flush());
    EXPECT_EQ(sink.written, 6u);  // nothing more is tried after the failure
}

// A sink that reads the user's bytes differently, as a console's does: it
// records which kind each batch it was handed is.
class TaggingSink final : public ByteSink {
public:
    // write is tagged <t> and writeUserBytes is tagged <u>, so the expected string shows which
    // call carried each batch.
    bool write(const char* data, std::size_t size) override {
        bytes.append("<t>").append(data, size);
        return true;
    }
    bool writeUserBytes(const char* data, std::size_t size) override {
        bytes.append("<u>").append(data, size);
        return true;
    }
    bool convertsUserBytes() const override { return true; }
    std::string bytes;
};

TEST(Writer, TextFormIsTheStreamsAndUsersBytesStayAsGiven) {
    const std::string sjisPattern = "AA\x95\x5C";  // a pattern typed in Shift_JIS
    for (const TextForm form : {TextForm::kShiftJis, TextForm::kUtf8}) {
        const bool utf8 = form == TextForm::kUtf8;
        StringSink plain;
        TaggingSink tagging;
        for (ByteSink* sink : {static_cast<ByteSink*>(&plain), static_cast<ByteSink*>(&tagging)}) {
            char buffer[64];
            // The writer uses a 64-byte buffer, so the 150 user bytes cannot go out in one batch.
            Writer out(*sink, LineEnds::kLf, buffer, sizeof buffer, form);
            out.putUserBytes("prog");
            out.put(text::kInvalidPatternSuffix);
            out.putUserBytes(sjisPattern);
            // Longer than the buffer, so that it goes out in several batches.
            out.putUserBytes(std::string(150, 'x'));
            out.put(text::kCountPrefix);
            ASSERT_TRUE(out.flush());
        }
        // Messages come out as raw Shift_JIS or as their UTF-8 form, depending on the text form.
        // The Shift_JIS pattern stays as typed in both cases.
        const std::string_view suffix = utf8 ? text::kInvalidPatternSuffix.utf8 : text::kInvalidPatternSuffix;
        const std::string_view count = utf8 ? text::kCountPrefix.utf8 : text::kCountPrefix;
        EXPECT_EQ(plain.bytes, "prog" + std::string(suffix) + sjisPattern + std::string(150, 'x') + std::string(count));
        std::string tagged = "<u>prog<t>" + std::string(suffix) + "<u>" + sjisPattern;
        // Each putUserBytes call starts new batches of at most 64 bytes. So 150 x's arrive as 64,
        // 64 and 22, separate from the pattern's own batch.
        for (int batch = 0; batch < 3; ++batch) {
            tagged += "<u>" + std::string(batch < 2 ? 64 : 22, 'x');
        }
        EXPECT_EQ(tagging.bytes, tagged + "<t>" + std::string(count)) << utf8;
    }
}

}  // namespace
}  // namespace skirmcast
