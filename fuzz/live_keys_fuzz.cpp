// The live console from any bytes a terminal may send, driven as the
// companion drives it but without a terminal: the real key decoder, the
// session, the answer, the frames at terminal sizes from one column to the
// largest a terminal can report, the report view, and a disk that fails
// when the input says so. After every key the record the disk holds is the
// record on screen, the screen's record row shows the record's latest
// battles whole, and no byte of a frame can steer the terminal. Quitting
// starts the companion again from what the disk holds, as the next run
// would.
//
// Input: a header, then the terminal's reads.
//   flags    bit 0: a Shift_JIS terminal (else UTF-8); bits 1-2: how the
//            first run found the record file (fresh, no folder, unreadable,
//            corrupt); bit 3: the pair forecast on; bits 4-5: the listing's
//            size (default, none, a few, or longer than the report view
//            keeps, and then without the pair forecast); bit 6: the file
//            was read, and holds a record two battles short of the longest
//   (bit 6) two bytes: where in the sequence that record starts (x 256),
//            and which of its battles is written wrong (x 256; 0: none)
//   size     the terminal's width and height, a byte each (see sizeOf)
//   path     n, then n bytes: the record file's path as the notes show it
//   reads    a control byte (bit 0: the terminal changes size, to the two
//            bytes that follow; bit 1: the bytes held back timed out and are
//            flushed first; bit 2: the disk fails during this read), a
//            length n, and the n bytes the terminal sent.
// An input ends early once its work is spent (see kKeyBudget).
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/live/keys.hpp"
#include "app/live/record_store.hpp"
#include "app/live/report_view.hpp"
#include "app/live/screen.hpp"
#include "app/live/session.hpp"
#include "app/run.hpp"
#include "app/storage.hpp"
#include "fuzz_support.hpp"
#include "model/battle_random.hpp"
#include "model/encounter_pattern.hpp"
#include "predict/answer.hpp"
#include "text/messages.hpp"

using namespace skirmcast;
using namespace skirmcast::live;

namespace {

// Reads the input front to back; past its end every byte is 0.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : bytes_(reinterpret_cast<const char*>(data), size) {}
    bool done() const { return bytes_.empty(); }
    std::uint8_t byte() {
        if (bytes_.empty()) {
            return 0;
        }
        const auto b = static_cast<std::uint8_t>(bytes_.front());
        bytes_.remove_prefix(1);
        return b;
    }
    std::string_view take(std::size_t n) {
        const std::string_view piece = bytes_.substr(0, n);
        bytes_.remove_prefix(piece.size());
        return piece;
    }

private:
    std::string_view bytes_;
};

// A terminal reports 1 to 65535 columns and rows: mostly small sizes, and
// now and then one far past any screen.
std::int32_t sizeOf(std::uint8_t b) {
    static constexpr std::int32_t kLarge[] = {255,  256,  300,  400,   512,   1000,  1024,  2000,
                                              4096, 8192, 10000, 16384, 32767, 32768, 65534, 65535};
    return b < 240 ? b + 1 : kLarge[b - 240];
}

// The disk the record file is on: it holds the file's bytes, and fails
// every save while the input says so.
class Disk final : public RecordStore {
public:
    bool save(std::string_view record) override {
        lastFailed = failing;
        if (failing) {
            return false;
        }
        FUZZ_CHECK(isWellFormedRecord(record));
        file = encodeRecordFile(record);
        return true;
    }
    // The record the file holds; a disk without the file holds the empty one.
    std::string record() const {
        if (!file) {
            return "";
        }
        const auto decoded = decodeRecordFile(*file);
        FUZZ_CHECK(decoded.has_value());
        return *decoded;
    }
    std::optional<std::string> file;
    bool failing = false;
    bool lastFailed = false;
};

// Answers as the companion makes them, in storage acquired once for every
// input. An answer depends on the record and the options alone and takes
// milliseconds under the sanitizers (the empty record's, with which every
// input begins, the most), so each record's is made once and kept, slips
// and all; a bounded number of them.
class Answers {
public:
    Answers() { FUZZ_CHECK(acquireStorage(storage_, std::calloc, std::free)); }

