/*
 * Turns raw text into glyphs, each a run of bytes with a column width and a marked flag, so
 * screens can measure, clip and wrap by columns rather than bytes. eachCharacter is the one
 * decoder behind LineBuilder, glyphsOf and rowStarts; it reads UTF-8 or Shift JIS according to
 * TextForm and puts a one-column "?" in place of control and malformed bytes. LineBuilder collects
 * glyphs with a running width, clipped and wrapped cut finished lines to a column count, and
 * serializeFrame writes a frame's rows as terminal escape sequences.
 */
#include "app/live/screen_text.hpp"

namespace skirmcast::live {

namespace {

// A byte that opens a two-byte Shift JIS character; its trail is checked separately.
bool isShiftJisLead(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool isShiftJisTrail(unsigned char byte) {
    return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
}

// The length of the UTF-8 sequence at bytes, or 0 if none is there.
std::size_t utf8Length(std::string_view bytes) {
    // Callers must pass a non-empty view; eachCharacter only calls this while bytes remain.
    const auto lead = static_cast<unsigned char>(bytes[0]);
    std::size_t length = 0;
    if (lead < 0x80) {
        return 1;
    }
    // Lead bytes 0xC0, 0xC1 and 0xF5 and above fall to the else branch and give 0, as do stray
    // continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    } else {
        return 0;
    }
    if (bytes.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) {
            return 0;
        }
    }
    // C1 controls, encoded: no more harmless than the raw ones.
    if (lead == 0xC2 && static_cast<unsigned char>(bytes[1]) < 0xA0) {
        return 0;
    }
    return length;
}

// Calls emit(bytes, size, width) for each character; a malformed or control
// byte comes as "?", one byte taken.
template <typename Emit>
void eachCharacter(std::string_view bytes, TextForm form, Emit emit) {
    while (!bytes.empty()) {
        const auto byte = static_cast<unsigned char>(bytes[0]);
        std::size_t length = 0;
        std::uint8_t width = 1;
        // Control bytes keep length 0, so they come out as "?".
        if (byte < 0x20 || byte == 0x7F) {
            length = 0;
        } else if (byte < 0x80) {
            length = 1;
        } else if (form == TextForm::kUtf8) {
            length = utf8Length(bytes);
            width = 2;
        } else if (isShiftJisLead(byte)) {
            // A lead byte followed by 0x0A gives "?" for the lead alone, and the 0x0A then becomes
            // its own "?".
            length = bytes.size() >= 2 && isShiftJisTrail(static_cast<unsigned char>(bytes[1])) ? 2 : 0;
            width = 2;
        } else if (byte >= 0xA1 && byte <= 0xDF) {
            length = 1;  // half-width katakana
        }
        // In Shift JIS form, bytes 0x80, 0xA0 and 0xFD to 0xFF match no branch and also land here.
        if (length == 0) {
            emit("?", 1, 1);
            bytes.remove_prefix(1);
        } else {
            emit(bytes.data(), length, width);
            bytes.remove_prefix(length);
        }
    }
}

}  // namespace

std::int32_t widthOf(const Line& line) {
    std::int32_t width = 0;
    for (const Glyph& g : line) {
        width += g.width;
    }
    return width;
}

void LineBuilder::push(const char* bytes, std::size_t size, std::uint8_t width) {
    Glyph g;
    for (std::size_t i = 0; i < size && i < g.bytes.size(); ++i) {
        g.bytes[i] = bytes[i];
    }
    g.size = static_cast<std::uint8_t>(size);
    g.width = width;
    g.marked = marked_;
    line_.push_back(g);
    width_ += width;
}

LineBuilder& LineBuilder::put(const text::Message& message) {
    // In UTF-8 form the message's utf8 text is used; otherwise the message itself is read as a
    // string view.
    const std::string_view bytes =
        form_ == TextForm::kUtf8 ? message.utf8 : static_cast<const std::string_view&>(message);
    eachCharacter(bytes, form_, [&](const char* b, std::size_t n, std::uint8_t w) { push(b, n, w); });
    return *this;
}

LineBuilder& LineBuilder::ascii(std::string_view text) {
    for (const char c : text) {
        push(&c, 1, 1);
    }
    return *this;
}

LineBuilder& LineBuilder::decimal(std::int64_t value) {
    return ascii(std::to_string(value));
}

LineBuilder& LineBuilder::position(std::int32_t position) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Only the low 16 bits are shown: 300 gives "012Ch" and -1 gives "FFFFh".
    const auto value = static_cast<std::uint32_t>(position) & 0xFFFF;
    const char digits[] = {kHex[value >> 12 & 0xF], kHex[value >> 8 & 0xF], kHex[value >> 4 & 0xF], kHex[value & 0xF],
                           'h'};
    return ascii(std::string_view(digits, sizeof digits));
}

