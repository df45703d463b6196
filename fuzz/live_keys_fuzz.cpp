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
// An input ends early once its work is spent (see kWorkBudget).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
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
// input. An answer depends on the record and the options alone, and most
// inputs begin with the same few records (the empty one first, whose
// answer costs the most), so answers are kept, slips and all: in a fixed
// table, each record and its options in the slot their hash names, the
// last answer made there. Its slots keep their memory from input to
// input: an input that allocates more than it frees is run again to look
// for a leak, and a cache that grew on most inputs had the fuzzer run a
// good part of them twice.
class Answers {
public:
    Answers() : slots_(kSlots) { FUZZ_CHECK(acquireStorage(storage_, std::calloc, std::free)); }

    const Answer& of(const std::string& record, const PredictionOptions& options) {
        Slot& slot = slots_[slotOf(record, options)];
        if (!slot.filled || !sameOptions(slot.options, options) || slot.record != record) {
            answerRecord(record, options, predictionBuffers(storage_), *scratch_, slot.answer);
            if (slot.answer.slips != nullptr) {
                slot.slips = *slot.answer.slips;
                slot.answer.slips = &slot.slips;
            }
            slot.filled = true;
            slot.options = options;
            slot.record = record;
        }
        return slot.answer;
    }

private:
    static constexpr std::size_t kSlots = 1024;
    struct Slot {
        bool filled = false;
        PredictionOptions options;
        std::string record;
        Answer answer;
        SlipFinding slips;  // what answer.slips points at, if anything
    };
    static bool sameOptions(const PredictionOptions& a, const PredictionOptions& b) {
        return a.listLimit == b.listLimit && a.forecastBattles == b.forecastBattles &&
               a.pairMinimum == b.pairMinimum && a.showPairForecast == b.showPairForecast &&
               a.listLimitOrigin == b.listLimitOrigin && a.forecastBattlesOrigin == b.forecastBattlesOrigin &&
               a.pairMinimumOrigin == b.pairMinimumOrigin;
    }
    static std::size_t slotOf(const std::string& record, const PredictionOptions& o) {
        std::size_t hash = std::hash<std::string>{}(record);
        for (const std::int64_t field :
             {std::int64_t{o.listLimit}, std::int64_t{o.forecastBattles}, std::int64_t{o.pairMinimum},
              std::int64_t{o.showPairForecast}, static_cast<std::int64_t>(o.listLimitOrigin),
              static_cast<std::int64_t>(o.forecastBattlesOrigin), static_cast<std::int64_t>(o.pairMinimumOrigin)}) {
            hash = (hash ^ static_cast<std::size_t>(field)) * 0x100000001B3u;
        }
        return hash % kSlots;
    }

    WorkingStorage storage_;
    std::unique_ptr<AnswerScratch> scratch_ = std::make_unique<AnswerScratch>();
    std::vector<Slot> slots_;
};

// The record's battles and wipe-outs and, last, a group still open: the
// pieces the record row shows, worked out here on their own. A row shows
// only the latest of them, and a key on a record of tens of thousands of
// battles would otherwise spend most of its time listing the rest; the
// loops over the whole record are left out of the coverage, which they
// would only fill with the record's length.
struct Pieces {
    std::size_t total = 0;                 // in the whole record
    std::vector<std::string_view> latest;  // the last few of them, oldest first
};

[[clang::no_sanitize("coverage")]] std::int32_t battlesOf(std::string_view record) {
    std::int32_t battles = 0;
    bool inGroup = false;
    for (const char c : record) {
        if (c == '[') {
            inGroup = true;
        } else if (c == ']') {
            inGroup = false;
            ++battles;  // a group is a battle once it is closed
        } else if (!inGroup && c != '/') {  // a wipe-out is no battle
            ++battles;
        }
    }
    return battles;
}