    const Answer& of(const std::string& record, const PredictionOptions& options) {
        if (!sameOptions(options)) {
            kept_.clear();
            options_ = options;
        }
        auto found = kept_.find(record);
        if (found == kept_.end()) {
            if (kept_.size() >= kMaxKept) {
                kept_.clear();
            }
            answerRecord(record, options, predictionBuffers(storage_), *scratch_, answer_);
            Kept entry{answer_, nullptr};
            if (answer_.slips != nullptr) {
                entry.slips = std::make_unique<SlipFinding>(*answer_.slips);
                entry.answer.slips = entry.slips.get();
            }
            found = kept_.emplace(record, std::move(entry)).first;
        }
        return found->second.answer;
    }

private:
    static constexpr std::size_t kMaxKept = 1024;
    struct Kept {
        Answer answer;
        std::unique_ptr<SlipFinding> slips;  // what answer.slips points at
    };
    bool sameOptions(const PredictionOptions& o) const {
        return o.listLimit == options_.listLimit && o.forecastBattles == options_.forecastBattles &&
               o.pairMinimum == options_.pairMinimum && o.showPairForecast == options_.showPairForecast &&
               o.listLimitOrigin == options_.listLimitOrigin &&
               o.forecastBattlesOrigin == options_.forecastBattlesOrigin &&
               o.pairMinimumOrigin == options_.pairMinimumOrigin;
    }

    WorkingStorage storage_;
    std::unique_ptr<AnswerScratch> scratch_ = std::make_unique<AnswerScratch>();
    Answer answer_;
    PredictionOptions options_;
    std::map<std::string, Kept> kept_;
};

// The record's battles and wipe-outs and, last, a group still open: the
// pieces the record row shows, worked out here on their own.
struct Pieces {
    std::vector<std::string_view> all;
    std::int32_t battles = 0;
};

Pieces piecesOf(std::string_view record) {
    Pieces pieces;
    for (std::size_t at = 0; at < record.size();) {
        std::size_t end = at + 1;
        if (record[at] == '[') {
            const std::size_t close = record.find(']', at);
            end = close == std::string_view::npos ? record.size() : close + 1;
            pieces.battles += close == std::string_view::npos ? 0 : 1;
        } else if (record[at] != '/') {  // a wipe-out is no battle
            ++pieces.battles;
        }
        pieces.all.push_back(record.substr(at, end - at));
        at = end;
    }
    return pieces;
}

bool isShiftJisLead(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// One glyph is one whole character of the terminal's text form, and none is
// a control: nothing on screen, the record file's path included, can start
// an escape sequence or swallow the byte after it.
void checkGlyph(const Glyph& g, TextForm form) {
    FUZZ_CHECK(g.size >= 1 && g.size <= 4);
    FUZZ_CHECK(g.width == 1 || g.width == 2);
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(g.bytes[i]); };
    for (std::size_t i = 0; i < g.size; ++i) {
        FUZZ_CHECK(byte(i) >= 0x20 && byte(i) != 0x7F);
    }
    if (byte(0) < 0x80) {
        FUZZ_CHECK(g.size == 1 && g.width == 1);
        return;
    }
    if (form == TextForm::kShiftJis) {
        if (isShiftJisLead(byte(0))) {
            FUZZ_CHECK(g.size == 2 && byte(1) >= 0x40 && byte(1) <= 0xFC);
        } else {
            FUZZ_CHECK(g.size == 1 && byte(0) >= 0xA1 && byte(0) <= 0xDF);  // half-width katakana
        }
        return;
    }
    // UTF-8: a whole sequence of the length its lead byte says, not a C1 control.
    const std::size_t length = byte(0) >= 0xF0 ? 4 : byte(0) >= 0xE0 ? 3 : 2;
    FUZZ_CHECK(byte(0) >= 0xC2 && byte(0) <= 0xF4 && g.size == length);
    for (std::size_t i = 1; i < length; ++i) {
        FUZZ_CHECK((byte(i) & 0xC0) == 0x80);
    }
    FUZZ_CHECK(!(byte(0) == 0xC2 && byte(1) < 0xA0));
}

void checkFrame(const Frame& frame, std::int32_t width, std::int32_t height, TextForm form) {
    FUZZ_CHECK(frame.width == width && frame.height == height);
    FUZZ_CHECK(static_cast<std::int32_t>(frame.rows.size()) == height);
    const std::int32_t columns = std::max(1, width - 1);
    for (const Line& row : frame.rows) {
        // Text wrapped into a single column still shows each of its
        // double-width characters, one to a row.
        FUZZ_CHECK(widthOf(row) <= columns || (columns == 1 && row.size() == 1));
        for (const Glyph& g : row) {
            checkGlyph(g, form);
        }
    }
}

