// The program's whole report for the record, scrolled in the companion's
// own view. The report is made by the one-shot program's stages, in
// process, exactly as a run with the same options and record would write
// it; memory stays bounded however long it is (a full listing runs to tens
// of MiB): only a window of lines around the view is kept, and the report
// is made again when the view leaves it.
//
// The program reads no wipe-out: for a record with one, the report is of
// the battles since the last wipe-out (what the answer names), under a
// note that says so, and right after a wipe-out there is only the note.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/live/screen_text.hpp"
#include "app/live/session.hpp"
#include "app/settings.hpp"
#include "predict/answer.hpp"

namespace skirmcast::live {

class ReportView {
public:
    ReportView(const PredictionOptions& options, TextForm form) : options_(options), form_(form) {}

    // Makes the report of the record as it stands and shows its top:
    // of the bytes the answer's shape names for it, or of the whole record
    // when there is no answer (shape null).
    void open(std::string_view record, const RecordShape* shape);

    // Moves by rows of a view `rows` high and `columns` wide.
    void scroll(Scroll scroll, std::int32_t rows, std::int32_t columns);

    // The rows on screen, at most `rows` of them.
    std::vector<Line> visibleRows(std::int32_t rows, std::int32_t columns);

    std::int64_t lineCount() const { return lineCount_; }
    std::int64_t topLine() const { return top_; }
    // The last line at least partly on screen the last time rows were shown.
    std::int64_t lastShownLine() const { return lastShown_; }

    // The argument vector that makes the report of a record the program
    // reads.
    std::vector<std::string> arguments(std::string_view record) const;

    // Lines kept at most, around the view.
    static constexpr std::int64_t kWindowLines = 2048;

private:
    // The line, from the notes or the window; makes the report again
    // around it if the window does not hold it.
    const std::string& line(std::int64_t index);
    void make(std::int64_t firstKept);
    std::int32_t rowsOf(std::int64_t index, std::int32_t columns);
    bool stepDown(std::int32_t columns);
    bool stepUp(std::int32_t columns);
    // Rows from the top of the view to the end of the report, counted up
    // to `limit`.
    std::int32_t rowsToEnd(std::int32_t columns, std::int32_t limit);
    void toBottom(std::int32_t rows, std::int32_t columns);

    PredictionOptions options_;
    TextForm form_;
    std::string record_;
    bool reported_ = false;            // whether there is a report under the notes
    std::vector<std::string> notes_;   // lines above the report, in the view's text form
    std::int64_t lineCount_ = 0;       // the notes' and the report's
    std::int64_t first_ = 0;  // the window's first line
    std::vector<std::string> lines_;
    std::int64_t top_ = 0;      // the line at the top of the view
    std::int32_t topRow_ = 0;   // and its first row shown
    std::int64_t lastShown_ = 0;
};

}  // namespace skirmcast::live
