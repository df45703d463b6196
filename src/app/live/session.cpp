/*
 * Keeps the record and the current view, and turns each key into an Outcome for the caller. press
 * clears the notice, then routes the key by view to pressMain, pressConfirm or pressReport. Record
 * edits go through applyEdit and then change, the only place the record is replaced. change also
 * drops the offered fixes and clears battleEntered. Digit keys apply fixes that offerFixes stored,
 * but only while the record still matches, up to the fix's last battle, the one they were offered
 * for.
 */
#include "app/live/session.hpp"

#include "model/encounter_pattern.hpp"

namespace skirmcast::live {

namespace {

// Only ASCII a to z are raised; any other byte, including UTF-8 bytes, comes back unchanged.
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The record keys, the same on the page: A to D in either case, ".", "[",
// "]", and "/" for a wipe-out.
bool recordEditFor(char c, RecordEdit& edit) {
    switch (upper(c)) {
        case 'A': edit = RecordEdit::kFormationA; return true;
        case 'B': edit = RecordEdit::kFormationB; return true;
        case 'C': edit = RecordEdit::kFormationC; return true;
        case 'D': edit = RecordEdit::kFormationD; return true;
        case '.': edit = RecordEdit::kAny; return true;
        case '[': edit = RecordEdit::kOpenGroup; return true;
        case ']': edit = RecordEdit::kCloseGroup; return true;
        case '/': edit = RecordEdit::kWipeOut; return true;
        default: return false;
    }
}

}  // namespace

Session::Session(std::string record, RecordStore* store)
    : record_(std::move(record)), store_(store), keeping_(store != nullptr ? Keeping::kSaved : Keeping::kNotKept) {}

Session::Outcome Session::press(const Key& key) {
    // Cleared on every key, so a notice shows for exactly the frame after the key that raised it.
    notice_ = Notice::kNone;
    if (key.code == KeyCode::kInterrupt) {
        return {.quit = true};
    }
    switch (view_) {
        case View::kMain: return pressMain(key);
        case View::kConfirmClear: return pressConfirm(key);
        case View::kReport: return pressReport(key);
    }
    return {};
}

Session::Outcome Session::pressMain(const Key& key) {
    if (key.code == KeyCode::kBackspace) {
        return edit(RecordEdit::kUndo);
    }
    if (key.code != KeyCode::kCharacter) {
        return {};
    }
    RecordEdit recordEdit{};
    if (recordEditFor(key.character, recordEdit)) {
        return edit(recordEdit);
    }
    // Record keys were taken above, so A to D never reach here; R, X and Q work in either case.
    switch (upper(key.character)) {
        case 'R':
            view_ = View::kReport;
            return {.openReport = true};
        case 'X':
            // On an empty record X does nothing, since there is nothing to confirm clearing.
            if (!record_.empty()) {
                view_ = View::kConfirmClear;
            }
            return {};
        case 'Q':
            return {.quit = true};
        default:
            break;
    }
    // Keys '1' to '9' become fix indexes 0 to 8; '0' is ignored.
    if (key.character >= '1' && key.character <= '9') {
        return applyFix(key.character - '1');
    }
    return {};
}

Session::Outcome Session::pressConfirm(const Key& key) {
    // Any key leaves the confirmation, whether or not it clears.
    view_ = View::kMain;
    // Only a plain yes clears: Enter, Escape and every other key keep the record.
    if (key.code == KeyCode::kCharacter && upper(key.character) == 'Y') {
        return change("");
    }
    return {};
}

Session::Outcome Session::pressReport(const Key& key) {
    switch (key.code) {
        case KeyCode::kUp: return {.scroll = Scroll::kLineUp};
        case KeyCode::kDown:
        case KeyCode::kEnter: return {.scroll = Scroll::kLineDown};
        case KeyCode::kPageUp: return {.scroll = Scroll::kPageUp};
        case KeyCode::kPageDown: return {.scroll = Scroll::kPageDown};
        case KeyCode::kHome: return {.scroll = Scroll::kTop};
        case KeyCode::kEnd: return {.scroll = Scroll::kBottom};
        case KeyCode::kEscape:
        case KeyCode::kBackspace:
            view_ = View::kMain;
            return {};
        case KeyCode::kCharacter:
            break;
        default:
            return {};
    }
    // Letters here are case-sensitive: 'g' goes to the top and 'G' to the bottom.
    switch (key.character) {
        case 'k': return {.scroll = Scroll::kLineUp};
        case 'j': return {.scroll = Scroll::kLineDown};
        case ' ': return {.scroll = Scroll::kPageDown};
        case 'g': return {.scroll = Scroll::kTop};
        case 'G': return {.scroll = Scroll::kBottom};
        case 'q':
        case 'Q':
        case 'r':
        case 'R':
            view_ = View::kMain;
            return {};
        default:
            return {};
    }
}

Session::Outcome Session::edit(RecordEdit recordEdit) {
    std::string next = applyEdit(record_, recordEdit);
    // The edit was refused. The first matching case picks the notice, so "]" right after "["
    // reports an empty group rather than a full record. Undo never reports a full record.
    if (next == record_) {
        if (recordEdit == RecordEdit::kCloseGroup && !record_.empty() && record_.back() == '[') {
            notice_ = Notice::kEmptyGroup;
        } else if (recordEdit == RecordEdit::kWipeOut && isGroupOpen(record_)) {
            notice_ = Notice::kWipeOutInGroup;
        } else if (recordEdit != RecordEdit::kUndo && record_.size() >= static_cast<std::size_t>(kMaxPatternLength)) {
            notice_ = Notice::kRecordFull;
        }
        return {};
    }
    // Worked out before change, because change resets battleEntered_; it is set only after.
    const bool battle = recordEdit != RecordEdit::kUndo && recordEdit != RecordEdit::kWipeOut &&
                        recordEdit != RecordEdit::kOpenGroup && !isGroupOpen(next);
    Outcome outcome = change(std::move(next));
    battleEntered_ = battle;
    return outcome;
}

Session::Outcome Session::change(std::string record) {
    // An equal record is no change: the fixes stay offered and no save is asked for.
    if (record == record_) {
        return {};
    }
    record_ = std::move(record);
    // The corrections belonged to the answer of the record before.
    fixCount_ = 0;
    battleEntered_ = false;
    return {.recordChanged = true};
}

Session::Outcome Session::applyFix(std::int32_t index) {
    // fixCount_ is zero after any change, so digits do nothing until offerFixes runs again.
    if (index >= fixCount_) {
        return {};
    }
    const Fix& fix = fixes_[static_cast<std::size_t>(index)];
    // battles[battleCount - 1] is read as the last battle, so a stored fix needs battleCount 1 or
    // 2.
    const std::int32_t last = fix.battles[static_cast<std::size_t>(fix.battleCount - 1)];
    // Made for the record it was offered with: should the record have
    // changed at or before its battles since, it no longer means the same.
    if (throughBattle(record_, last) != throughBattle(answered_, last)) {
        return {};
    }
    std::string fixed = record_;
    // Battles are written in order, each on the copy the previous one produced.
    for (std::int32_t b = 0; b < fix.battleCount; ++b) {
        fixed = withBattle(fixed, fix.battles[static_cast<std::size_t>(b)], fix.letters[static_cast<std::size_t>(b)]);
    }
    return change(std::move(fixed));
}

void Session::save() {
    if (store_ != nullptr) {
        // Without a store, keeping_ stays kNotKept from the constructor.
        keeping_ = store_->save(record_) ? Keeping::kSaved : Keeping::kFailed;
    }
}

void Session::offerFixes(const Fix* fixes, std::int32_t count, std::string_view answered) {
    // Extra fixes past nine are dropped: with 12 offered, only the first 9 are kept, for keys 1 to
    // 9.
    fixCount_ = count < kMaxFixes ? count : kMaxFixes;
    for (std::int32_t i = 0; i < fixCount_; ++i) {
        fixes_[static_cast<std::size_t>(i)] = fixes[i];
    }
    // Copied so that applyFix can later compare the live record against the record these fixes
    // were made for.
    answered_ = answered;
}

}  // namespace skirmcast::live