LineBuilder& LineBuilder::outside(std::string_view bytes) {
    eachCharacter(bytes, form_, [&](const char* b, std::size_t n, std::uint8_t w) { push(b, n, w); });
    return *this;
}

LineBuilder& LineBuilder::spaces(std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        push(" ", 1, 1);
    }
    return *this;
}

LineBuilder& LineBuilder::padTo(std::int32_t column) {
    // If the line is already past column, the count is negative and nothing is added.
    return spaces(column - width_);
}

LineBuilder& LineBuilder::append(const Line& line) {
    for (Glyph g : line) {
        // A glyph stays marked if it was marked already, and the builder's own mark is added on
        // top.
        g.marked = g.marked || marked_;
        line_.push_back(g);
        width_ += g.width;
    }
    return *this;
}

Line glyphsOf(std::string_view bytes, TextForm form) {
    LineBuilder builder(form);
    builder.outside(bytes);
    return builder.take();
}

Line clipped(const Line& line, std::int32_t columns) {
    Line out;
    std::int32_t width = 0;
    for (const Glyph& g : line) {
        // The first glyph that would overflow ends the line. With 5 columns, "ab" followed by two
        // wide glyphs keeps a, b and one wide glyph, 4 columns in all.
        if (width + g.width > columns) {
            break;
        }
        width += g.width;
        out.push_back(g);
    }
    return out;
}

std::vector<std::size_t> rowStarts(std::string_view bytes, TextForm form, std::int32_t columns) {
    std::vector<std::size_t> starts{0};
    std::int32_t width = 0;
    std::size_t at = 0;
    eachCharacter(bytes, form, [&](const char* b, std::size_t n, std::uint8_t w) {
        // Only the size of what was taken counts here; "?" stands for one byte.
        const std::size_t taken = b == bytes.data() + at ? n : 1;
        // A new row starts only when the current one is non-empty, so a character wider than
        // columns still sits alone on a row. With 3 columns, "abcd" gives starts {0, 3}.
        if (width + w > columns && width > 0) {
            starts.push_back(at);
            width = 0;
        }
        width += w;
        at += taken;
    });
    return starts;
}

std::vector<Line> wrapped(const Line& line, std::int32_t columns, std::int32_t indent) {
    std::vector<Line> rows;
    // With no room beyond the indent, continuation rows are not indented.
    if (columns <= indent) {
        indent = 0;
    }
    Line row;
    std::int32_t width = 0;
    for (const Glyph& g : line) {
        if (width + g.width > columns && width > 0) {
            rows.push_back(std::move(row));
            // With 4 columns and indent 2, six one-column glyphs wrap to "1234" and "  56". An
            // empty line still gives one empty row.
            row = Line(static_cast<std::size_t>(indent), Glyph{{' '}, 1, 1, false});
            width = indent;
        }
        row.push_back(g);
        width += g.width;
    }
    rows.push_back(std::move(row));
    return rows;
}

std::string serializeFrame(const Frame& frame) {
    // Room for what the rows hold, not for the terminal's size: a terminal
    // may report 65535 x 65535, and a frame of it is mostly empty rows.
    std::size_t bytes = 32;
    for (const Line& row : frame.rows) {
        // About 16 bytes per row for the cursor move and trailing escapes, and at most 4 bytes per
        // glyph. Three rows of ten glyphs reserve 32 + 3 × 56 = 200.
        bytes += 16 + row.size() * 4;
    }
    std::string out;
    out.reserve(bytes);
    // Synchronized-output mode 2026 holds the terminal's redraw until the closing sequence, so the
    // frame appears all at once.
    out += "\x1b[?2026h";
    for (std::size_t r = 0; r < frame.rows.size(); ++r) {
        out += "\x1b[";
        // Terminal rows count from 1, and each row is drawn from column 1.
        out += std::to_string(r + 1);
        out += ";1H";
        bool marked = false;
        for (const Glyph& g : frame.rows[r]) {
            if (g.marked != marked) {
                out += g.marked ? "\x1b[7m" : "\x1b[0m";
                marked = g.marked;
            }
            out.append(g.bytes.data(), g.size);
        }
        // Resetting here lets each row start plain, matching marked being false at the top of the
        // loop, and keeps the erase out of reverse video.
        if (marked) {
            out += "\x1b[0m";
        }
        out += "\x1b[K";
    }
    out += "\x1b[?2026l";
    return out;
}

}  // namespace skirmcast::live