bool startsWith(const Line& row, const Line& prefix) {
    if (row.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (row[i].size != prefix[i].size || row[i].bytes != prefix[i].bytes) {
            return false;
        }
    }
    return true;
}

// Whether the tokens after the last ".." are the record's latest pieces,
// each whole (all of them where there is no ".."). At the edge a group still
// open may be cut, when it alone is wider than the row.
bool showsLatest(const std::vector<std::string_view>& tokens, const Pieces& pieces, bool atEdge) {
    std::size_t latest = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i] == "..") {
            latest = i + 1;
        }
    }
    const std::size_t count = tokens.size() - latest;
    if (count > pieces.all.size() || (latest == 0 && count != pieces.all.size())) {
        return false;
    }
    const std::size_t first = pieces.all.size() - count;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view token = tokens[latest + i];
        const std::string_view piece = pieces.all[first + i];
        const bool cutOpenGroup = atEdge && count == 1 && piece.front() == '[' && piece.back() != ']' &&
                                  token.size() < piece.size() && piece.substr(0, token.size()) == token;
        if (token != piece && !cutOpenGroup) {
            return false;
        }
    }
    return true;
}

// A failed check on the record row shows the row and the record first.
#define ROW_CHECK(condition)                                                                          \
    do {                                                                                              \
        if (!(condition)) {                                                                           \
            std::string text;                                                                         \
            for (const Glyph& g : row) {                                                              \
                text.append(g.bytes.data(), g.size);                                                  \
            }                                                                                         \
            std::fprintf(stderr, "record row at %dx%d: \"%s\"\nrecord: \"%.*s\"\n", frame.width,      \
                         frame.height, text.c_str(), static_cast<int>(record.size()), record.data()); \
        }                                                                                             \
        FUZZ_CHECK(condition);                                                                        \
    } while (0)

// The record row, where the layout kept it: "記録 N戦 " with N the record's
// battles, then its latest battles and wipe-outs, each whole, and ".." where
// earlier ones are left out. A group still open is shown even when it alone is wider than
// the row, and is then cut at the edge.
void checkRecordRow(const Frame& frame, std::string_view record, const Answer& answer, TextForm form) {
    const Line label = LineBuilder(form).put(text::kLiveRecordLabel).take();
    const Pieces pieces = piecesOf(record);
    FUZZ_CHECK(answer.status == AnswerStatus::kReady);
    const std::int32_t columns = std::max(1, frame.width - 1);
    // The help line is the last row, never the record's.
    for (std::size_t r = 0; r + 1 < frame.rows.size(); ++r) {
        const Line& row = frame.rows[r];
        if (!startsWith(row, label)) {
            continue;
        }
        const Line head = LineBuilder(form)
                              .put(text::kLiveRecordLabel)
                              .decimal(pieces.battles)
                              .put(text::kLiveBattles)
                              .spaces(1)
                              .take();
        if (row.size() < head.size()) {
            // Cut at the edge inside the label itself.
            ROW_CHECK(widthOf(row) + 2 > columns);
            ROW_CHECK(startsWith(head, row));
            return;
        }
        ROW_CHECK(startsWith(row, head));
        std::string shown;
        for (std::size_t i = head.size(); i < row.size(); ++i) {
            ROW_CHECK(row[i].size == 1);
            shown.push_back(row[i].bytes[0]);
        }
        std::vector<std::string_view> tokens;
        for (std::size_t at = 0; at <= shown.size();) {
            const std::size_t space = shown.find(' ', at);
            const std::size_t end = space == std::string::npos ? shown.size() : space;
            tokens.push_back(std::string_view(shown).substr(at, end - at));
            at = end + 1;
        }
        if (shown.empty()) {
            tokens.clear();
        }
        const bool atEdge = widthOf(row) == columns;
        if (showsLatest(tokens, pieces, atEdge)) {
            return;
        }
        // At the edge a gap may be cut to its first dot, or away: nothing
        // follows it.
        ROW_CHECK(atEdge);
        if (tokens.empty()) {
            tokens.push_back("..");
        } else {
            ROW_CHECK(tokens.back() == "." || tokens.back().empty());
            tokens.back() = "..";
        }
        ROW_CHECK(showsLatest(tokens, pieces, atEdge));
        return;
    }
}

#undef ROW_CHECK

