// A small terminal emulator, enough to read back what a full-screen program
// shows: cursor addressing and movement, erasing, the alternate screen,
// cursor visibility and wrapping at the edge, with UTF-8 (or Shift_JIS)
// text whose East Asian characters take two columns by the C library's
// own widths. Colours and other attributes are read and ignored.
#pragma once

#include <wchar.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sjis.hpp"

namespace skirmcast::testing {

// A small terminal emulator for reading back a program's screen. feed hands each byte to step,
// which dispatches on the parser state to ground, escape or csi, or gathers the bytes of a
// multi-byte character. A finished printable character goes to put, which measures its columns
// with mbrtowc and wcwidth and writes it into whichever grid is active, main or alternate. The
// cursor, the pending-wrap flag and the saved cursor are shared by put, lineFeed, the escape
// handlers and setMode. The read-back queries (row, rows, find, contains, rowWidth) look only at
// the active grid.
class ScreenModel {
public:
    ScreenModel(int width, int height, bool shiftJis = false) : shiftJis_(shiftJis) {
        // The widths come from a UTF-8 locale's tables, whatever the test's own.
        std::setlocale(LC_CTYPE, "C.UTF-8");
        resize(width, height);
    }

    // Both grids keep their cells, cut or padded with blank cells. The cursor is clamped to stay
    // inside, so a cursor at column 79 lands on column 39 after a resize to width 40.
    void resize(int width, int height) {
        width_ = width;
        height_ = height;
        for (auto* grid : {&main_, &alternate_}) {
            grid->resize(static_cast<std::size_t>(height));
            for (auto& row : *grid) {
                row.resize(static_cast<std::size_t>(width));
            }
        }
        row_ = std::min(row_, height - 1);
        column_ = std::min(column_, width - 1);
    }

    void feed(std::string_view bytes) {
        for (const char c : bytes) {
            step(static_cast<unsigned char>(c));
        }
    }

