/*
 * Turns a pattern text into one formation bitmask per battle, then writes the pattern back, or
 * writes the text with a caret under the byte where the parse failed.
 */
#include "model/encounter_pattern.hpp"

#include "text/messages.hpp"

namespace skirmcast {

namespace {

// Only ASCII folds: a byte of 0x80 and above is never a letter.
char upper(char byte) {
    return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : byte;
}

}  // namespace

std::optional<EncounterPattern> parsePattern(std::string_view text, PatternSlot* slots, PatternError& error) {
    std::int32_t slot = 0;
    bool inGroup = false;
    std::int32_t index = 0;
    for (char raw : text) {
        char c = upper(raw);
        if (c >= 'A' && c <= 'D') {
            // ORs into the slot, so the slots must start zeroed; for example "A[BC]." gives 1, 6,
            // kAnyFormation, with size 3.
            slots[slot] |= PatternSlot{1} << (c - 'A');
            if (!inGroup) {
                ++slot;
            }
        } else if (c == '.' && !inGroup) {
            slots[slot] = kAnyFormation;
            ++slot;
        } else if (c == '[' && !inGroup) {
            inGroup = true;
        } else if (c == ']' && inGroup) {
            inGroup = false;
            ++slot;
        } else {
            // The index counts bytes, so it also serves as the caret's column.
            error.index = index;
            return std::nullopt;
        }
        ++index;
    }
    // An unclosed group puts the caret just past the end of the text.
    if (inGroup) {
        error.index = index;
        return std::nullopt;
    }
    return EncounterPattern{slots, slot};
}

void writePatternDiagnostic(Writer& err, std::string_view invocationName, std::string_view text,
                            PatternError error) {
    err.putUserBytes(invocationName);
    err.put(text::kInvalidPatternSuffix);
    // As given, whatever the program's own texts are converted to: all bytes
    // before the offending one are ASCII, so the caret's column holds.
    err.putUserBytes(text);
    err.put('\n');
    err.putSpaces(static_cast<std::size_t>(error.index));
    err.put("^\n");
}

void writeSlotLetters(Writer& out, PatternSlot slot) {
    // Bits 0 to 3 stand for A to D, so the letters come out in that order, whatever order they
    // were typed in.
    for (std::int32_t f = 0; f < 4; ++f) {
        if ((slot >> f) & 1) {
            out.put(static_cast<char>('A' + f));
        }
    }
}

void writePatternEcho(Writer& out, const EncounterPattern& pattern) {
    out.put(text::kEchoHeading);
    // Slots are separated by commas, and a group shows as its letters run together.
    for (std::int32_t j = 0; j < pattern.size; ++j) {
        if (j != 0) {
            out.put(", ");
        }
        writeSlotLetters(out, pattern.slots[j]);
    }
    out.put("\n\n");
}

}  // namespace skirmcast
