/*
 * Produces the program's report for a record by running the whole program in process with the
 * record as its pattern, and lets the view scroll through it by wrapped rows. open sets the text
 * and the notes and makes the first window; make reruns the program with a WindowSink that counts
 * every line but keeps only kWindowLines of them from a given line on. line serves the notes
 * first, then report lines, and reruns the program around any line outside the window, so a
 * reference it returns lasts only until the next rerun. The scroll position is a line plus a row
 * within its wrapping, clamped again whenever the width may have changed.
 */
#include "app/live/report_view.hpp"

#include <algorithm>

#include "app/input.hpp"
#include "app/run.hpp"
#include "text/messages.hpp"

namespace skirmcast::live {

namespace {

// Counts the report's lines and keeps those of a window.
class WindowSink final : public ByteSink {
public:
    // first and count are in report lines, the notes not counted; kept receives lines first to
    // first + count - 1.
    WindowSink(std::int64_t first, std::int64_t count, std::vector<std::string>& kept)
        : first_(first), end_(first + count), kept_(kept) {}

    // Bytes come in chunks of any size, and a line cut between two writes is joined into one kept
    // string because open_ stays true across calls. With first 1 and count 1, writes "a\nb" then
    // "c\nd" keep just "bc", and lines() is then 3.
    bool write(const char* data, std::size_t size) override {
        std::string_view bytes(data, size);
        while (!bytes.empty()) {
            const std::size_t feed = bytes.find('\n');
            const std::string_view piece = bytes.substr(0, feed);
            if (keeping()) {
                if (!open_) {
                    kept_.emplace_back();
                }
                kept_.back().append(piece);
            }
            open_ = true;
            if (feed == std::string_view::npos) {
                break;
            }
            ++lines_;
            open_ = false;
            bytes.remove_prefix(feed + 1);
        }
        // Always true, so the program never sees a failed write, whatever lines are dropped.
        return true;
    }

    // Lines in all, a last one without its line feed included.
    std::int64_t lines() const { return lines_ + (open_ ? 1 : 0); }

private:
    // lines_ is the number, from 0, of the line being written now.
    bool keeping() const { return lines_ >= first_ && lines_ < end_; }