    // The row's text, trailing blanks left out.
    std::string row(int r) const {
        // Right halves of double-width characters are skipped so each character appears once, and
        // empty cells read as a space. For an all-blank row find_last_not_of gives npos, and npos
        // + 1 wraps to 0, so the result is empty.
        std::string text;
        for (const Cell& cell : grid()[static_cast<std::size_t>(r)]) {
            if (!cell.continuation) {
                text += cell.text.empty() ? std::string(" ") : cell.text;
            }
        }
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    std::vector<std::string> rows() const {
        std::vector<std::string> all;
        for (int r = 0; r < height_; ++r) {
            all.push_back(row(r));
        }
        return all;
    }
    // The first row that starts with `start`, or -1.
    int find(std::string_view start) const {
        for (int r = 0; r < height_; ++r) {
            // rfind with position 0 matches only at the start, so this is a prefix test.
            if (row(r).rfind(start, 0) == 0) {
                return r;
            }
        }
        return -1;
    }
    bool contains(std::string_view text) const {
        for (int r = 0; r < height_; ++r) {
            if (row(r).find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // Columns the row's text takes.
    int rowWidth(int r) const {
        // This is the end of the last visible non-space cell, plus one if the next cell is its
        // right half. With "ab" in columns 0-1 and a double-width character in columns 4-5, the
        // result is 6.
        int width = 0;
        const auto& cells = grid()[static_cast<std::size_t>(r)];
        for (int c = 0; c < width_; ++c) {
            if (!cells[static_cast<std::size_t>(c)].text.empty() && cells[static_cast<std::size_t>(c)].text != " ") {
                width = c + 1 + (c + 1 < width_ && cells[static_cast<std::size_t>(c) + 1].continuation ? 1 : 0);
            }
        }
        return width;
    }

    bool alternateScreen() const { return alternate_active_; }
    bool cursorVisible() const { return cursorVisible_; }
    bool autowrap() const { return autowrap_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    struct Cell {
        std::string text;
        bool continuation = false;  // the right half of a double-width character
    };
    using Grid = std::vector<std::vector<Cell>>;

    const Grid& grid() const { return alternate_active_ ? alternate_ : main_; }
    Grid& grid() { return alternate_active_ ? alternate_ : main_; }

    enum class State { kGround, kEscape, kCsi, kOsc, kCharset, kUtf8, kShiftJis };

    void step(unsigned char byte) {
        switch (state_) {
            case State::kGround: ground(byte); return;
            case State::kEscape: escape(byte); return;
            case State::kCsi: csi(byte); return;
            case State::kOsc:
                // OSC text is swallowed until BEL, ESC or 0x9C, with nothing drawn.
                if (byte == 0x07 || byte == 0x1B || byte == 0x9C) state_ = State::kGround;
                return;
            // This drops the one designator byte that follows ESC ( or ESC ).
            case State::kCharset: state_ = State::kGround; return;
            case State::kUtf8:
                pending_ += static_cast<char>(byte);
                // left_ counts the continuation bytes still owed; when it reaches zero the whole
                // sequence goes to put as one character.
                if (--left_ == 0) {
                    state_ = State::kGround;
                    put(pending_);
                }
                return;
            case State::kShiftJis:
                pending_ += static_cast<char>(byte);
                state_ = State::kGround;
                // This is the trail byte of a two-byte Shift_JIS pair; the pair is converted by
                // fromSjis before put measures it.
                put(fromSjis(pending_));
                return;
        }
    }

    void ground(unsigned char byte) {
        if (byte == 0x1B) {
            state_ = State::kEscape;
        } else if (byte == '\r') {
            column_ = 0;
            wrapPending_ = false;
        } else if (byte == '\n') {
            lineFeed();
            wrapPending_ = false;
        } else if (byte == 0x08) {
            // Backspace stops at column 0 and leaves wrapPending_ as it was.
            column_ = std::max(0, column_ - 1);
        } else if (byte < 0x20 || byte == 0x7F) {
            // BEL, CAN and the rest: nothing to show
        } else if (byte < 0x80) {
            put(std::string(1, static_cast<char>(byte)));
        } else if (shiftJis_) {
            // These are the lead-byte ranges of two-byte Shift_JIS codes; any other high byte is
            // converted on its own as a single-byte code.
            if ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)) {
                pending_ = std::string(1, static_cast<char>(byte));
                state_ = State::kShiftJis;
            } else {
                put(fromSjis(std::string(1, static_cast<char>(byte))));
            }
        } else {
            pending_ = std::string(1, static_cast<char>(byte));
            // The sequence length comes from the lead byte alone: 0xF0 and up owes 3 more bytes,
            // 0xE0 and up owes 2, and anything else owes 1. The following bytes are taken as they
            // come.
            left_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
            state_ = State::kUtf8;
        }
    }

    void escape(unsigned char byte) {
        // Any byte after ESC that is not recognised is dropped, and the parser returns to ground.
        state_ = State::kGround;
        if (byte == '[') {
            state_ = State::kCsi;
            parameters_.clear();
        } else if (byte == ']') {
            state_ = State::kOsc;
        } else if (byte == '(' || byte == ')') {
            state_ = State::kCharset;
        } else if (byte == '7') {
            savedRow_ = row_;
            savedColumn_ = column_;
        } else if (byte == '8') {
            row_ = savedRow_;
            column_ = savedColumn_;
        }
    }

    // The parameters are split on ';', with empty fields read as 0 and other bytes ignored. So
    // "?1049" gives {1049}, "5;" gives {5, 0} and "" gives {0}.
    std::vector<int> numbers() const {
        std::vector<int> out{0};
        for (const char c : parameters_) {
            if (c >= '0' && c <= '9') {
                out.back() = out.back() * 10 + (c - '0');
            } else if (c == ';') {
                out.push_back(0);
            }
        }
        return out;
    }

    void csi(unsigned char byte) {
        if (byte == 0x18 || byte == 0x1A) {
            state_ = State::kGround;  // cancelled
            return;
        }
        if (byte == 0x1B) {
            state_ = State::kEscape;
            return;
        }
        // Parameter and intermediate bytes build up until a final byte in 0x40-0x7E arrives.
        if (byte < 0x40 || byte > 0x7E) {
            parameters_ += static_cast<char>(byte);
            return;
        }
        state_ = State::kGround;
        const auto n = numbers();
        const int first = n[0];
        // A missing or zero parameter counts as 1 for the movement commands.
        const int count = std::max(1, first);
        const bool isPrivate = !parameters_.empty() && parameters_[0] == '?';
        switch (byte) {
            case 'H':
            case 'f':
                // Positions are 1-based and clamped to the screen. "ESC[3;5H" puts the cursor at
                // row 2, column 4, and "ESC[H" puts it at 0, 0.
                row_ = std::clamp(std::max(1, n[0]) - 1, 0, height_ - 1);
                column_ = std::clamp(std::max(1, n.size() > 1 ? n[1] : 1) - 1, 0, width_ - 1);
                break;
            case 'A': row_ = std::max(0, row_ - count); break;
            case 'B': row_ = std::min(height_ - 1, row_ + count); break;
            case 'C': column_ = std::min(width_ - 1, column_ + count); break;
            case 'D': column_ = std::max(0, column_ - count); break;
            case 'G': column_ = std::clamp(count - 1, 0, width_ - 1); break;
            case 'K': eraseInLine(first); break;
            case 'J': eraseInDisplay(first); break;
            case 'h':
            case 'l':
                if (isPrivate) {
                    for (const int mode : n) setMode(mode, byte == 'h');
                }
                break;
            default:
                break;  // SGR and everything else: no text
        }
        // Every final byte, SGR included, clears a deferred wrap.
        wrapPending_ = false;
    }

    void setMode(int mode, bool on) {
        if (mode == 25) {
            cursorVisible_ = on;
        } else if (mode == 7) {
            autowrap_ = on;
        } else if (mode == 1049 || mode == 1047 || mode == 47) {
            // Entering saves the cursor and blanks the alternate grid, and leaving restores the
            // cursor; the main grid is left untouched. A second enter while already on the
            // alternate screen does not overwrite the saved cursor.
            if (on && !alternate_active_) {
                savedRow_ = row_;
                savedColumn_ = column_;
                alternate_active_ = true;
                eraseInDisplay(2);
            } else if (!on && alternate_active_) {
                alternate_active_ = false;
                row_ = savedRow_;
                column_ = savedColumn_;
            }
        }
    }

    // Mode 0 clears from the cursor to the end of the line, mode 1 clears from the start through
    // the cursor, and any other mode clears the whole line. The cursor does not move.
    void eraseInLine(int how) {
        auto& cells = grid()[static_cast<std::size_t>(row_)];
        const int from = how == 0 ? column_ : 0;
        const int to = how == 1 ? column_ + 1 : width_;
        for (int c = from; c < to; ++c) {
            cells[static_cast<std::size_t>(c)] = Cell{};
        }
    }

    // Mode 0 clears the rows below plus the rest of the cursor's line, mode 1 clears the rows
    // above plus the start of the line, and 2 or more clears every row.
    void eraseInDisplay(int how) {
        for (int r = 0; r < height_; ++r) {
            if ((how == 0 && r > row_) || (how == 1 && r < row_) || how >= 2) {
                for (auto& cell : grid()[static_cast<std::size_t>(r)]) cell = Cell{};
            }
        }
        if (how == 0) eraseInLine(0);
        if (how == 1) eraseInLine(1);
    }

    // On the bottom row the active grid scrolls: the top row is dropped and a blank row is added,
    // while row_ stays put.
    void lineFeed() {
        if (row_ + 1 < height_) {
            ++row_;
            return;
        }
        auto& g = grid();
        g.erase(g.begin());
        g.emplace_back(static_cast<std::size_t>(width_));
    }

    void put(const std::string& utf8) {
        wchar_t wide = 0;
        std::mbstate_t state{};
        const std::size_t used = std::mbrtowc(&wide, utf8.data(), utf8.size(), &state);
        // Bytes that fail to decode, and characters of zero or negative width, are counted as one
        // column so the cursor always moves.
        int cells = used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2) ? 1 : wcwidth(wide);
        if (cells < 1) cells = 1;
        // The line wraps if the last character filled the edge or this one does not fit. With
        // width 10 and the cursor at column 9, a double-width character needs 9 + 2 > 10 columns
        // and goes to column 0 of the next line. Without autowrap it overwrites at the right edge
        // instead.
        if (wrapPending_ || column_ + cells > width_) {
            if (autowrap_) {
                column_ = 0;
                lineFeed();
            } else {
                column_ = width_ - cells;
            }
            wrapPending_ = false;
        }
        auto& line = grid()[static_cast<std::size_t>(row_)];
        line[static_cast<std::size_t>(column_)] = Cell{utf8, false};
        if (cells == 2) {
            line[static_cast<std::size_t>(column_) + 1] = Cell{"", true};
        }
        column_ += cells;
        // The cursor stays on the last column with the wrap deferred. On width 10, the tenth
        // character moves the cursor to 10, which is clamped back to 9 with wrapPending_ set, so
        // only the next printable character wraps.
        if (column_ >= width_) {
            column_ = width_ - 1;
            wrapPending_ = autowrap_;
        }
    }

    // This chooses how bytes 0x80 and up are decoded: as Shift_JIS when true, otherwise as UTF-8.
    bool shiftJis_;
    int width_ = 0, height_ = 0;
    Grid main_, alternate_;
    bool alternate_active_ = false;
    bool cursorVisible_ = true;
    bool autowrap_ = true;
    bool wrapPending_ = false;
    int row_ = 0, column_ = 0;
    // This saved cursor is shared by ESC 7/8 and by switching to and from the alternate screen, so
    // either one overwrites the other's position.
    int savedRow_ = 0, savedColumn_ = 0;
    State state_ = State::kGround;
    // These are the raw bytes between "ESC[" and the final byte.
    std::string parameters_;
    // These are the bytes of the character being gathered in the kUtf8 or kShiftJis state.
    std::string pending_;
    int left_ = 0;
};

}  // namespace skirmcast::testing
