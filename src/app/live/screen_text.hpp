// Lines of a frame as the terminal will show them: each character with its
// bytes in the terminal's text form and the columns it takes. The program's
// texts take in UTF-8 the columns their Shift_JIS bytes count (a kana or a
// kanji two, ASCII one), so widths are known without any table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/message.hpp"
#include "text/writer.hpp"

namespace skirmcast::live {

struct Glyph {
    std::array<char, 4> bytes{};
    std::uint8_t size = 0;
    std::uint8_t width = 0;
    bool marked = false;  // shown in reverse video
};

using Line = std::vector<Glyph>;

std::int32_t widthOf(const Line& line);

// Builds a line in one text form.
class LineBuilder {
public:
    explicit LineBuilder(TextForm form) : form_(form) {}

    LineBuilder& put(const text::Message& message);
    // ASCII only: letters, digits, punctuation of the program's own.
    LineBuilder& ascii(std::string_view text);
    LineBuilder& decimal(std::int64_t value);
    // "%04X" of a position reduced modulo 65536, then "h".
    LineBuilder& position(std::int32_t position);
    // Bytes from outside (a path): shown as the terminal's text form reads
    // them, with control characters and malformed bytes as "?", so that
    // nothing from the environment can steer the terminal.
    LineBuilder& outside(std::string_view bytes);
    LineBuilder& spaces(std::int32_t count);
    // Pads with spaces up to the column.
    LineBuilder& padTo(std::int32_t column);
    LineBuilder& marked(bool on) {
        marked_ = on;
        return *this;
    }
    LineBuilder& append(const Line& line);

    std::int32_t width() const { return width_; }
    Line take() { return std::move(line_); }
    const Line& line() const { return line_; }

private:
    void push(const char* bytes, std::size_t size, std::uint8_t width);

    TextForm form_;
    Line line_;
    std::int32_t width_ = 0;
    bool marked_ = false;
};

// The glyphs of bytes in a text form (the program's report, say): control
// characters become "?".
Line glyphsOf(std::string_view bytes, TextForm form);

// The line cut to at most `columns` columns (a double-width character that
// would straddle the edge goes).
Line clipped(const Line& line, std::int32_t columns);

// The line broken into rows of at most `columns` columns; continuation
// rows start with `indent` spaces. An empty line is one empty row.
std::vector<Line> wrapped(const Line& line, std::int32_t columns, std::int32_t indent = 0);

// Where each row begins (a byte offset) when text in a form is broken into
// rows of at most `columns` columns: without making glyphs of a line that
// may be hundreds of KiB long.
std::vector<std::size_t> rowStarts(std::string_view bytes, TextForm form, std::int32_t columns);

// A whole screen: exactly `height` rows, none wider than width - 1, so that
// no terminal ever wraps or scrolls it.
struct Frame {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<Line> rows;
};

// The frame as a VT terminal's bytes, to be written in one go: each row put
// in place by cursor address and cleared to its end, between the markers
// of a synchronised update where the terminal knows them.
std::string serializeFrame(const Frame& frame);

// What the terminal shows once the companion is gone, and what it shows
// while it runs: the alternate screen, the cursor hidden, no wrapping at
// the edge.
inline constexpr std::string_view kEnterScreen = "\x1b[?1049h\x1b[?25l\x1b[?7l";
// A cancel byte first: should a signal cut a frame short inside an escape
// sequence, the terminal drops that sequence instead of reading the
// restoring one as its end.
inline constexpr std::string_view kLeaveScreen = "\x18\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

}  // namespace skirmcast::live
