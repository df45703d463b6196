// A run's record: every battle since the run began, in parts separated by
// wipe-outs. A wipe-out takes the sequence back to the initial position,
// where the record began, so every part begins there again.
//
// Text form: the encounter pattern language, with the wipe-out mark "/"
// between parts ("aab/aa" is three battles, a wipe-out, then two battles
// replayed from the initial position). Parts may be empty: a wipe-out before
// any battle, two in a row, or one at the very end, after which the sequence
// stands at the initial position. Only front ends that follow a whole run
// read this form; for the one-shot program "/" stays a malformed character.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "model/encounter_pattern.hpp"

namespace skirmcast {

inline constexpr char kWipeOutMark = '/';

// The longest record text, in bytes: a record holds no more battles than a
// pattern does.
inline constexpr std::int32_t kMaxRecordLength = kMaxPatternLength;

// The index of a part's first battle among all battles. A record with a
// wipe-out has at most kMaxRecordLength - 1 battles, so every start after
// the first (which is 0) fits 16 bits.
using PartStart = std::uint16_t;

struct RunRecord {
    const PatternSlot* slots = nullptr;     // every battle, part after part
    std::int32_t battles = 0;               // in all parts
    const PartStart* partStarts = nullptr;  // one per part, ascending; the first is 0
    std::int32_t parts = 0;                 // wipe-outs + 1

    // The battles since the last wipe-out: how far the current position
    // lies past the initial one.
    std::int32_t sinceWipe() const { return battles - partStarts[parts - 1]; }

    // Part p (0 for the battles before the first wipe-out) as a pattern of
    // its own.
    EncounterPattern part(std::int32_t p) const {
        const std::int32_t begin = partStarts[p];
        const std::int32_t end = p + 1 < parts ? partStarts[p + 1] : battles;
        return {slots + begin, end - begin};
    }
};

// A pattern as a record of one part.
RunRecord singlePart(const EncounterPattern& pattern);

// Parses a record text of at most kMaxRecordLength bytes into slots (at
// least text.size() entries, holding zeros) and partStarts (at least one
// entry more than the text has wipe-out marks). Returns the record, or
// nothing and sets error to the byte at which reading stopped, as the
// pattern parser names it: a wipe-out mark inside a group is an error at the
// mark, and a group still open at the end an error at the text's length. A
// longer text stops at its byte kMaxRecordLength.
std::optional<RunRecord> parseRunRecord(std::string_view text, PatternSlot* slots, PartStart* partStarts,
                                        PatternError& error);

}  // namespace skirmcast