    std::int64_t first_;
    std::int64_t end_;
    std::vector<std::string>& kept_;
    std::int64_t lines_ = 0;  // lines ended so far
    bool open_ = false;       // a line has begun and not ended
};

}  // namespace

std::vector<std::string> ReportView::arguments(std::string_view record) const {
    // A fresh vector for every report, built from the options as they stand; "skirmcast" fills the
    // program-name slot.
    std::vector<std::string> args{"skirmcast", "-m" + std::to_string(options_.listLimit),
                                  "-b" + std::to_string(options_.forecastBattles)};
    if (options_.showPairForecast) {
        args.push_back("-a" + std::to_string(options_.pairMinimum));
    }
    // The record as the pattern argument (it reads up to 65536 bytes, where
    // a line of input would stop at 65535); an empty one reads the empty
    // input instead, which is the same empty pattern.
    args.emplace_back(record);
    return args;
}

namespace {

std::string_view bytesOf(const text::Message& message, TextForm form) {
    // For any other form the message's own string_view conversion gives the bytes.
    return form == TextForm::kUtf8 ? message.utf8 : static_cast<const std::string_view&>(message);
}

}  // namespace

void ReportView::open(std::string_view record, const RecordShape* shape) {
    // open starts from nothing: old notes, window and scroll position all go, since the record may
    // have changed under them.
    notes_.clear();
    record_ = record;
    reported_ = true;
    if (shape != nullptr) {
        // The answer's shape names which bytes the report is of; for a record with a wipe-out that
        // is the part since the last one.
        record_ = record.substr(static_cast<std::size_t>(shape->reportBegin),
                                static_cast<std::size_t>(shape->reportEnd - shape->reportBegin));
        // Right after a wipe-out there is nothing to report: only the note shows, and make is
        // never run.
        if (shape->reportSinceWipe && shape->sinceWipe == 0) {
            notes_.emplace_back(bytesOf(text::kLiveReportNoneSinceWipe, form_));
            reported_ = false;
        } else if (shape->reportSinceWipe) {
            std::string note(bytesOf(text::kLiveReportSinceWipePrefix, form_));
            note += std::to_string(shape->sinceWipe);
            note += bytesOf(text::kLiveReportSinceWipeSuffix, form_);
            notes_.push_back(std::move(note));
            // An empty line between the note and the report.
            notes_.emplace_back();
        }
    }
    top_ = 0;
    topRow_ = 0;
    lastShown_ = 0;
    lines_.clear();
    first_ = 0;
    // The notes alone, until make adds the report's lines.
    lineCount_ = static_cast<std::int64_t>(notes_.size());
    if (reported_) {
        make(0);
    }
}

void ReportView::make(std::int64_t firstKept) {
    // The program runs from its beginning every time; only the window's lines are kept, while the
    // sink still counts them all, so lineCount_ covers the whole report.
    lines_.clear();
    first_ = firstKept;
    const std::vector<std::string> args = arguments(record_);
    std::vector<const char*> argv;
    for (const std::string& a : args) {
        argv.push_back(a.c_str());
    }
    // argv ends in a null pointer as a C main expects, and its pointers point into args, which
    // outlives the run.
    argv.push_back(nullptr);
    WindowSink sink(firstKept, kWindowLines, lines_);
    // The program gets an empty standard input here; the record reaches it as an argument.
    MemorySource input("");
    // Both streams into one view: a record whose group is still open gets
    // the program's own diagnostic, as a run would.
    RunEnvironment environment{input, sink, sink};
    environment.outputForm = form_;
    environment.errorForm = form_;
    runProgram(static_cast<int>(args.size()), argv.data(), environment);
    lineCount_ = static_cast<std::int64_t>(notes_.size()) + sink.lines();
}

const std::string& ReportView::line(std::int64_t index) {
    const auto notes = static_cast<std::int64_t>(notes_.size());
    // Notes take the first numbers, ahead of every report line.
    if (index < notes) {
        return notes_[static_cast<std::size_t>(index)];
    }
    index -= notes;
    if (index < first_ || index >= first_ + static_cast<std::int64_t>(lines_.size())) {
        // Half a window on either side, so that scrolling either way stays
        // inside for a while.
        make(std::max<std::int64_t>(0, index - kWindowLines / 2));
    }
    // The reference points into lines_, so a later call that remakes the window leaves it
    // dangling.
    return lines_[static_cast<std::size_t>(index - first_)];
}

std::int32_t ReportView::rowsOf(std::int64_t index, std::int32_t columns) {
    // The number of screen rows the line wraps into at this width, in the view's text form.
    return static_cast<std::int32_t>(rowStarts(line(index), form_, columns).size());
}

bool ReportView::stepDown(std::int32_t columns) {
    // Down a row within the line first, then onto the next line's first row; false at the last row
    // of the last line, with nothing moved.
    if (topRow_ + 1 < rowsOf(top_, columns)) {
        ++topRow_;
        return true;
    }
    if (top_ + 1 < lineCount_) {
        ++top_;
        topRow_ = 0;
        return true;
    }
    return false;
}

bool ReportView::stepUp(std::int32_t columns) {
    if (topRow_ > 0) {
        --topRow_;
        return true;
    }
    if (top_ > 0) {
        --top_;
        // Moving up into a line lands on its last row, so the scroll passes through every wrapped
        // row.
        topRow_ = rowsOf(top_, columns) - 1;
        return true;
    }
    return false;
}

std::int32_t ReportView::rowsToEnd(std::int32_t columns, std::int32_t limit) {
    std::int32_t rows = 0;
    // Counting stops once limit is reached, so the total may overshoot by the rest of one line,
    // which is enough for a comparison with limit; the top line counts only its rows from topRow_
    // on.
    for (std::int64_t i = top_; i < lineCount_ && rows < limit; ++i) {
        rows += rowsOf(i, columns) - (i == top_ ? topRow_ : 0);
    }
    return rows;
}

void ReportView::toBottom(std::int32_t rows, std::int32_t columns) {
    if (lineCount_ == 0) {
        return;
    }
    // From the last row back up, as far as the view is high.
    top_ = lineCount_ - 1;
    // The view starts on the report's very last row and climbs rows - 1 times, so that row ends at
    // the bottom; a report shorter than the view stops at its first row instead.
    topRow_ = rowsOf(top_, columns) - 1;
    for (std::int32_t shown = 1; shown < rows && stepUp(columns); ++shown) {
    }
}

void ReportView::scroll(Scroll scroll, std::int32_t rows, std::int32_t columns) {
    if (lineCount_ == 0 || rows <= 0 || columns <= 0) {
        return;
    }
    // A change of width rewraps the top line, so topRow_ is clamped to that line's last row to
    // stay a row of it.
    topRow_ = std::min(topRow_, rowsOf(top_, columns) - 1);
    // A page keeps one row of the previous view in sight; a view one row high still moves by one.
    const std::int32_t page = std::max(1, rows - 1);
    std::int32_t steps = 0;
    switch (scroll) {
        case Scroll::kNone:
            break;
        case Scroll::kTop:
            top_ = 0;
            topRow_ = 0;
            break;
        case Scroll::kBottom:
            toBottom(rows, columns);
            break;
        case Scroll::kLineUp:
        case Scroll::kPageUp:
            steps = scroll == Scroll::kLineUp ? 1 : page;
            for (std::int32_t i = 0; i < steps && stepUp(columns); ++i) {
            }
            break;
        case Scroll::kLineDown:
        case Scroll::kPageDown:
            // Never past the point where the end of the report stands at the
            // bottom of the view.
            steps = scroll == Scroll::kLineDown ? 1 : page;
            // With a view 10 rows high, each step needs more than 10 rows left from the top, and
            // asking rowsToEnd for up to 11 is enough to tell.
            for (std::int32_t i = 0; i < steps && rowsToEnd(columns, rows + 1) > rows && stepDown(columns); ++i) {
            }
            break;
    }
}

std::vector<Line> ReportView::visibleRows(std::int32_t rows, std::int32_t columns) {
    std::vector<Line> out;
    if (lineCount_ == 0 || rows <= 0 || columns <= 0) {
        return out;
    }
    // The same clamp as in scroll: the width may differ from the last call's.
    topRow_ = std::min(topRow_, rowsOf(top_, columns) - 1);
    std::int64_t index = top_;
    std::int32_t row = topRow_;
    lastShown_ = top_;
    while (static_cast<std::int32_t>(out.size()) < rows && index < lineCount_) {
        const std::string text = line(index);  // a copy: the window may move under a later line
        const std::vector<std::size_t> starts = rowStarts(text, form_, columns);
        for (; row < static_cast<std::int32_t>(starts.size()) && static_cast<std::int32_t>(out.size()) < rows; ++row) {
            const std::size_t begin = starts[static_cast<std::size_t>(row)];
            const std::size_t end =
                static_cast<std::size_t>(row) + 1 < starts.size() ? starts[static_cast<std::size_t>(row) + 1] : text.size();
            out.push_back(glyphsOf(std::string_view(text).substr(begin, end - begin), form_));
        }
        // Every line that gives at least one row moves lastShown_, so it ends on the bottom line
        // of the view.
        lastShown_ = index;
        ++index;
        row = 0;
    }
    return out;
}

}  // namespace skirmcast::live
