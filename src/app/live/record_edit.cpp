/*
 * Edits a run record held as text, in which each battle is one formation letter A to D, '.', or a
 * bracketed group of letters, and wipe-out marks may stand between battles. applyEdit() appends
 * one mark while keeping groups unnested, and undo removes whatever lastBattle() returns.
 * battleSpan() numbers battles from 1, skipping wipe-out marks, and withBattle() and
 * throughBattle() use it to replace or cut at one battle. isWellFormedRecord() checks the grammar
 * the edits keep.
 */
#include "app/live/record_edit.hpp"

#include "model/encounter_pattern.hpp"
#include "model/run_record.hpp"

namespace skirmcast::live {

namespace {

// Takes a copy, so a rejected character leaves the record returned unchanged rather than
// signalling an error.
std::string appended(std::string_view record, char c) {
    std::string text(record);
    // The program reads no more than this; a longer record would show
    // battles it never answered.
    if (text.size() < static_cast<std::size_t>(kMaxPatternLength)) {
        text.push_back(c);
    }
    return text;
}

// The edit's distance from kFormationA picks the letter, so an edit one past kFormationA gives
// 'B'.
char letterOf(RecordEdit edit) {
    return static_cast<char>('A' + static_cast<int>(edit) - static_cast<int>(RecordEdit::kFormationA));
}

}  // namespace

// Open when the last '[' comes after the last ']', for example "[A][B" is open and "[A]" is not.
bool isGroupOpen(std::string_view record) {
    const std::size_t open = record.rfind('[');
    const std::size_t close = record.rfind(']');
    return open != std::string_view::npos && (close == std::string_view::npos || open > close);
}

std::string applyEdit(std::string_view record, RecordEdit edit) {
    switch (edit) {
        case RecordEdit::kFormationA:
        case RecordEdit::kFormationB:
        case RecordEdit::kFormationC:
        case RecordEdit::kFormationD:
            return appended(record, letterOf(edit));
        case RecordEdit::kAny:
            // A whole battle: it cannot stand inside a group.
            return isGroupOpen(record) ? std::string(record) : appended(record, '.');
        case RecordEdit::kOpenGroup:
            return isGroupOpen(record) ? std::string(record) : appended(record, '[');
        case RecordEdit::kCloseGroup:
            // An empty group fits no battle at all: it would only make a
            // slip for the player to fix.
            return isGroupOpen(record) && record.back() != '[' ? appended(record, ']') : std::string(record);
        case RecordEdit::kWipeOut:
            return isGroupOpen(record) ? std::string(record) : appended(record, kWipeOutMark);
        case RecordEdit::kUndo:
            // Removes a closed group whole, otherwise the last character alone, whether a letter,
            // a wipe-out mark or an open '['; an empty record stays empty.
            return std::string(record.substr(0, record.size() - lastBattle(record).size()));
    }
    return std::string(record);
}

std::string_view lastBattle(std::string_view record) {
    if (!record.empty() && record.back() == ']') {
        const std::size_t open = record.rfind('[');
        if (open != std::string_view::npos) {
            return record.substr(open);
        }
    }
    return record.empty() ? record : record.substr(record.size() - 1);
}

// For "A[BC]D", battle 2 is the span 1 to 5; a group with no ']' ends the search with no span.
std::optional<BattleSpan> battleSpan(std::string_view record, std::int32_t battle) {
    if (battle < 1) {
        return std::nullopt;
    }
    std::int32_t number = 0;
    for (std::size_t at = 0; at < record.size();) {
        if (record[at] == kWipeOutMark) {
            ++at;
            continue;
        }
        BattleSpan span{at, at + 1};
        if (record[at] == '[') {
            const std::size_t close = record.find(']', at);
            if (close == std::string_view::npos) {
                return std::nullopt;
            }
            span.end = close + 1;
        }
        if (++number == battle) {
            return span;
        }
        at = span.end;
    }
    return std::nullopt;
}

// A group counts when it closes, so "A[BC" counts 1 and letters inside it are not battles of their
// own.
std::int32_t battleCount(std::string_view record) {
    std::int32_t count = 0;
    bool open = false;
    for (const char c : record) {
        if (c == '[') {
            open = true;
        } else if (c == ']') {
            open = false;
            ++count;
        } else if (!open && c != kWipeOutMark) {
            ++count;
        }
    }
    return count;
}

// The whole group becomes one letter: "A[BC]D" with battle 2 set to 'C' gives "ACD".
std::string withBattle(std::string_view record, std::int32_t battle, char formation) {
    const auto span = battleSpan(record, battle);
    if (!span) {
        return std::string(record);
    }
    std::string text(record.substr(0, span->begin));
    text.push_back(formation);
    text.append(record.substr(span->end));
    return text;
}

std::optional<std::string_view> throughBattle(std::string_view record, std::int32_t battle) {
    const auto span = battleSpan(record, battle);
    if (!span) {
        return std::nullopt;
    }
    return record.substr(0, span->end);
}

// Groups cannot nest and '.' or a wipe-out mark cannot stand inside one; an empty group or a group
// still open at the end passes.
bool isWellFormedRecord(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(kMaxPatternLength)) {
        return false;
    }
    bool open = false;
    for (const char c : text) {
        if (c >= 'A' && c <= 'D') {
            continue;
        }
        if ((c == '.' || c == kWipeOutMark) && !open) {
            continue;
        }
        if (c == '[' && !open) {
            open = true;
        } else if (c == ']' && open) {
            open = false;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace skirmcast::live