class Companion {
public:
    // firstRecord: what the record file holds at the first start, if it
    // was read (firstLoad kLoaded).
    Companion(TextForm form, const PredictionOptions& options, LoadStatus firstLoad, const std::string& firstRecord,
              std::string_view path, std::int32_t width, std::int32_t height, Answers& answers)
        : form_(form),
          options_(options),
          load_(firstLoad),
          path_(path),
          answers_(answers),
          report_(options, form),
          width_(width),
          height_(height) {
        if (firstLoad == LoadStatus::kLoaded) {
            disk.file = encodeRecordFile(firstRecord);
        }
        start(firstLoad == LoadStatus::kLoaded ? firstRecord : "");
        send();
    }

    // The window changes size: the frame is drawn again.
    void resize(std::int32_t width, std::int32_t height) {
        width_ = width;
        height_ = height;
        draw();
        send();
    }

    // The bytes of one read; a timeout first flushes what was held back.
    void read(std::string_view bytes, bool timedOut) {
        keys_.clear();
        if (timedOut && decoder_.pending()) {
            decoder_.flush(keys_);
        }
        decoder_.feed(bytes, keys_);
        pressAll();
        send();
    }

    // The input ends: whatever is held back waits no longer.
    void end() {
        keys_.clear();
        decoder_.flush(keys_);
        pressAll();
        send();
    }

    Disk disk;

    // Whether the input's work is done: keys pressed, and rows drawn (the
    // rows of a report taller than its window counting many times over).
    bool spent() const { return keysPressed_ >= kKeyBudget || rowsDrawn_ >= kRowBudget; }

private:
    // The frame for the state after a key, checked. The companion draws
    // once for all the keys of a read; each of them is drawn here.
    void draw() {
        frame_ = session_->view() == View::kReport
                     ? composeReport(report_, width_, height_, form_)
                     : composeMain(answer_, *session_, Keeper{load_, path_}, width_, height_, form_);
        const Frame& frame = frame_;
        rowsDrawn_ += height_;
        checkFrame(frame, width_, height_, form_);
        if (session_->view() == View::kReport) {
            const std::int64_t lines = report_.lineCount();
            FUZZ_CHECK(lines > 0);  // every report has at least its echo
            FUZZ_CHECK(report_.topLine() >= 0 && report_.topLine() <= report_.lastShownLine() &&
                       report_.lastShownLine() < lines);
            // Past a window's worth of lines, the report is made again for
            // every frame.
            rowsDrawn_ += 128 * std::max<std::int64_t>(0, report_.lastShownLine() - report_.topLine() + 1 - 1024);
        } else {
            checkRecordRow(frame, session_->record(), *answer_, form_);
        }
    }

    // The last frame as the terminal gets it, once the keys of a read are in.
    void send() {
        const std::string bytes = serializeFrame(frame_);
        FUZZ_CHECK(bytes.size() >= static_cast<std::size_t>(frame_.height));
    }

    // A run of the companion, from the record file as the disk holds it.
    void start(const std::string& record) {
        decoder_ = KeyDecoder(form_);
        session_ = std::make_unique<Session>(record, kept() ? &disk : nullptr);
        answer();
        draw();
    }

    bool kept() const { return load_ == LoadStatus::kFresh || load_ == LoadStatus::kLoaded; }

    void answer() {
        answer_ = &answers_.of(session_->record(), options_);
        std::array<Fix, kMaxFixes> fixes{};
        const std::int32_t count = fixesOf(*answer_, fixes);
        session_->offerFixes(fixes.data(), count, session_->record());
    }

    // Enough for any layout and any run of keys; beyond it, a few inputs
    // (thousands of keys, or a report of 2100 lines drawn again and again
    // on a terminal 65535 rows high, made anew for each frame) would each
    // take seconds under the sanitizers.
    static constexpr std::int64_t kKeyBudget = 1024;
    static constexpr std::int64_t kRowBudget = std::int64_t{1} << 18;

    void pressAll() {
        for (const Key& key : keys_) {
            if (spent()) {
                return;
            }
            // A key on a record of tens of thousands of battles costs more.
            keysPressed_ += 1 + static_cast<std::int64_t>(session_->record().size() / 4096);
            const Session::Outcome outcome = session_->press(key);
            if (outcome.quit) {
                restart();
                return;  // the keys after it went to the companion that ended
            }
            if (outcome.recordChanged) {
                FUZZ_CHECK(isWellFormedRecord(session_->record()));
                answer();
                session_->save();
            }
            if (outcome.openReport) {
                report_.open(session_->record(), answer_->status == AnswerStatus::kReady ? &answer_->record : nullptr);
            }
            if (outcome.scroll != Scroll::kNone) {
                report_.scroll(outcome.scroll, reportRows(height_), std::max(1, width_ - 1));
            }
            checkKept();
            draw();
        }
    }

