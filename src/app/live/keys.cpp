/*
 * Turns terminal bytes and typed characters into Key values through a small state machine. feed()
 * routes each byte by state_: plain bytes go to ground(), ESC starts a sequence that
 * endControlSequence() or endSingleShift() closes, and lead bytes hand over to multiByte() until
 * the character is whole. State persists between feed() calls, so a sequence split across two
 * reads still decodes as one key. The caller uses pending() and flush() to settle a lone escape
 * once no more bytes arrive.
 */
#include "app/live/keys.hpp"

namespace skirmcast::live {

namespace {

constexpr unsigned char kEscapeByte = 0x1B;

// The full-width forms a Shift_JIS terminal sends for the characters that
// are keys here, by their code (lead byte << 8 | trail byte).
char32_t codePointOfShiftJis(unsigned code) {
    if (code == 0x8140) return 0x3000;  // ideographic space
    if (code == 0x8144) return 0xFF0E;  // ．
    if (code == 0x8148) return 0xFF1F;  // ？
    if (code == 0x815E) return 0xFF0F;  // ／
    if (code == 0x816D) return 0xFF3B;  // ［
    if (code == 0x816E) return 0xFF3D;  // ］
    if (code >= 0x824F && code <= 0x8258) return 0xFF10 + (code - 0x824F);  // ０ to ９
    if (code >= 0x8260 && code <= 0x8279) return 0xFF21 + (code - 0x8260);  // Ａ to Ｚ
    if (code >= 0x8281 && code <= 0x829A) return 0xFF41 + (code - 0x8281);  // ａ to ｚ
    return 0;
}

// Lead bytes are 0x81 to 0x9F and 0xE0 to 0xFC; 0xA1 to 0xDF stays outside these ranges, so
// single-byte half-width katakana never start a pair.
bool isShiftJisLead(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

}  // namespace

// Full-width forms and the ideographic space fold to ASCII first, and only printable ASCII then
// becomes a key.
bool keyForCharacter(char32_t codePoint, Key& key) {
    if (codePoint == 0x3000) {
        codePoint = ' ';
    } else if (codePoint >= 0xFF01 && codePoint <= 0xFF5E) {
        // Shifts the full-width block onto ASCII, for example 0xFF21 minus 0xFEE0 gives 0x41, 'A'.
        codePoint -= 0xFF01 - 0x21;
    }
    if (codePoint >= 0x20 && codePoint <= 0x7E) {
        key = characterKey(static_cast<char>(codePoint));
        return true;
    }
    return false;
}

// Each byte is handled once, in the state left by the byte before it, including a state carried
// over from the previous call.
void KeyDecoder::feed(std::string_view bytes, std::vector<Key>& keys) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        switch (state_) {
            case State::kGround:
                ground(byte, keys);
                break;
            case State::kEscape:
                if (byte == '[') {
                    state_ = State::kControlSequence;
                    parameterCount_ = 0;
                    parametersOverflowed_ = false;
                } else if (byte == 'O') {
                    state_ = State::kSingleShift;
                } else if (byte == kEscapeByte) {
                    // Escape pressed twice: the first one stands alone.
                    keys.push_back({KeyCode::kEscape});
                } else {
                    // Alt with a key: nothing here, and never a battle.
                    state_ = State::kGround;
                }
                break;
            case State::kControlSequence:
                // Bytes 0x40 to 0x7E end a sequence, 0x20 to 0x3F are parameters or intermediates,
                // and anything else abandons it.
                if (byte >= 0x40 && byte <= 0x7E) {
                    endControlSequence(byte, keys);
                    state_ = State::kGround;
                } else if (byte >= 0x20 && byte <= 0x3F) {
                    // Parameters past kMaxParameters are not stored, but the flag makes the
                    // sequence end with no key rather than be read from a truncated prefix.
                    if (parameterCount_ < kMaxParameters) {
                        parameters_[parameterCount_++] = static_cast<char>(byte);
                    } else {
                        parametersOverflowed_ = true;
                    }
                } else if (byte == kEscapeByte) {
                    state_ = State::kEscape;  // the sequence was cut short; a new one begins
                } else {
                    state_ = State::kGround;  // no sequence holds this byte: it and the sequence go
                }
                break;
            case State::kSingleShift:
                endSingleShift(byte, keys);
                state_ = State::kGround;
                break;
            case State::kMultiByte:
                multiByte(byte, keys);
                break;
        }
    }
}

