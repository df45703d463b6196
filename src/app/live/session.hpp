// The companion's state between keys: the record, which view is on screen,
// and what the last key asked for. It knows no terminal and no sequence:
// keys go in, and out come the record's edits (each kept in the store
// when the caller says so) and what the caller has to do next. The same
// keys on the same record always give the same record, whatever the
// terminal; a fuzz target can feed it anything.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/live/keys.hpp"
#include "app/live/record_edit.hpp"
#include "app/live/record_store.hpp"

namespace skirmcast::live {

enum class View : std::uint8_t {
    kMain,          // the glance, the record and the keys
    kConfirmClear,  // "clear the whole record?" waits for its answer
    kReport,        // the program's whole report, scrolled
};

// A move in the report view.
enum class Scroll : std::uint8_t { kNone, kLineUp, kLineDown, kPageUp, kPageDown, kTop, kBottom };

// A note that stays for one frame, about the key just pressed.
enum class Notice : std::uint8_t {
    kNone,
    kRecordFull,      // the record is as long as the program reads
    kEmptyGroup,      // "]" on a group with no letter yet
    kWipeOutInGroup,  // "/" while a group is being entered
};

// The one-key corrections the answer on screen offers (its likeliest
// slips): write these formations into these battles of the record it was
// made for.
struct Fix {
    std::int32_t battleCount = 0;  // 1 or 2
    std::array<std::int32_t, 2> battles{};
    std::array<char, 2> letters{};
};
inline constexpr std::int32_t kMaxFixes = 9;  // keys 1 to 9

// How the record is kept, for the line that says so.
enum class Keeping : std::uint8_t {
    kSaved,       // the store holds the record on screen
    kFailed,      // the last save failed; the next change tries again
    kNotKept,     // there is no store (no data folder, or its file was refused)
};

class Session {
public:
    // store: where the record goes after every change, or null when it is
    // not kept at all.
    Session(std::string record, RecordStore* store);

    struct Outcome {
        bool recordChanged = false;  // answer the new record, then save()
        bool openReport = false;     // make the report of the record as it stands
        Scroll scroll = Scroll::kNone;
        bool quit = false;
    };
    Outcome press(const Key& key);

    // Keeps the record in the store, if there is one. The caller does this
    // after every change, before the frame that shows it goes out.
    void save();

    // The corrections the answer now on screen offers, for the record it
    // answered (the record as it stands); none until the next offer.
    void offerFixes(const Fix* fixes, std::int32_t count, std::string_view answered);

    const std::string& record() const { return record_; }
    View view() const { return view_; }
    Notice notice() const { return notice_; }
    Keeping keeping() const { return keeping_; }
    std::int32_t fixCount() const { return fixCount_; }
    // Whether the last change of the record was a battle entered at its
    // end (a letter, ".", or a group closed): only then is the check of
    // that battle against the forecast news to the player.
    bool battleEntered() const { return battleEntered_; }

private:
    Outcome pressMain(const Key& key);
    Outcome pressConfirm(const Key& key);
    Outcome pressReport(const Key& key);
    Outcome edit(RecordEdit edit);
    Outcome change(std::string record);
    Outcome applyFix(std::int32_t index);

    std::string record_;
    RecordStore* store_;
    View view_ = View::kMain;
    Notice notice_ = Notice::kNone;
    Keeping keeping_;
    std::array<Fix, kMaxFixes> fixes_{};
    std::int32_t fixCount_ = 0;
    std::string answered_;  // the record the fixes were offered for
    bool battleEntered_ = false;
};

}  // namespace skirmcast::live