    // The record on screen is the record on the disk, unless the screen
    // says it is not kept.
    void checkKept() {
        switch (session_->keeping()) {
            case Keeping::kSaved: FUZZ_CHECK(kept() && disk.record() == session_->record()); break;
            case Keeping::kFailed: FUZZ_CHECK(kept() && disk.lastFailed); break;
            case Keeping::kNotKept: FUZZ_CHECK(!kept() && !disk.file); break;
        }
    }

    // The next run reads the file back: it continues the record the last
    // one kept, or, when the file was never written, starts as the first.
    void restart() {
        if (disk.file) {
            load_ = LoadStatus::kLoaded;
            start(disk.record());
        } else {
            start("");
        }
    }

    TextForm form_;
    PredictionOptions options_;
    LoadStatus load_;
    std::string path_;
    Answers& answers_;
    const Answer* answer_ = nullptr;  // the answer to the record on screen
    ReportView report_;
    KeyDecoder decoder_{TextForm::kUtf8};
    std::unique_ptr<Session> session_;
    std::vector<Key> keys_;
    Frame frame_;
    std::int64_t keysPressed_ = 0;
    std::int64_t rowsDrawn_ = 0;
    std::int32_t width_;
    std::int32_t height_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Answers answers;
    Reader in(data, size);
    const std::uint8_t flags = in.byte();
    const TextForm form = (flags & 1) != 0 ? TextForm::kShiftJis : TextForm::kUtf8;
    static constexpr LoadStatus kFirstLoads[] = {LoadStatus::kFresh, LoadStatus::kNoFolder, LoadStatus::kUnreadable,
                                                 LoadStatus::kCorrupt};
    LoadStatus firstLoad = kFirstLoads[flags >> 1 & 3];
    std::string firstRecord;
    if ((flags & 0x40) != 0) {
        // The sequence's own battles, perhaps with one written wrong.
        firstLoad = LoadStatus::kLoaded;
        const std::int32_t start = in.byte() << 8;
        const std::uint8_t slip = in.byte();
        for (std::int32_t i = 0; i < kMaxPatternLength - 2; ++i) {
            firstRecord.push_back(static_cast<char>('A' + normalFormation(drawValue(start + i))));
        }
        if (slip != 0) {
            char& battle = firstRecord[static_cast<std::size_t>(slip) * 256];
            battle = battle == 'A' ? 'B' : 'A';
        }
    }
    // As the command line gives them: -a, and -m with -b.
    PredictionOptions options;
    if ((flags & 8) != 0) {
        options.showPairForecast = true;
        options.pairMinimumOrigin = OptionOrigin::kNoNumber;
    }
    const auto listing = [&](std::int32_t limit, std::int32_t battles) {
        options.listLimit = limit;
        options.forecastBattles = battles;
        options.listLimitOrigin = OptionOrigin::kGiven;
        options.forecastBattlesOrigin = OptionOrigin::kGiven;
    };
    switch (flags >> 4 & 3) {
        case 1: listing(0, 0); break;
        case 2: listing(3, 2); break;
        case 3:
            // More lines than the report view keeps, without the pair
            // forecast's lines for each candidate (a report of some ten
            // thousand lines, made several times for a tall frame).
            listing(2100, 100);
            options.showPairForecast = false;
            options.pairMinimumOrigin = OptionOrigin::kNotGiven;
            break;
        default: break;
    }
    const std::int32_t width = sizeOf(in.byte());
    const std::int32_t height = sizeOf(in.byte());
    const std::string_view path = in.take(in.byte());

    Companion companion(form, options, firstLoad, firstRecord, path, width, height, answers);
    while (!in.done() && !companion.spent()) {
        const std::uint8_t control = in.byte();
        if ((control & 1) != 0) {
            const std::int32_t w = sizeOf(in.byte());
            companion.resize(w, sizeOf(in.byte()));
        }
        companion.disk.failing = (control & 4) != 0;
        companion.read(in.take(in.byte()), (control & 2) != 0);
    }
    companion.disk.failing = false;
    companion.end();
    return 0;
}