// lastWasReturn_ lives only one byte: CR followed by LF gives a single Enter, while a lone LF, or
// an LF after any other byte, gives its own Enter.
void KeyDecoder::ground(unsigned char byte, std::vector<Key>& keys) {
    const bool afterReturn = lastWasReturn_;
    lastWasReturn_ = false;
    if (byte == kEscapeByte) {
        state_ = State::kEscape;
    } else if (byte == 0x7F || byte == 0x08) {
        keys.push_back({KeyCode::kBackspace});
    } else if (byte == '\r') {
        lastWasReturn_ = true;
        keys.push_back({KeyCode::kEnter});
    } else if (byte == '\n') {
        if (!afterReturn) {
            keys.push_back({KeyCode::kEnter});
        }
    } else if (byte == '\t') {
        keys.push_back({KeyCode::kTab});
    } else if (byte == 0x0C) {
        keys.push_back({KeyCode::kRedraw});
    } else if (byte == 0x03) {
        keys.push_back({KeyCode::kInterrupt});
    } else if (byte >= 0x20 && byte <= 0x7E) {
        keys.push_back(characterKey(static_cast<char>(byte)));
    } else if (byte >= 0x80) {
        if (shiftJis_) {
            if (isShiftJisLead(byte)) {
                lead_ = byte;
                state_ = State::kMultiByte;
            }
            // Half-width katakana and stray bytes are no keys.
        } else if (byte >= 0xC2 && byte <= 0xF4) {
            // The lead byte gives the count of continuation bytes and its payload bits, for
            // example 0xEF gives 2 left and 0xF; 0xC0, 0xC1 and bytes above 0xF4 start nothing.
            continuationLeft_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
            codePoint_ = byte & (byte >= 0xF0 ? 0x07u : byte >= 0xE0 ? 0x0Fu : 0x1Fu);
            state_ = State::kMultiByte;
        }
    }
    // Other control bytes are no keys.
}

// In Shift_JIS the trail byte is taken without a range check and the pair always ends here; an
// unmapped pair yields code 0, which keyForCharacter rejects.
void KeyDecoder::multiByte(unsigned char byte, std::vector<Key>& keys) {
    if (shiftJis_) {
        state_ = State::kGround;
        Key key;
        if (keyForCharacter(codePointOfShiftJis(static_cast<unsigned>(lead_) << 8 | byte), key)) {
            keys.push_back(key);
        }
        return;
    }
    if ((byte & 0xC0) != 0x80) {
        // Broken off: the byte starts afresh.
        state_ = State::kGround;
        ground(byte, keys);
        return;
    }
    // Each continuation adds six bits: EF BC A1 builds 0xF, then 0x3FC, then 0xFF21, which becomes
    // 'A'.
    codePoint_ = codePoint_ << 6 | (byte & 0x3Fu);
    if (--continuationLeft_ == 0) {
        state_ = State::kGround;
        Key key;
        if (keyForCharacter(codePoint_, key)) {
            keys.push_back(key);
        }
    }
}

// ESC [ 5 ~ reads first as 5 and gives PageUp; ESC [ 1 ; 5 A reads first as 1, ignores the
// modifier after the semicolon and gives Up.
void KeyDecoder::endControlSequence(unsigned char final, std::vector<Key>& keys) {
    if (parametersOverflowed_) {
        return;
    }
    // Only the first parameter names the key; a modifier may follow it.
    int first = 0;
    bool plain = true;
    for (std::size_t i = 0; i < parameterCount_ && parameters_[i] != ';'; ++i) {
        const char p = parameters_[i];
        if (p < '0' || p > '9') {
            plain = false;  // private sequences ("<", "?", ">"): reports, not keys
            break;
        }
        first = first * 10 + (p - '0');
        // A number this large names no key, and stopping here keeps first from overflowing on a
        // long run of digits.
        if (first > 9999) {
            return;
        }
    }
    if (!plain) {
        return;
    }
    switch (final) {
        case 'A': keys.push_back({KeyCode::kUp}); return;
        case 'B': keys.push_back({KeyCode::kDown}); return;
        case 'C': keys.push_back({KeyCode::kRight}); return;
        case 'D': keys.push_back({KeyCode::kLeft}); return;
        case 'H': keys.push_back({KeyCode::kHome}); return;
        case 'F': keys.push_back({KeyCode::kEnd}); return;
        case '~':
            switch (first) {
                case 1: case 7: keys.push_back({KeyCode::kHome}); return;
                case 4: case 8: keys.push_back({KeyCode::kEnd}); return;
                case 3: keys.push_back({KeyCode::kDelete}); return;
                case 5: keys.push_back({KeyCode::kPageUp}); return;
                case 6: keys.push_back({KeyCode::kPageDown}); return;
                default: return;
            }
        default:
            return;
    }
}

// ESC O is the application-cursor form, where the final byte alone names the key; M is the
// keypad's Enter.
void KeyDecoder::endSingleShift(unsigned char final, std::vector<Key>& keys) {
    switch (final) {
        case 'A': keys.push_back({KeyCode::kUp}); return;
        case 'B': keys.push_back({KeyCode::kDown}); return;
        case 'C': keys.push_back({KeyCode::kRight}); return;
        case 'D': keys.push_back({KeyCode::kLeft}); return;
        case 'H': keys.push_back({KeyCode::kHome}); return;
        case 'F': keys.push_back({KeyCode::kEnd}); return;
        case 'M': keys.push_back({KeyCode::kEnter}); return;
        default: return;
    }
}

// A half-read control sequence or multi-byte character is discarded here, so its bytes never turn
// into keys later.
void KeyDecoder::flush(std::vector<Key>& keys) {
    if (state_ == State::kEscape) {
        keys.push_back({KeyCode::kEscape});
    }
    state_ = State::kGround;
}

}  // namespace skirmcast::live
