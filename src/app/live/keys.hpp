// Keys as the companion understands them, from whatever the terminal sends:
// bytes with escape sequences on a POSIX terminal, key events on a Windows
// console. An escape sequence (an arrow, a function key, anything a
// terminal may send unasked) is always taken whole, so none of its bytes can
// ever reach the record as a battle.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "text/writer.hpp"

namespace skirmcast::live {

enum class KeyCode : std::uint8_t {
    kCharacter,  // a printable ASCII character (full-width forms taken as such)
    kBackspace,
    kEnter,
    kEscape,
    kTab,
    kUp,
    kDown,
    kLeft,
    kRight,
    kPageUp,
    kPageDown,
    kHome,
    kEnd,
    kDelete,
    kRedraw,     // Ctrl-L
    kInterrupt,  // Ctrl-C arriving as a key (a console that passes it on)
};

struct Key {
    KeyCode code = KeyCode::kCharacter;
    char character = 0;  // for kCharacter
    bool operator==(const Key&) const = default;
};

inline constexpr Key characterKey(char c) {
    return Key{KeyCode::kCharacter, c};
}

// The key a typed character stands for, if any: printable ASCII as
// itself, and the full-width forms an input method gives (Ａ, ［, ．, ／) as
// the ASCII they mirror, so that a player whose input method is on still
// records battles and wipe-outs. false for anything else.
bool keyForCharacter(char32_t codePoint, Key& key);

// Turns a terminal's bytes into keys. The terminal's text form says how its
// multi-byte characters are made, so that the second byte of a Shift_JIS
// character is never read as a letter of its own.
class KeyDecoder {
public:
    explicit KeyDecoder(TextForm form) : shiftJis_(form == TextForm::kShiftJis) {}

    // Appends the keys the bytes complete to keys.
    void feed(std::string_view bytes, std::vector<Key>& keys);

    // Whether bytes are held back: an escape that may begin a sequence, or
    // part of one. The caller waits a moment for the rest, then flushes.
    bool pending() const { return state_ != State::kGround; }

    // The bytes held back are all there is: a lone escape is the Escape
    // key, anything else held back is dropped.
    void flush(std::vector<Key>& keys);

private:
    enum class State : std::uint8_t { kGround, kEscape, kControlSequence, kSingleShift, kMultiByte };

    void ground(unsigned char byte, std::vector<Key>& keys);
    void endControlSequence(unsigned char final, std::vector<Key>& keys);
    void endSingleShift(unsigned char final, std::vector<Key>& keys);
    void multiByte(unsigned char byte, std::vector<Key>& keys);

    // A control sequence's parameters longer than this are no key's.
    static constexpr std::size_t kMaxParameters = 16;

    bool shiftJis_;
    State state_ = State::kGround;
    bool lastWasReturn_ = false;
    char parameters_[kMaxParameters] = {};
    std::size_t parameterCount_ = 0;
    bool parametersOverflowed_ = false;
    char32_t codePoint_ = 0;
    int continuationLeft_ = 0;
    unsigned char lead_ = 0;
};

}  // namespace skirmcast::live
