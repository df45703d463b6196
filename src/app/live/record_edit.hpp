// The record of a run, kept as text in the pattern language and edited a
// battle at a time: a letter A to D, "." for any, or a group "[BC]", with
// the wipe-out mark "/" between the parts of a run (every part begins at
// the same initial position again). These are the browser page's rules to
// the letter, so that one record means the same in both; every edit of the
// companion goes through here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace skirmcast::live {

// What a key can do to the record.
enum class RecordEdit : std::uint8_t {
    kFormationA,
    kFormationB,
    kFormationC,
    kFormationD,
    kAny,         // "."
    kOpenGroup,   // "["
    kCloseGroup,  // "]"
    kWipeOut,     // "/": the party was wiped out, the sequence is back at the initial position
    kUndo,        // takes back the last battle or wipe-out (or the last letter of an open group)
};

// A group is open when its "[" has no "]" after it yet.
bool isGroupOpen(std::string_view record);

// The record after the edit. An edit that means nothing where the record
// stands (a ".", "[" or "/" inside a group, "]" with none open or on a
// group with no letter yet, undo of nothing) leaves it as it is; so does
// one that would make it longer than the program reads (kMaxPatternLength
// bytes).
std::string applyEdit(std::string_view record, RecordEdit edit);

// The text of the last battle: a closed group whole, otherwise the last
// character (a letter of a group still open counts on its own, and so does
// a wipe-out mark).
std::string_view lastBattle(std::string_view record);

// Where battle number `battle` (1-based among the battles of all parts, as
// the answer numbers them) stands: [begin, end) of its text, a group with
// its brackets. Wipe-out marks are no battles, nor is a group still open at
// the end.
struct BattleSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
};
std::optional<BattleSpan> battleSpan(std::string_view record, std::int32_t battle);

// The battles of the record, in all parts (a group still open is none yet).
std::int32_t battleCount(std::string_view record);

// The record with battle `battle` written as the single letter or "." given;
// the record itself when it has no such battle.
std::string withBattle(std::string_view record, std::int32_t battle, char formation);

// The record up to and including battle `battle`, or nothing if it has no
// such battle: what a fix offered for that battle must find unchanged to
// still mean the same battle.
std::optional<std::string_view> throughBattle(std::string_view record, std::int32_t battle);

// Whether text is a record these edits can make (or could once: an empty
// group "[]" still reads): A to D (upper case), ".", groups of letters,
// wipe-out marks outside groups, at most one group left open at the end,
// at most kMaxPatternLength bytes.
bool isWellFormedRecord(std::string_view text);

}  // namespace skirmcast::live