// The record's pieces, keeping the last `keep` of them.
[[clang::no_sanitize("coverage")]] Pieces piecesOf(std::string_view record, std::size_t keep) {
    Pieces pieces;
    std::vector<std::size_t> starts(keep);  // of the latest pieces, round the ring
    for (std::size_t at = 0; at < record.size();) {
        if (keep > 0) {
            starts[pieces.total % keep] = at;
        }
        ++pieces.total;
        if (record[at] == '[') {
            const std::size_t close = record.find(']', at);
            at = close == std::string_view::npos ? record.size() : close + 1;
        } else {
            ++at;
        }
    }
    const std::size_t kept = std::min(keep, pieces.total);
    for (std::size_t i = pieces.total - kept; i < pieces.total; ++i) {
        const std::size_t begin = starts[i % keep];
        const std::size_t end = i + 1 < pieces.total ? starts[(i + 1) % keep] : record.size();
        pieces.latest.push_back(record.substr(begin, end - begin));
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
    if (count > pieces.total || count > pieces.latest.size() || (latest == 0 && count != pieces.total)) {
        return false;
    }
    const std::size_t first = pieces.latest.size() - count;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view token = tokens[latest + i];
        const std::string_view piece = pieces.latest[first + i];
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
                              .decimal(battlesOf(record))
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
        const Pieces pieces = piecesOf(record, tokens.size());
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

    bool spent() const { return work_ >= kWorkBudget; }

private:
    // The frame for the state after a key, checked. The companion draws
    // once for all the keys of a read; each of them is drawn here.
    void draw() {
        frame_ = session_->view() == View::kReport
                     ? composeReport(report_, width_, height_, form_)
                     : composeMain(answer_, *session_, Keeper{load_, path_}, width_, height_, form_);
        const Frame& frame = frame_;
        unsent_ = true;
        work_ += height_ / 1024;
        checkFrame(frame, width_, height_, form_);
        if (session_->view() == View::kReport) {
            const std::int64_t lines = report_.lineCount();
            FUZZ_CHECK(lines > 0);  // every report has at least its echo
            FUZZ_CHECK(report_.topLine() >= 0 && report_.topLine() <= report_.lastShownLine() &&
                       report_.lastShownLine() < lines);
            // Past a window's worth of lines, the report is made again for
            // every frame.
            work_ += std::max<std::int64_t>(0, report_.lastShownLine() - report_.topLine() + 1 - 1024) / 16;
        } else {
            checkRecordRow(frame, session_->record(), *answer_, form_);
        }
    }

    // The last frame as the terminal gets it, once the keys of a read are
    // in: a frame of the same bytes as the last one sent says nothing new.
    void send() {
        if (!unsent_) {
            return;
        }
        unsent_ = false;
        work_ += frame_.height / 1024;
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

    // The work an input may do, in units of about one key on a short
    // record at an ordinary size (a few tenths of a millisecond under the
    // sanitizers). A key costs one more for every 2 KiB of the record, which
    // the screen walks for every frame, and a scroll of the report as many
    // as the rows it moves over a line as long as the record (the report's
    // echo of it); a frame costs one more for every 1024 rows, made and
    // checked, and as many again when it is sent, and one for every 16
    // lines of a report taller than its window, which is then made anew for
    // each frame. Enough for any run of keys the state machine needs, and
    // for some dozen keys on the longest record or a couple of frames 65535
    // rows high. The fuzzer gains more from many short inputs than from a
    // few long ones: with four times as much, and frames sent whether or
    // not they had changed, it tried some 30 inputs a second, a few of them
    // taking seconds, and spent half its time on frames tens of thousands of
    // rows high.
    static constexpr std::int64_t kWorkBudget = 256;

    // What a frame shows besides the answer, the record and the report's
    // place in it.
    struct Shown {
        View view;
        Notice notice;
        Keeping keeping;
        std::int32_t fixCount;
        bool battleEntered;
        bool operator==(const Shown&) const = default;
    };
    Shown shown() const {
        return {session_->view(), session_->notice(), session_->keeping(), session_->fixCount(),
                session_->battleEntered()};
    }

    void pressAll() {
        for (const Key& key : keys_) {
            if (spent()) {
                return;
            }
            const std::int64_t recordSize = static_cast<std::int64_t>(session_->record().size());
            work_ += 1 + recordSize / 2048;
            const Shown before = shown();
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
                work_ += recordSize * reportRows(height_) / 4096;
                report_.scroll(outcome.scroll, reportRows(height_), std::max(1, width_ - 1));
            }
            checkKept();
            // A key that changed nothing on screen (some 40 % of the keys
            // the fuzzer sends) leaves the frame drawn and checked for the
            // key before it.
            if (outcome.recordChanged || outcome.openReport || outcome.scroll != Scroll::kNone || shown() != before) {
                draw();
            }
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
    std::int64_t work_ = 0;  // see kWorkBudget
    bool unsent_ = false;    // frame_ is not the last frame sent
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
