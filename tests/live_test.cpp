// The run companion without a terminal: the record's edits against the
// table the page is held to as well, keys from terminal bytes, the record
// file and its rules, the session, and the frames laid out from real
// answers, held against the one-shot program's report for the same record.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "app/input.hpp"
#include "app/live/keys.hpp"
#include "app/live/record_edit.hpp"
#include "app/live/record_store.hpp"
#include "app/live/report_view.hpp"
#include "app/live/screen.hpp"
#include "app/live/session.hpp"
#include "app/run.hpp"
#include "app/storage.hpp"
#include "predict/answer.hpp"
#include "literal_run.hpp"
#include "report_facts.hpp"
#include "sjis.hpp"

namespace skirmcast::live {
namespace {

using testing::fromSjis;
using testing::toSjis;
using testing::ReportFacts;

// --- Helpers -----------------------------------------------------------------

Key keyFor(char c) {
    // Lets key strings in tables and step lists spell Backspace as '<'; every other character goes
    // through characterKey, so "ab<" means A, B, then take one back.
    return c == '<' ? Key{KeyCode::kBackspace} : characterKey(c);
}

// Reads the whole file as raw bytes; a file that cannot be opened inserts nothing, so the result
// is then the empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A folder of the test's own, removed with everything in it.
class ScratchFolder {
public:
    // mkdtemp fills in the XXXXXX inside name's own buffer, so on success name holds the created
    // folder's path; on failure path stays empty and the destructor removes nothing.
    ScratchFolder() {
        // In the system's temporary folder (TMPDIR).
        std::string name = (std::filesystem::temp_directory_path() / "skirmcast-live-XXXXXX").string();
        path = mkdtemp(name.data()) != nullptr ? name : "";
    }
    // The error_code overload keeps remove_all from throwing out of a destructor when something
    // cannot be removed.
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path.empty()) {
            std::filesystem::remove_all(path, ignored);
        }
    }
    // Lists the names in path + sub, where sub starts with "/" as callers pass it. "." and ".."
    // are dropped and the names are sorted, so the result can be compared with a fixed vector
    // whatever order readdir gives. A folder that cannot be opened yields an empty list.
    std::vector<std::string> entries(const std::string& sub = "") const {
        std::vector<std::string> names;
        if (DIR* dir = opendir((path + sub).c_str())) {
            while (dirent* e = readdir(dir)) {
                const std::string name = e->d_name;
                if (name != "." && name != "..") {
                    names.push_back(name);
                }
            }
            closedir(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Empty when the temporary folder could not be made.
    std::string path;
};

// The program's report for a record, run in process as the one-shot
// program runs: standard output's bytes.
std::string reportFor(const std::string& record, const std::vector<std::string>& options = {}) {
    // Builds argv as main receives it: the program name first, then the options, then the record
    // as the last argument.
    std::vector<std::string> args{"skirmcast"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(record);
    std::vector<const char*> argv;
    for (const auto& a : args) {
        argv.push_back(a.c_str());
    }
    // argv[argc] must be null, as it is for main.
    argv.push_back(nullptr);
    // Standard input is empty, so the record only ever comes from the argument. The exit status
    // and standard error are dropped; callers see standard output only, in Shift_JIS, which is why
    // they pass it through fromSjis.
    MemorySource input("");
    StringSink out, err;
    RunEnvironment environment{input, out, err};
    runProgram(static_cast<int>(args.size()), argv.data(), environment);
    return out.bytes;
}

// factsOfReport is given the report converted from Shift_JIS to UTF-8 first.
ReportFacts factsOf(const std::string& sjisReport) {
    return testing::factsOfReport(fromSjis(sjisReport));
}

// Answers as the companion makes them, storage and all.
class Answerer {
public:
    // Storage comes from calloc and goes back through free in the destructor; EXPECT marks a
    // failed acquisition without stopping construction.
    Answerer() { EXPECT_TRUE(acquireStorage(storage_, std::calloc, std::free)); }
    ~Answerer() { releaseStorage(storage_, std::free); }
    // Every call writes into the same answer_ member and returns a reference to it, so a reference
    // from an earlier call shows the latest record answered, not the one it was taken for.
    const Answer& answer(const std::string& record, const PredictionOptions& options = {}) {
        answerRecord(record, options, predictionBuffers(storage_), *scratch_, answer_);
        return answer_;
    }

private:
    WorkingStorage storage_;
    std::unique_ptr<AnswerScratch> scratch_ = std::make_unique<AnswerScratch>();
    Answer answer_;
};

// Appends only the first size bytes of each glyph's byte array, so unused room in a glyph never
// reaches the text.
std::string rowText(const Line& line) {
    std::string text;
    for (const Glyph& g : line) {
        text.append(g.bytes.data(), g.size);
    }
    return text;
}

// Shift_JIS frames are converted to UTF-8, so assertions compare the same text whichever form the
// frame was made in.
std::vector<std::string> screenText(const Frame& frame, TextForm form = TextForm::kUtf8) {
    std::vector<std::string> rows;
    for (const Line& line : frame.rows) {
        rows.push_back(form == TextForm::kUtf8 ? rowText(line) : fromSjis(rowText(line)));
    }
    return rows;
}

// rfind(start, 0) == 0 is a prefix test. Only the first matching row is returned; the pointer
// points into rows and is valid only while rows lives.
const std::string* findRow(const std::vector<std::string>& rows, const std::string& start) {
    for (const auto& row : rows) {
        if (row.rfind(start, 0) == 0) {
            return &row;
        }
    }
    return nullptr;
}

// Removes ASCII spaces only, so the padding between battles or columns does not matter when
// comparing.
std::string withoutSpaces(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// With a null store the session keeps nothing; its keeping() is then kNotKept, as the saving test
// shows.
Session sessionWith(const std::string& record, MemoryStore* store = nullptr) {
    return Session(record, store);
}

// --- Record edits --------------------------------------------------------------

TEST(RecordEdits, FollowTheTableThePageFollows) {
    // Each line that is neither empty nor starting with '#' holds keys, a tab, and the record
    // those keys must leave.
    std::ifstream table(SKIRMCAST_FIXTURES "/record_keys.txt");
    ASSERT_TRUE(table) << "the shared table of record edits is missing";
    std::string line;
    int cases = 0;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        const std::string keys = line.substr(0, tab);
        const std::string expected = line.substr(tab + 1);
        // A fresh store and session for every line, each starting from the empty record.
        MemoryStore store;
        Session session("", &store);
        for (const char c : keys) {
            // Saves only when the press reports a change, so the store ending equal to the record
            // proves that every change was reported.
            if (session.press(keyFor(c)).recordChanged) {
                session.save();
            }
        }
        EXPECT_EQ(session.record(), expected) << "keys " << keys;
        EXPECT_EQ(store.saved, expected) << "keys " << keys;
        // Whatever the keys, the result must also be a record the record file would accept.
        EXPECT_TRUE(isWellFormedRecord(session.record())) << "keys " << keys;
        ++cases;
    }
    // Guards against a truncated or emptied table passing with few cases.
    EXPECT_GT(cases, 20);
}

TEST(RecordEdits, StopAtTheLengthTheProgramReads) {
    // A record already at kMaxPatternLength: letters, dots and an opening bracket are each refused
    // with kRecordFull and leave it as it was.
    const std::string full(static_cast<std::size_t>(kMaxPatternLength), 'A');
    Session session = sessionWith(full);
    for (const char c : {'B', '.', '['}) {
        EXPECT_FALSE(session.press(characterKey(c)).recordChanged) << c;
        EXPECT_EQ(session.notice(), Notice::kRecordFull) << c;
        EXPECT_EQ(session.record(), full);
    }
    // Backspace frees one place and clears the notice; the next letter is then taken, upper-cased
    // as 'D'.
    EXPECT_TRUE(session.press({KeyCode::kBackspace}).recordChanged);
    EXPECT_EQ(session.notice(), Notice::kNone);
    EXPECT_EQ(session.record().size(), full.size() - 1);
    EXPECT_TRUE(session.press(characterKey('d')).recordChanged);
    EXPECT_EQ(session.record().back(), 'D');
}

TEST(RecordEdits, BattlesAreFoundAndReplacedWhole) {
    // Battles here are A, [BC], ., [] and D: a group counts as one battle even when empty, and a
    // dot counts too. Replacing battle 2 swaps the whole group for one letter, giving AC.[]D.
    // throughBattle gives the text up to and including that battle; battles 0 and 6 do not exist,
    // so it gives nothing and withBattle leaves the record unchanged.
    const std::string record = "A[BC].[]D";
    const struct {
        int battle;
        char formation;
        std::string replaced;
        std::string through;  // "-" when there is no such battle
    } cases[] = {
        {1, 'B', "B[BC].[]D", "A"},
        {2, 'C', "AC.[]D", "A[BC]"},
        {3, 'A', "A[BC]A[]D", "A[BC]."},
        {4, 'D', "A[BC].DD", "A[BC].[]"},
        {5, 'A', "A[BC].[]A", "A[BC].[]D"},
        {6, 'A', record, "-"},
        {0, 'A', record, "-"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(withBattle(record, c.battle, c.formation), c.replaced) << c.battle;
        const auto through = throughBattle(record, c.battle);
        EXPECT_EQ(through ? std::string(*through) : "-", c.through) << c.battle;
    }
    // Wipe-out marks are no battles: the numbers are the answer's, among
    // the battles of all parts.
    const std::string run = "/A[BC]/./D/";
    const struct {
        int battle;
        char formation;
        std::string replaced;
        std::string through;
    } runCases[] = {
        {1, 'B', "/B[BC]/./D/", "/A"},
        {2, 'D', "/AD/./D/", "/A[BC]"},
        {3, 'A', "/A[BC]/A/D/", "/A[BC]/."},
        {4, 'C', "/A[BC]/./C/", "/A[BC]/./D"},
        {5, 'A', run, "-"},
    };
    // Battle 5 does not exist in this run, so the record comes back as it was.
    for (const auto& c : runCases) {
        EXPECT_EQ(withBattle(run, c.battle, c.formation), c.replaced) << c.battle;
        const auto through = throughBattle(run, c.battle);
        EXPECT_EQ(through ? std::string(*through) : "-", c.through) << c.battle;
    }
    // Four battles: A, [BC], . and D; the four '/' marks add nothing.
    EXPECT_EQ(battleCount(run), 4);
    // A and [BC] are counted; [D is still open, so it is no battle yet.
    EXPECT_EQ(battleCount("A/[BC]/[D"), 2);
    // lastBattle returns a trailing wipe-out mark even though battleCount does not count it.
    EXPECT_EQ(lastBattle("A/"), "/");
    // A group still open at the end is no battle yet.
    EXPECT_FALSE(battleSpan("AB[C", 3));
    EXPECT_EQ(lastBattle("AB[C"), "C");
    EXPECT_EQ(lastBattle("AB[C]"), "[C]");
}

// --- Keys --------------------------------------------------------------------------

std::vector<Key> decode(std::vector<std::string> pieces, TextForm form = TextForm::kUtf8, bool flush = false) {
    KeyDecoder decoder(form);
    std::vector<Key> keys;
    for (const auto& piece : pieces) {
        decoder.feed(piece, keys);
    }
    if (flush) {
        decoder.flush(keys);
    }
    return keys;
}

// Character keys are shown as themselves. Other keys are named by indexing kNames with the
// enumerator's value, so the names' order must follow KeyCode's with kCharacter first.
std::string describe(const std::vector<Key>& keys) {
    std::string text;
    for (const Key& k : keys) {
        if (!text.empty()) {
            text += ' ';
        }
        if (k.code == KeyCode::kCharacter) {
            text += k.character;
        } else {
            static const char* const kNames[] = {"chr", "BS", "Enter", "Esc", "Tab", "Up", "Down", "Left", "Right",
                                                 "PgUp", "PgDn", "Home", "End", "Del", "Redraw", "Intr"};
            text += kNames[static_cast<int>(k.code)];
        }
    }
    return text;
}

// What each case pins: a modifier parameter still gives the plain arrow; function keys, mouse,
// focus reports and Alt with a letter give nothing; paste markers go but the pasted letters stay;
// an overlong parameter run is dropped whole and the 'b' after it is read. 0x7f and 0x08 are both
// Backspace. "\r\n" is one Enter, and a CR ending one read with LF starting the next is one more.
// Full-width forms map to their ASCII keys, the ideographic space to ' '. Malformed bytes are
// dropped, and '(' still becomes a character key.
TEST(Keys, EscapeSequencesAreTakenWholeAndNeverBecomeBattles) {
    const struct {
        const char* name;
        std::vector<std::string> bytes;
        std::string keys;
    } cases[] = {
        {"letters", {"abc[.]"}, "a b c [ . ]"},
        {"arrows", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, "Up Down Right Left"},
        {"application arrows", {"\x1bOA\x1bOD"}, "Up Left"},
        {"paging", {"\x1b[5~\x1b[6~\x1b[1~\x1b[4~\x1b[H\x1b[F\x1b[7~\x1b[8~\x1b[3~"},
         "PgUp PgDn Home End Home End Home End Del"},
        {"modified arrow", {"\x1b[1;5A"}, "Up"},
        {"function keys", {"\x1b[15~\x1bOP\x1b[24;2~"}, ""},
        {"mouse report", {"\x1b[<0;12;5M\x1b[<0;12;5m"}, ""},
        {"focus reports", {"\x1b[I\x1b[O"}, ""},
        {"pasted with markers", {"\x1b[200~ab\x1b[201~"}, "a b"},
        {"alt with a letter", {"\x1b" "a\x1b" "b"}, ""},
        {"cut across reads", {"\x1b", "[", "A", "\x1b[", "6~"}, "Up PgDn"},
        {"overlong parameters", {"\x1b[" + std::string(100, '1') + "A" "b"}, "b"},
        {"controls", {"\x7f\x08\t\x0c\x03"}, "BS BS Tab Redraw Intr"},
        {"enter", {"\r\n\r", "\n"}, "Enter Enter"},
        {"other controls", {"\x01\x02\x1a\x1c"}, ""},
        {"full-width forms", {"Ａｂ［］．／　"}, "A b [ ] . /  "},
        {"full-width cut across reads", {"\xef\xbc", "\xa1"}, "A"},
        {"other characters", {"あé表"}, ""},
        {"malformed", {"\xff\xc3(a"}, "( a"},
    };
    // Each case gets a fresh decoder, so no case leaves pending bytes for the next.
    for (const auto& c : cases) {
        EXPECT_EQ(describe(decode(c.bytes)), c.keys) << c.name;
    }
}

TEST(Keys, ALoneEscapeWaitsForTheRestThenStandsAlone) {
    // A lone Escape only becomes a key on flush; two in a row become two keys.
    EXPECT_EQ(describe(decode({"\x1b"}, TextForm::kUtf8, true)), "Esc");
    EXPECT_EQ(describe(decode({"\x1b\x1b"}, TextForm::kUtf8, true)), "Esc Esc");
    // A sequence cut short is dropped, and what follows is read afresh.
    KeyDecoder decoder(TextForm::kUtf8);
    std::vector<Key> keys;
    // "\x1b[" is an unfinished sequence and stays pending until flush drops it; the 'A' read after
    // that is a plain letter, not the end of an arrow.
    decoder.feed("\x1b[", keys);
    EXPECT_TRUE(decoder.pending());
    decoder.flush(keys);
    EXPECT_FALSE(decoder.pending());
    decoder.feed("A", keys);
    EXPECT_EQ(describe(keys), "A");
}

TEST(Keys, AShiftJisTerminalsSecondBytesAreNoLetters) {
    // ア is 0x83 0x41 and 院 0x89 0x40: their second bytes are "A" and "@".
    EXPECT_EQ(describe(decode({toSjis("アa院")}, TextForm::kShiftJis)), "a");
    // Full-width forms are taken from Shift_JIS as from UTF-8, and a two-byte character cut
    // between reads is still one key.
    EXPECT_EQ(describe(decode({toSjis("ＡＢ［］．／？１")}, TextForm::kShiftJis)), "A B [ ] . / ? 1");
    const std::string wide = toSjis("Ｃ");
    EXPECT_EQ(describe(decode({wide.substr(0, 1), wide.substr(1)}, TextForm::kShiftJis)), "C");
    // Read as UTF-8 the same bytes are no keys, not stray letters.
    EXPECT_EQ(describe(decode({toSjis("ア")})), "A");
}

// --- The record file -------------------------------------------------------------

TEST(RecordFile, IsStrictAndCanonical) {
    // With wipe-outs, and as the earlier companion wrote them (an empty
    // group it let through).
    for (const std::string& record : std::vector<std::string>{"", "A", "ABCD.[BC][]", "AB[C", "[", "AB/CD", "/", "A//B/",
                                                              "A[BC]/./[D", std::string(65536, '.'),
                                                              std::string(32768, '/') + std::string(32768, 'A')}) {
        // The file is a fixed header line, the record, and one line feed, with no other change;
        // 65536 bytes is the longest accepted, as the refused 65537 shows.
        const std::string bytes = encodeRecordFile(record);
        EXPECT_EQ(bytes, "skirmcast record 1\n" + record + "\n");
        const auto back = decodeRecordFile(bytes);
        ASSERT_TRUE(back) << record.substr(0, 20);
        EXPECT_EQ(*back, record);
    }
    const struct {
        const char* name;
        std::string bytes;
    } refused[] = {
        {"empty file", ""},
        {"header only, no record line", "skirmcast record 1\n"},
        {"another version", "skirmcast record 2\nAB\n"},
        {"no header", "AB\n"},
        {"no final line feed", "skirmcast record 1\nAB"},
        {"CR LF", "skirmcast record 1\r\nAB\r\n"},
        {"lower case", "skirmcast record 1\nab\n"},
        {"a space", "skirmcast record 1\nA B\n"},
        {"a second line", "skirmcast record 1\nAB\n\n"},
        {"nested group", "skirmcast record 1\n[[A]]\n"},
        {"dot in a group", "skirmcast record 1\n[A.]\n"},
        {"close without open", "skirmcast record 1\nA]\n"},
        {"wipe-out in a group", "skirmcast record 1\n[A/B]\n"},
        {"wipe-out in an open group", "skirmcast record 1\nA[B/\n"},
        {"another mark", "skirmcast record 1\nA|B\n"},
        {"a NUL", std::string("skirmcast record 1\nA\0B\n", 23)},
        {"too long", "skirmcast record 1\n" + std::string(65537, 'A') + "\n"},
        {"garbage", "\x89PNG\r\n\x1a\n"},
    };
    // Every refused case decodes to nothing: header, version, line ends, case, groups, marks and
    // length are all checked strictly.
    for (const auto& c : refused) {
        EXPECT_FALSE(decodeRecordFile(c.bytes)) << c.name;
    }
}

// Outside Windows, XDG_STATE_HOME is used only when non-empty and absolute; otherwise HOME plus
// .local/state; neither gives the empty string, meaning no folder. On Windows only LOCALAPPDATA
// counts, joined with a backslash, and HOME and XDG_STATE_HOME are ignored.
TEST(RecordFile, FolderFollowsThePlatformsRules) {
    const struct {
        std::map<std::string, std::string> environment;
        bool windows;
        std::string folder;
    } cases[] = {
        {{{"XDG_STATE_HOME", "/s"}, {"HOME", "/h"}}, false, "/s/skirmcast"},
        {{{"HOME", "/h"}}, false, "/h/.local/state/skirmcast"},
        {{{"XDG_STATE_HOME", ""}, {"HOME", "/h"}}, false, "/h/.local/state/skirmcast"},
        {{{"XDG_STATE_HOME", "relative"}, {"HOME", "/h"}}, false, "/h/.local/state/skirmcast"},
        {{{"XDG_STATE_HOME", "/s"}}, false, "/s/skirmcast"},
        {{}, false, ""},
        {{{"HOME", ""}}, false, ""},
        {{{"LOCALAPPDATA", "C:\\Users\\u\\AppData\\Local"}, {"HOME", "/h"}}, true,
         "C:\\Users\\u\\AppData\\Local\\skirmcast"},
        {{{"HOME", "/h"}, {"XDG_STATE_HOME", "/s"}}, true, ""},
    };
    for (const auto& c : cases) {
        // Mimics getenv: a name not in the case's map gives nullptr.
        const auto lookup = [&](const char* name) -> const char* {
            const auto it = c.environment.find(name);
            return it == c.environment.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(recordFolder(lookup, c.windows), c.folder);
    }
}

TEST(RecordFile, SavesWholeAndReadsBack) {
    ScratchFolder scratch;
    // The state folder does not exist yet; the first save must create it and its parent.
    const std::string folder = scratch.path + "/state/skirmcast";  // made on the first save
    FileStore store(folder);
    std::string record = "unchanged";
    // A missing file loads as kFresh and leaves the caller's string untouched.
    EXPECT_EQ(store.load(record), LoadStatus::kFresh);
    EXPECT_EQ(record, "unchanged");
    // Each record is read back through a new store on the same folder, so nothing kept in memory
    // can make the round trip pass; the empty record is saved and loaded like any other.
    for (const std::string saved : {"AB[C", "AB[C]D.", ""}) {
        ASSERT_TRUE(store.save(saved));
        EXPECT_EQ(readFile(store.path()), encodeRecordFile(saved));
        FileStore reopened(folder);
        std::string loaded;
        EXPECT_EQ(reopened.load(loaded), LoadStatus::kLoaded);
        EXPECT_EQ(loaded, saved);
    }
    // Nothing but the record is left in the folder: no temporary file.
    EXPECT_EQ(scratch.entries("/state/skirmcast"), std::vector<std::string>{"record.txt"});
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    // The folder the store created has owner-only permissions.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(RecordFile, FaultsAreToldApartAndNeverOverwriteWhatIsThere) {
    ScratchFolder scratch;
    // Garbage where the record should be: refused, and left as it was.
    {
        const std::string folder = scratch.path + "/corrupt";
        mkdir(folder.c_str(), 0700);
        // "AB?" holds a mark no record may hold, so the file decodes to nothing and loads as
        // kCorrupt, with the output left empty.
        std::ofstream(folder + "/record.txt") << "skirmcast record 1\nAB?\n";
        FileStore store(folder);
        std::string record;
        EXPECT_EQ(store.load(record), LoadStatus::kCorrupt);
        EXPECT_EQ(record, "");
    }
    // A folder where the file should be: it cannot be read, nor replaced.
    {
        const std::string folder = scratch.path + "/folder";
        mkdir(folder.c_str(), 0700);
        mkdir((folder + "/record.txt").c_str(), 0700);
        FileStore store(folder);
        std::string record;
        // A folder at the file's path cannot be read, and a save fails without leaving any other
        // entry beside it.
        EXPECT_EQ(store.load(record), LoadStatus::kUnreadable);
        EXPECT_FALSE(store.save("AB"));
        EXPECT_EQ(scratch.entries("/folder"), std::vector<std::string>{"record.txt"});
    }
    // A file where the folder should be: nothing can be saved.
    {
        // Making the store's folder would need a folder inside an ordinary file, so loading and
        // saving both fail.
        std::ofstream(scratch.path + "/file") << "x";
        FileStore store(scratch.path + "/file/skirmcast");
        std::string record;
        EXPECT_EQ(store.load(record), LoadStatus::kUnreadable);
        EXPECT_FALSE(store.save("AB"));
    }
    // No data folder at all.
    {
        // An empty folder string is the no-folder case: load says kNoFolder and save always fails.
        FileStore store("");
        std::string record;
        EXPECT_EQ(store.load(record), LoadStatus::kNoFolder);
        EXPECT_FALSE(store.save("AB"));
    }
}

TEST(RecordFile, AFullDiskLeavesTheOldRecord) {
    ScratchFolder scratch;
    FileStore store(scratch.path);
    ASSERT_TRUE(store.save("ABC"));
    // A file size limit refuses the write as a full disk would.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the test
    // process.
    const auto previous = signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = old;
    // Eight bytes is shorter than the header line alone, so no record file fits.
    tiny.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const bool saved = store.save("ABCD");
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved);
    // The failed save leaves the old file whole and no temporary file beside it.
    EXPECT_EQ(readFile(store.path()), encodeRecordFile("ABC"));
    EXPECT_EQ(scratch.entries(), std::vector<std::string>{"record.txt"});
}

// --- The session -------------------------------------------------------------------

TEST(Session, ClearingAsksFirstAndOnlyYesClears) {
    MemoryStore store;
    Session session("AB", &store);
    // 'n', Enter, Escape and a second 'x' all cancel the question and return to the main view with
    // the record kept; each round asks again.
    for (const Key& answer : {characterKey('n'), Key{KeyCode::kEnter}, Key{KeyCode::kEscape}, characterKey('x')}) {
        EXPECT_FALSE(session.press(characterKey('x')).recordChanged);
        EXPECT_EQ(session.view(), View::kConfirmClear);
        EXPECT_FALSE(session.press(answer).recordChanged);
        EXPECT_EQ(session.view(), View::kMain);
        EXPECT_EQ(session.record(), "AB");
    }
    // Upper-case X asks as well, and only 'y' then clears; the save that follows writes the empty
    // record.
    session.press(characterKey('X'));
    EXPECT_TRUE(session.press(characterKey('y')).recordChanged);
    EXPECT_EQ(session.record(), "");
    session.save();
    EXPECT_EQ(store.saved, "");
    // Nothing to clear, nothing asked.
    session.press(characterKey('x'));
    EXPECT_EQ(session.view(), View::kMain);
}

TEST(Session, TheReportViewScrollsAndRecordsNothing) {
    Session session = sessionWith("AB");
    // 'r' reports openReport and switches to the report view.
    EXPECT_TRUE(session.press(characterKey('r')).openReport);
    EXPECT_EQ(session.view(), View::kReport);
    // Each key is pressed in the report view, which the session stays in; keys that would be
    // battles in the main view, such as 'a', '[' and '1', scroll nothing and change nothing.
    const struct {
        Key key;
        Scroll scroll;
    } moves[] = {
        {{KeyCode::kDown}, Scroll::kLineDown}, {characterKey('j'), Scroll::kLineDown},
        {{KeyCode::kUp}, Scroll::kLineUp},     {characterKey('k'), Scroll::kLineUp},
        {{KeyCode::kPageDown}, Scroll::kPageDown}, {characterKey(' '), Scroll::kPageDown},
        {{KeyCode::kPageUp}, Scroll::kPageUp}, {{KeyCode::kHome}, Scroll::kTop},
        {characterKey('g'), Scroll::kTop},     {{KeyCode::kEnd}, Scroll::kBottom},
        {characterKey('G'), Scroll::kBottom},  {characterKey('a'), Scroll::kNone},
        {characterKey('['), Scroll::kNone},    {characterKey('1'), Scroll::kNone},
    };
    for (const auto& m : moves) {
        const auto outcome = session.press(m.key);
        EXPECT_EQ(outcome.scroll, m.scroll) << describe({m.key});
        EXPECT_FALSE(outcome.recordChanged);
        EXPECT_FALSE(outcome.quit);
        EXPECT_EQ(session.view(), View::kReport);
    }
    EXPECT_EQ(session.record(), "AB");
    // q, Escape, R and Backspace each leave the report view without quitting; 'r' reopens it so
    // the next round starts there again.
    for (const Key& back : {characterKey('q'), Key{KeyCode::kEscape}, characterKey('R'), Key{KeyCode::kBackspace}}) {
        ASSERT_EQ(session.view(), View::kReport);
        const auto outcome = session.press(back);
        EXPECT_FALSE(outcome.quit);
        EXPECT_FALSE(outcome.recordChanged);
        EXPECT_EQ(session.view(), View::kMain);
        session.press(characterKey('r'));
    }
    EXPECT_EQ(session.record(), "AB");
}

TEST(Session, QuitsOnQAndOnCtrlCInEveryView) {
    Session session = sessionWith("AB");
    // Quitting is only an outcome: the session stays in the main view, so the next key is read as
    // before.
    EXPECT_TRUE(session.press(characterKey('q')).quit);
    EXPECT_TRUE(session.press(characterKey('Q')).quit);
    session.press(characterKey('r'));
    // From the report view q only goes back, but Ctrl-C quits; in the clearing question too.
    EXPECT_TRUE(session.press({KeyCode::kInterrupt}).quit);
    session.press(characterKey('q'));
    session.press(characterKey('x'));
    EXPECT_TRUE(session.press({KeyCode::kInterrupt}).quit);
}

TEST(Session, AFixActsOnTheRecordItWasOfferedFor) {
    // Only the first battleCount entries of battles and letters count: this one replaces battle 3,
    // the group [BC], with A, so AB[BC]D becomes ABAD.
    Fix one;
    one.battleCount = 1;
    one.battles = {3, 0};
    one.letters = {'A', 'A'};
    // Two battles at once: battle 1 becomes D and battle 4 becomes C, giving DB[BC]C.
    Fix two;
    two.battleCount = 2;
    two.battles = {1, 4};
    two.letters = {'D', 'C'};
    const Fix fixes[] = {one, two};

    Session session = sessionWith("AB[BC]D");
    session.offerFixes(fixes, 2, session.record());
    EXPECT_FALSE(session.press(characterKey('3')).recordChanged);  // no third fix
    EXPECT_TRUE(session.press(characterKey('1')).recordChanged);
    EXPECT_EQ(session.record(), "ABAD");
    // Offered fixes went with the record they were offered for.
    EXPECT_EQ(session.fixCount(), 0);
    EXPECT_FALSE(session.press(characterKey('2')).recordChanged);

    Session both = sessionWith("AB[BC]D");
    both.offerFixes(fixes, 2, both.record());
    EXPECT_TRUE(both.press(characterKey('2')).recordChanged);
    EXPECT_EQ(both.record(), "DB[BC]C");
    // Offered for a record that has since changed before the fix's battles.
    session.offerFixes(fixes, 2, "AB[BC]D");
    EXPECT_FALSE(session.press(characterKey('2')).recordChanged);
    EXPECT_EQ(session.record(), "ABAD");

    // Offered for a record that has since changed at those battles: refused.
    Session changed = sessionWith("AB[BC]A");
    changed.offerFixes(fixes, 2, "AB[BC]D");
    EXPECT_FALSE(changed.press(characterKey('2')).recordChanged);
    EXPECT_TRUE(changed.press(characterKey('1')).recordChanged);  // battle 3 is as it was
    EXPECT_EQ(changed.record(), "ABAA");
}

TEST(Session, SavingIsToldAsItGoes) {
    MemoryStore store;
    Session session("", &store);
    // A session with a store and nothing yet to save starts as kSaved.
    EXPECT_EQ(session.keeping(), Keeping::kSaved);
    session.press(characterKey('a'));
    // A failed save shows as kFailed; the next successful save writes the whole record, including
    // the 'A' whose save failed, and shows kSaved again.
    store.failing = true;
    session.save();
    EXPECT_EQ(session.keeping(), Keeping::kFailed);
    store.failing = false;
    session.press(characterKey('b'));
    session.save();
    EXPECT_EQ(session.keeping(), Keeping::kSaved);
    EXPECT_EQ(store.saved, "AB");
    // With no store the record is never kept.
    EXPECT_EQ(sessionWith("A").keeping(), Keeping::kNotKept);
}

TEST(Session, KeysThatMeanNothingWhereTheRecordStandsSayWhy) {
    // ']' right after '[' would close an empty group, and '/' inside an open group would split it:
    // both are refused with their own notice. A '.' inside a group and a ']' with no group open
    // are refused with no notice.
    const struct {
        std::string record;
        char key;
        Notice notice;
    } cases[] = {
        {"A[", ']', Notice::kEmptyGroup},
        {"A[B", '/', Notice::kWipeOutInGroup},
        {"[", '/', Notice::kWipeOutInGroup},
        {"A[B", '.', Notice::kNone},
        {"A", ']', Notice::kNone},
    };
    for (const auto& c : cases) {
        Session session = sessionWith(c.record);
        EXPECT_FALSE(session.press(characterKey(c.key)).recordChanged) << c.record << c.key;
        EXPECT_EQ(session.record(), c.record);
        EXPECT_EQ(session.notice(), c.notice) << c.record << c.key;
        // Any next key clears the notice; it never outlasts one press.
        session.press(characterKey('z'));
        EXPECT_EQ(session.notice(), Notice::kNone) << "a note lasts one key";
    }
}

TEST(Session, KnowsWhetherTheLastChangeEnteredABattle) {
    // Offered just before the '1' step: it sets battle 1 to D, changing the record without
    // entering a battle.
    Fix fix;
    fix.battleCount = 1;
    fix.battles = {1, 0};
    fix.letters = {'D', 'A'};
    // A letter or '.' enters a battle at once; '[' and the letters inside a group do not until ']'
    // closes it; '/', Backspace and an applied fix never do.
    const struct {
        char key;  // "<" Backspace, "1" the fix offered before it
        bool entered;
    } steps[] = {
        {'a', true},  {'z', true},  {'[', false}, {'b', false}, {']', true},  {'/', false},
        {'.', true},  {'<', false}, {'c', true},  {'1', false}, {'d', true},  {'x', true},
    };
    Session session = sessionWith("");
    for (const auto& step : steps) {
        // Offered for the record as it stands at that moment, so the fix is not refused as stale.
        if (step.key == '1') {
            session.offerFixes(&fix, 1, session.record());
        }
        session.press(keyFor(step.key));
        EXPECT_EQ(session.battleEntered(), step.entered) << step.key << " leaves " << session.record();
    }
}

// --- Frames ----------------------------------------------------------------------

struct Sized {
    // A terminal size in columns and rows.
    std::int32_t width, height;
};

TEST(Frames, TheGlanceSaysWhatTheReportSays) {
    Answerer answerer;
    const std::vector<std::string> records = {"AABAC.[BC]A", "CBCDADBCBAAB", "ACCCACACACDA", "AAB", "DDB[AB]C", ""};
    for (const auto& record : records) {
        Session session = sessionWith(record);
        const Answer& answer = answerer.answer(record);
        // Each record's main frame at 80 by 24 is held against the facts read from the one-shot
        // report for the same record.
        const Frame frame = composeMain(&answer, session, {}, 80, 24, TextForm::kUtf8);
        const auto rows = screenText(frame);
        const ReportFacts facts = factsOf(reportFor(record));
        const std::string* count = findRow(rows, "候補数 ");
        ASSERT_NE(count, nullptr) << record;
        // "件" is three bytes in UTF-8, so the cut keeps the label, the count and that kanji, and
        // nothing after.
        EXPECT_EQ(count->substr(0, count->find("件") + 3), "候補数 " + std::to_string(facts.count) + "件") << record;
        const std::string* position = findRow(rows, "現在乱数位置: ");
        // The position row exists only when exactly one candidate remains.
        if (facts.count == 1) {
            ASSERT_NE(position, nullptr) << record;
            EXPECT_EQ(*position, "現在乱数位置: " + facts.current + "  初期乱数位置: " + facts.initial) << record;
        } else {
            EXPECT_EQ(position, nullptr) << record;
        }
        const std::string* next = findRow(rows, "この先の戦闘");
        // The next-battles row is left out for the empty record and when no candidate fits.
        if (record.empty() || facts.count == 0) {
            EXPECT_EQ(next, nullptr) << record;
        } else {
            ASSERT_NE(next, nullptr) << record;
            EXPECT_EQ(withoutSpaces(next->substr(std::string("この先の戦闘").size())), facts.letters) << record;
        }
        const std::string* kept = findRow(rows, "記録 ");
        ASSERT_NE(kept, nullptr) << record;
        // After the battle count's "戦" (three bytes) the row shows the record, spaced out between
        // battles.
        EXPECT_EQ(withoutSpaces(kept->substr(kept->find("戦") + 3)), record) << record;
    }
}

TEST(Frames, StretchesAndSplitsInThePagesWords) {
    Answerer answerer;
    const Answer& answer = answerer.answer("AABAC.[BC]A");
    const auto rows = screenText(composeMain(&answer, sessionWith("AABAC.[BC]A"), {}, 100, 30, TextForm::kUtf8));
    // Every battle where the candidates split is told, likeliest first, with
    // counts that add up to the candidates.
    const ReportFacts facts = factsOf(reportFor("AABAC.[BC]A"));
    std::string all;
    for (const auto& row : rows) {
        all += row + "\n";
    }
    // A split line appears for a battle exactly where the report's letters show '?', meaning the
    // candidates disagree there.
    for (std::size_t t = 0; t < facts.letters.size(); ++t) {
        const std::string label = std::to_string(t + 1) + "戦先: ";
        EXPECT_EQ(all.find(label) != std::string::npos, facts.letters[t] == '?') << label;
    }
    // «3戦先: C 15件、D 3件、B 1件»: likeliest first, adding up to the count.
    std::string_view split = all;
    // If the label is missing, find gives npos and min clamps it to the size, leaving an empty
    // view so the ASSERT below fails instead of reading past the end.
    split.remove_prefix(std::min(split.size(), split.find("3戦先: ")));
    ASSERT_TRUE(testing::consume(split, "3戦先: "));
    std::vector<long> counts;
    // Parses "letter count件" pieces joined by "、" until no separator follows.
    for (bool more = true; more;) {
        ASSERT_TRUE(!split.empty() && split[0] >= 'A' && split[0] <= 'D');
        split.remove_prefix(1);
        long n = 0;
        ASSERT_TRUE(testing::consume(split, " ") && testing::consumeNumber(split, n) && testing::consume(split, "件"));
        counts.push_back(n);
        more = testing::consume(split, "、");
    }
    ASSERT_GE(counts.size(), 2u);
    // Reverse iterators sorted ascending means the counts never increase: likeliest first.
    EXPECT_TRUE(std::is_sorted(counts.rbegin(), counts.rend()));
    EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0L), facts.count);
    // Pair counts 3 to 6, each a distance in the page's words.
    for (int pairs = 3; pairs <= 6; ++pairs) {
        const std::string label = "2体組" + std::to_string(pairs) + "回";
        const std::string* line = findRow(rows, label);
        ASSERT_NE(line, nullptr) << pairs;
        std::string_view rest = std::string_view(*line).substr(label.size());
        testing::skipSpaces(rest);
        long a = 0, b = 0;
        // The wordings accepted are the four that distanceWords builds; a range must run from a
        // smaller to a larger number.
        const bool worded = testing::consume(rest, "次の戦闘から") ||
                            (testing::consume(rest, "次～あと") && testing::consumeNumber(rest, b) &&
                             testing::consume(rest, "戦")) ||
                            (testing::consume(rest, "あと") && testing::consumeNumber(rest, a) &&
                             (testing::consume(rest, "戦") ||
                              (testing::consume(rest, "～") && testing::consumeNumber(rest, b) &&
                               testing::consume(rest, "戦") && a < b)));
        EXPECT_TRUE(worded) << *line;
    }
    // With option a the stretches start at its minimum.
    const Answer& from1 = answerer.answer("AABAC.[BC]A", {100, 10, 1, true});
    const auto rows1 = screenText(composeMain(&from1, sessionWith("AABAC.[BC]A"), {}, 80, 24, TextForm::kUtf8));
    EXPECT_NE(findRow(rows1, "2体組1回"), nullptr);
    EXPECT_EQ(findRow(rows1, "2体組0回"), nullptr);
}

TEST(Frames, ASlipIsOfferedAndMarked) {
    Answerer answerer;
    // One battle off the sole fit of CBCDADBCBAAB: its 7th battle (B) as D.
    const std::string record = "CBCDADDCBAAB";
    Session session = sessionWith(record);
    const Answer& answer = answerer.answer(record);
    // The record fits no candidate, so the answer offers slips.
    ASSERT_TRUE(answer.showSlips);
    std::array<Fix, kMaxFixes> fixes{};
    // fixesOf fills the array and returns how many entries are used.
    const std::int32_t count = fixesOf(answer, fixes);
    ASSERT_GT(count, 0);
    session.offerFixes(fixes.data(), count, record);
    const auto rows = screenText(composeMain(&answer, session, {}, 80, 24, TextForm::kUtf8));
    EXPECT_NE(findRow(rows, "候補数 0件  当てはまる乱数位置がありません"), nullptr);
    const std::string* first = findRow(rows, "1: ");
    ASSERT_NE(first, nullptr);
    const SlipGroup& group = answer.slips->groups[0];
    // The expected fix line is built from the answer's first slip group: its first battle, the
    // letter it would bring, and the letter entered there.
    const std::string battle = std::to_string(group.battles[0]);
    const std::string brought(1, static_cast<char>('A' + group.brought[0]));
    // Battle n is record character n - 1 only because this record has no groups, dots or
    // wipe-outs.
    const std::string entered(1, record[static_cast<std::size_t>(group.battles[0] - 1)]);
    const std::string expected =
        "1: " + battle + "戦目を" + brought + "に直す  " + battle + "戦目が" + entered + "ではなく" + brought + "なら ";
    EXPECT_EQ(first->rfind(expected, 0), 0u) << *first;
    // The caret stands under the slipped battle of the record.
    const auto kept = std::find_if(rows.begin(), rows.end(), [](const std::string& r) { return r.rfind("記録 ", 0) == 0; });
    ASSERT_NE(kept, rows.end());
    ASSERT_NE(kept + 1, rows.end());
    const std::string& caret = *(kept + 1);
    // The frame is composed again because the text rows carry no glyph widths or marks.
    const Frame frame = composeMain(&answer, session, {}, 80, 24, TextForm::kUtf8);
    // Columns, not bytes: the label holds kanji.
    const std::size_t recordRow = static_cast<std::size_t>(kept - rows.begin());
    std::int32_t column = 0, caretColumn = -1, markedColumn = -1;
    for (const Glyph& g : frame.rows[recordRow]) {
        if (g.marked && markedColumn < 0) {
            markedColumn = column;
        }
        column += g.width;
    }
    caretColumn = static_cast<std::int32_t>(caret.find('^'));
    EXPECT_EQ(caretColumn, markedColumn);
    EXPECT_NE(caret.find(battle + "戦目"), std::string::npos);
    // And the fix key mends it.
    const auto outcome = session.press(characterKey('1'));
    EXPECT_TRUE(outcome.recordChanged);
    // The mended record has candidates again.
    EXPECT_GT(answerer.answer(session.record()).count, 0);
}

// The companion's loop without a terminal: keys into the session, every
// change answered at once and its fixes offered.
class Driver {
public:
    // The first answer is made in the constructor, so answer_ is never null once a Driver exists.
    explicit Driver(const std::string& record) : session_(record, nullptr) { answerNow(); }

    void press(const std::string& keys) {
        for (const char c : keys) {
            // As in the live loop, a record is answered again only when a key changed it.
            if (session_.press(keyFor(c)).recordChanged) {
                answerNow();
            }
        }
    }
    std::vector<std::string> rows(std::int32_t width = 80, std::int32_t height = 24) const {
        return screenText(frame(width, height));
    }
    Frame frame(std::int32_t width = 80, std::int32_t height = 24) const {
        // answer_ points into answerer_'s own answer; Answerer holds a unique_ptr and so cannot be
        // copied, and neither can a Driver.
        return composeMain(answer_, session_, {}, width, height, TextForm::kUtf8);
    }
    const Answer& answer() const { return *answer_; }
    const Session& session() const { return session_; }

private:
    // Fixes are offered for the very record just answered, so they are never stale when the next
    // key comes.
    void answerNow() {
        answer_ = &answerer_.answer(session_.record());
        std::array<Fix, kMaxFixes> fixes{};
        const std::int32_t count = fixesOf(*answer_, fixes);
        session_.offerFixes(fixes.data(), count, session_.record());
    }

    Answerer answerer_;
    Session session_;
    const Answer* answer_ = nullptr;
};

// Builds the page's distance wording from the smallest and largest distance among candidates: (0,
// 0) gives "次の戦闘から", (3, 3) "あと3戦", (0, 4) "次～あと4戦", (2, 5) "あと2～5戦".
std::string distanceWords(std::int32_t min, std::int32_t max) {
    if (min == max) {
        return min == 0 ? "次の戦闘から" : "あと" + std::to_string(min) + "戦";
    }
    return min == 0 ? "次～あと" + std::to_string(max) + "戦"
                    : "あと" + std::to_string(min) + "～" + std::to_string(max) + "戦";
}

// How far into a stretch with this many pairs every candidate is, 0 when
// they are not all equally far in one begun since the last wipe-out.
std::int32_t literalUnderway(const testing::LiteralRun& run, int pairs) {
    // -1 means no candidate has been looked at yet.
    std::int32_t shared = -1;
    for (const std::int32_t initial : run.initials) {
        const std::int32_t current = initial + run.sinceWipe;
        std::int32_t behind = 0;
        // Looks back from at most five battles, and never past the last wipe-out, to the nearest:
        // the first k where the pair count matches is kept, and the loop stops there. With
        // sinceWipe 3 and a match at current - 3, three battles of the stretch are done.
        for (std::int32_t k = std::min(5, run.sinceWipe); k >= 1 && behind == 0; --k) {
            behind = testing::pairsAt(current - k) == pairs ? k : 0;
        }
        // Any candidate that disagrees with the others drops the result to 0, and it stays 0
        // unless every later one is 0 too.
        shared = shared == -1 || shared == behind ? behind : 0;
    }
    // max turns the -1 left by a run with no candidates into 0.
    return std::max(0, shared);
}

// The row that follows the one starting with `start`, or null.
const std::string* rowAfter(const std::vector<std::string>& rows, const std::string& start) {
    // Stops before the last row, which has no row after it.
    for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
        if (rows[r].rfind(start, 0) == 0) {
            return &rows[r + 1];
        }
    }
    return nullptr;
}

TEST(Frames, ARunWithWipeOutsIsShownAsTheSequenceReplaysIt) {
    // After a wipe-out the battles replay the record's first ones: the
    // count, the next battles, the positions and the plan are held against
    // a literal scan of the sequence, whose every part starts at the
    // initial position.
    const std::vector<std::string> records = {
        "CBCDADBCBAAB/",      "CBCDADBCBAAB/CBCDA", "CBCDADBCBAAB/CBCDADBCBAABCB", "CBCDA/CB",
        "/CBCDADBCBAAB",      "CBCDADBCBAAB//",     "AAB/AAB/A",                   "AABAC.[BC]A/AAB[AC",
        "CBCDADBCBAAB/CBCDD", "ACCCACACACDA/ACC/ACCCA",
    };
    for (const std::string& record : records) {
        // Each record is answered through Driver, so its fixes are offered too, as in the
        // companion.
        Driver driver(record);
        const auto rows = driver.rows();
        const testing::LiteralRun run = testing::scanRun(record);
        // The expected count is that of the literal scan, not of the program's report.
        const auto count = static_cast<std::int32_t>(run.initials.size());
        const std::string* countRow = findRow(rows, "候補数 ");
        ASSERT_NE(countRow, nullptr) << record;
        EXPECT_EQ(countRow->substr(0, countRow->find("件") + 3), "候補数 " + std::to_string(count) + "件") << record;
        const std::string* kept = findRow(rows, "記録 ");
        ASSERT_NE(kept, nullptr) << record;
        EXPECT_EQ(withoutSpaces(kept->substr(kept->find("戦") + 3)), record) << record;
        const std::string* next = findRow(rows, "この先の戦闘");
        if (count == 0) {
            EXPECT_EQ(next, nullptr) << record;
            continue;
        }
        ASSERT_NE(next, nullptr) << record;
        EXPECT_EQ(withoutSpaces(next->substr(std::string("この先の戦闘").size())), testing::nextLetters(run, 10))
            << record;
        const std::string* position = findRow(rows, "現在乱数位置: ");
        if (count == 1) {
            const std::int32_t initial = run.initials[0];
            ASSERT_NE(position, nullptr) << record;
            // With one candidate the current position is the initial one plus the battles since
            // the last wipe-out; the initial position itself stays the same in every part.
            EXPECT_EQ(*position, "現在乱数位置: " + testing::shown(initial + run.sinceWipe) +
                                     "  初期乱数位置: " + testing::shown(initial))
                << record;
        } else {
            EXPECT_EQ(position, nullptr) << record;
        }
        for (int pairs = 3; pairs <= 6; ++pairs) {
            const std::string label = "2体組" + std::to_string(pairs) + "回";
            const std::string* line = findRow(rows, label);
            ASSERT_NE(line, nullptr) << record << " " << pairs;
            // Start values outside any distance, so the first candidate sets both; count is above
            // zero here.
            std::int32_t min = 65536, max = -1;
            for (const std::int32_t initial : run.initials) {
                const std::int32_t ahead = testing::distanceTo(initial + run.sinceWipe, pairs);
                min = std::min(min, ahead);
                max = std::max(max, ahead);
            }
            std::string expected = label + distanceWords(min, max);
            if (count == 1) {
                // With one candidate the row also names the stretch's six letters and the position
                // where it begins.
                const std::int32_t begins = run.initials[0] + run.sinceWipe + min;
                expected += testing::sixLetters(begins) + "（" + testing::shown(begins) + "）";
            }
            EXPECT_EQ(withoutSpaces(*line).rfind(expected, 0), 0u) << record << "\n" << *line << "\n" << expected;
            const std::int32_t underway = literalUnderway(run, pairs);
            const std::string sign = "いま途中（6戦中" + std::to_string(underway) + "戦済み）";
            const std::string* below = rowAfter(rows, *line);
            bool signShown = false;
            // Rows indented by two spaces below the pair line belong to it; the sign must be among
            // them exactly when the literal scan says the stretch is underway.
            for (; below != nullptr && below->rfind("  ", 0) == 0; below = rowAfter(rows, *below)) {
                signShown = signShown || withoutSpaces(*below) == sign;
            }
            EXPECT_EQ(signShown, underway > 0) << record << " " << pairs;
        }
    }
}

TEST(Frames, ThePlanCountsDownToTheStretchAndSaysWhenItBeginsAndWhileItIsUnderWay) {
    // One candidate, the battles entered as the sequence brings them: every
    // key takes one battle off each distance, the distance of a stretch
    // that begins with the next battle is marked, and once inside it the
    // line below says how far in.
    Driver driver("CBCDADBCBAAB/CB");
    bool sawBegin = false, sawUnderway = false;
    for (int key = 0; key < 40; ++key) {
        const testing::LiteralRun run = testing::scanRun(driver.session().record());
        ASSERT_EQ(run.initials.size(), 1u);
        const std::int32_t current = run.initials[0] + run.sinceWipe;
        const Frame frame = driver.frame();
        const auto rows = screenText(frame);
        for (int pairs = 3; pairs <= 6; ++pairs) {
            const std::string label = "2体組" + std::to_string(pairs) + "回";
            const auto at = std::find_if(rows.begin(), rows.end(), [&](const std::string& r) { return r.rfind(label, 0) == 0; });
            ASSERT_NE(at, rows.end()) << pairs;
            // The distance to the stretch must shrink by one with each key entered.
            const std::int32_t ahead = testing::distanceTo(current, pairs);
            EXPECT_EQ(withoutSpaces(*at).rfind(label + distanceWords(ahead, ahead) + testing::sixLetters(current + ahead), 0), 0u)
                << *at;
            const Line& glyphs = frame.rows[static_cast<std::size_t>(at - rows.begin())];
            const bool marked = std::any_of(glyphs.begin(), glyphs.end(), [](const Glyph& g) { return g.marked; });
            // A row is marked only when its stretch begins with the next battle.
            EXPECT_EQ(marked, ahead == 0) << *at;
            sawBegin = sawBegin || ahead == 0;
            const std::int32_t underway = literalUnderway(run, pairs);
            sawUnderway = sawUnderway || underway > 0;
            if (underway > 0) {
                const std::string* below = rowAfter(rows, *at);
                // Rows holding that label can stand between the pair line and the sign, and are
                // passed over.
                while (below != nullptr && below->find("全滅なら") != std::string::npos) {
                    below = rowAfter(rows, *below);
                }
                ASSERT_NE(below, nullptr);
                EXPECT_EQ(withoutSpaces(*below), "いま途中（6戦中" + std::to_string(underway) + "戦済み）") << pairs;
            }
        }
        // The next battle as the sequence brings it, typed in lower case as a player would.
        driver.press(std::string(1, static_cast<char>('a' + testing::formationAt(current))));
    }
    EXPECT_TRUE(sawBegin);
    EXPECT_TRUE(sawUnderway);
}

TEST(Frames, TheCheckSaysWhetherTheBattleJustEnteredWasTheOneForetold) {
    const std::string record = "CBCDADBCBAAB/CBCD";
    const testing::LiteralRun run = testing::scanRun(record);
    ASSERT_EQ(run.initials.size(), 1u);
    // The battle the single candidate foretells next; other is any letter that is not it.
    const char foretold = static_cast<char>('A' + testing::formationAt(run.initials[0] + run.sinceWipe));
    const char other = foretold == 'A' ? 'B' : 'A';
    const auto checkRow = [](const Driver& d) -> std::string {
        for (const auto& row : d.rows()) {
            if (row.rfind("○ ", 0) == 0 || row.rfind("× ", 0) == 0) {
                return row;
            }
        }
        return "";
    };
    const struct {
        std::string keys;
        std::string check;  // "" for none
    } cases[] = {
        {std::string(1, foretold), std::string("○ 予測どおり") + foretold},
        {std::string(1, other), std::string("× 予測は") + foretold + "でした"},
        {".", std::string("○ 予測どおり") + foretold},
        {std::string("[") + other + foretold + "]", std::string("○ 予測どおり") + foretold},
        {std::string("[") + other, ""},                     // no battle yet
        {std::string(1, foretold) + "<", ""},               // taken back: nothing entered
        {std::string(1, foretold) + "/", ""},               // right after a wipe-out
        {"", ""},                                           // nothing pressed yet
    };
    for (const auto& c : cases) {
        Driver driver(record);
        driver.press(c.keys);
        EXPECT_EQ(checkRow(driver), c.check) << c.keys;
    }
    // Where the candidates split on the battle, there is nothing to check.
    const std::string split = "CBCDA";
    // '?' means the candidates disagree on the next battle, so whatever is entered has nothing to
    // be checked against.
    ASSERT_EQ(testing::nextLetters(testing::scanRun(split), 1), "?");
    for (const char key : {'a', 'b', 'c', 'd'}) {
        Driver driver(split);
        driver.press(std::string(1, key));
        EXPECT_FALSE(driver.answer().check.applies) << key;
        EXPECT_EQ(checkRow(driver), "") << key;
    }
}

TEST(Frames, ASlipBeforeOrAfterAWipeOutIsNamedByPartAndBattleAndMendedWithOneKey) {
    // The true run has one candidate; each slipped variant below has none.
    const std::string truth = "CBCDADBCBAAB/CBCDADBC";
    ASSERT_EQ(testing::scanRun(truth).initials.size(), 1u);
    const struct {
        std::string slipped;
        // A slip after a wipe-out is named by which wipe-out it follows and its battle number
        // within that part; two battles in one part share the prefix as "3・7戦目".
        std::string fix;    // the first fix and its slip line, up to the count
        std::string named;  // beside the caret
    } cases[] = {
        {"CBCDADDCBAAB/CBCDADBC", "1: 7戦目をBに直す  7戦目がDではなくBなら 1件", "7戦目"},
        {"CBCDADBCBAAB/CBCDADDC", "1: 1回目の全滅後7戦目をBに直す  1回目の全滅後7戦目がDではなくBなら 1件",
         "1回目の全滅後7戦目"},
        {"CBCDADDCBAAB/CBCDADDC",
         "1: 7戦目・1回目の全滅後7戦目をB・Bに直す  7戦目がDではなくB、1回目の全滅後7戦目がDではなくBなら 1件",
         "7戦目・1回目の全滅後7戦目"},
        {"CBCDADBCBAAB/CBDDADDC",
         "1: 1回目の全滅後3・7戦目をC・Bに直す  1回目の全滅後3戦目がDではなくC、1回目の全滅後7戦目がDではなくBなら 1件",
         "1回目の全滅後3・7戦目"},
    };
    for (const auto& c : cases) {
        Driver driver(c.slipped);
        ASSERT_EQ(driver.answer().count, 0) << c.slipped;
        // 140 columns keep the longest fix line on one row.
        const auto rows = driver.rows(140, 30);  // the slip line unwrapped
        const std::string* first = findRow(rows, "1: ");
        ASSERT_NE(first, nullptr) << c.slipped;
        EXPECT_EQ(first->rfind(c.fix, 0), 0u) << *first;
        const std::string* caret = rowAfter(rows, *findRow(rows, "記録 "));
        ASSERT_NE(caret, nullptr);
        EXPECT_NE(caret->find("^"), std::string::npos);
        EXPECT_NE(caret->find(" " + c.named), std::string::npos) << *caret;
        // One key brings the record back to the true run with its one candidate.
        driver.press("1");
        EXPECT_EQ(driver.session().record(), truth) << c.slipped;
        EXPECT_EQ(driver.answer().count, 1) << c.slipped;
    }
}

TEST(Frames, EverySizeKeepsTheCountAndTheNextBattlesWithinTheEdge) {
    Answerer answerer;
    const std::vector<std::string> records = {"AABAC.[BC]A", "CBCDADDCBAAB", "", "A[BC", "DDDDDDDD",
                                              "CBCDADBCBAAB/CBCDA", "CBCDADDCBAAB/CBCDADDC", "AB/"};
    // The sizes go down to one row and one column, where layout has no room at all.
    const std::vector<Sized> sizes = {{80, 24}, {120, 40}, {79, 24}, {80, 23}, {60, 15}, {40, 10},
                                      {30, 6},  {20, 3},   {12, 2},  {10, 1},  {200, 60}, {1, 1}};
    for (const auto& record : records) {
        Session session = sessionWith(record);
        const Answer& answer = answerer.answer(record);
        for (const TextForm form : {TextForm::kUtf8, TextForm::kShiftJis}) {
            for (const Sized size : sizes) {
                const Frame frame = composeMain(&answer, session, {}, size.width, size.height, form);
                const std::string where = record + " at " + std::to_string(size.width) + "x" + std::to_string(size.height);
                ASSERT_EQ(static_cast<std::int32_t>(frame.rows.size()), size.height) << where;
                for (const Line& row : frame.rows) {
                    // No row reaches the last column; at width 1 one column is still allowed.
                    EXPECT_LE(widthOf(row), std::max(1, size.width - 1)) << where;
                }
                const auto rows = screenText(frame, form);
                // The count needs two rows and 16 columns; the next battles need a third row and
                // are shown only when there are candidates and battles.
                if (size.height >= 2 && size.width >= 16) {
                    EXPECT_NE(findRow(rows, "候補数 "), nullptr) << where;
                }
                if (size.height >= 3 && size.width >= 16 && answer.count > 0 && answer.record.battles > 0) {
                    EXPECT_NE(findRow(rows, "この先の戦闘 "), nullptr) << where;
                }
            }
        }
    }
}

TEST(Frames, TheRecordRowEndsWithWhatWasEnteredLastAtEveryWidth) {
    // Where earlier battles are left out, the ".." before the latest ones
    // once pushed the last battle past the edge.
    Answerer answerer;
    std::string longRecord;
    // 40 repeats of ABCD: 160 battles, too many to show at these widths.
    for (int i = 0; i < 40; ++i) {
        longRecord += "ABCD";
    }
    // Wipe-outs are left out as battles are, and may be all that is.
    const std::string wipeOuts(40, '/');
    for (const std::string& record : {std::string("ABCDAB[CD]BAD"), longRecord + "[BC]", longRecord + "[BC]A",
                                      longRecord + "/A/", wipeOuts + "ABCDAB"}) {
        Session session = sessionWith(record);
        const Answer& answer = answerer.answer(record);
        const std::string last(lastBattle(record));
        // Every width from 24 to 90 is tried, so no cut point can hide the last battle.
        for (std::int32_t width = 24; width <= 90; ++width) {
            const auto rows = screenText(composeMain(&answer, session, {}, width, 24, TextForm::kUtf8));
            const std::string* row = findRow(rows, "記録 ");
            ASSERT_NE(row, nullptr) << record << " at " << width;
            const std::string where = record + " at " + std::to_string(width) + ": " + *row;
            // Whole, after a space.
            ASSERT_GT(row->size(), last.size()) << where;
            EXPECT_EQ(row->substr(row->size() - last.size() - 1), " " + last) << where;
        }
    }
}

TEST(Frames, AHugeTerminalsFrameTakesMemoryForWhatItShows) {
    // A terminal may report 65535 x 65535; its frame's bytes once had room
    // made for every cell, some 4 GiB.
    Answerer answerer;
    const Session session = sessionWith("AB");
    // The largest size a terminal can report: the frame must still cost memory only for what it
    // shows.
    const Frame frame = composeMain(&answerer.answer("AB"), session, {}, 65535, 65535, TextForm::kUtf8);
    const std::string bytes = serializeFrame(frame);
    // The cursor moves to row 65535, column 1, so the last row is still addressed.
    EXPECT_NE(bytes.find("\x1b[65535;1H"), std::string::npos);
    // Under 16 MiB, far below the room one byte per cell would take.
    EXPECT_LT(bytes.capacity(), std::size_t{16} << 20);
}

TEST(Frames, ShiftJisFramesSayTheSameAsUtf8Ones) {
    Answerer answerer;
    for (const std::string record : {"AABAC.[BC]A", "CBCDADDCBAAB", "", "CBCDADBCBAAB/CBCDA", "CBCDADBCBAAB/CBCDADDC"}) {
        Session session = sessionWith(record);
        const Answer& answer = answerer.answer(record);
        for (const Sized size : {Sized{80, 24}, Sized{50, 12}}) {
            // Converting the Shift_JIS frame back must give the same rows, so neither form drops
            // or adds text.
            EXPECT_EQ(screenText(composeMain(&answer, session, {}, size.width, size.height, TextForm::kShiftJis),
                                 TextForm::kShiftJis),
                      screenText(composeMain(&answer, session, {}, size.width, size.height, TextForm::kUtf8)))
                << record;
        }
    }
}

TEST(Frames, NotesSayWhereTheRecordIsNotKept) {
    Answerer answerer;
    const Answer& answer = answerer.answer("AB");
    // A store that always fails: after 'c' and a save, the session reports the failure, and the
    // save note names the path.
    MemoryStore failing;
    failing.failing = true;
    Session session("AB", &failing);
    session.press(characterKey('c'));
    session.save();
    // A path with a control character is shown, never obeyed.
    const std::string path = "/home/u\x1b[2J/record.txt";
    const struct {
        LoadStatus load;
        const Session* session;
        std::string note;
    } cases[] = {
        {LoadStatus::kCorrupt, nullptr, "記録ファイルの中身が正しくありません"},
        {LoadStatus::kUnreadable, nullptr, "記録ファイルを読めません"},
        {LoadStatus::kNoFolder, nullptr, "記録の保存先が分かりません"},
        {LoadStatus::kLoaded, &session, "記録を保存できません: /home/u?[2J/record.txt"},
    };
    const Session plain = sessionWith("AB");
    for (const auto& c : cases) {
        const Frame frame =
            composeMain(&answer, c.session ? *c.session : plain, {c.load, path}, 120, 30, TextForm::kUtf8);
        std::string all;
        for (const auto& row : screenText(frame)) {
            all += row;
        }
        EXPECT_NE(all.find(c.note), std::string::npos) << c.note;
        // No escape byte reaches any row, whatever the note holds.
        EXPECT_EQ(all.find('\x1b'), std::string::npos) << c.note;
    }
}

// --- The report view ------------------------------------------------------------

std::vector<std::string> linesOf(const std::string& text) {
    // Splits on '\n' without a trailing empty line: "a\nb\n" gives {"a", "b"}, "a\n\nb" gives
    // {"a", "", "b"}, text without a newline is one line, and empty text gives none.
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        // With no more newlines the last piece runs to the end, and at jumps past the text.
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// The view's options must yield the same report as these flags give the program; both sides are
// Shift_JIS, so bytes are compared without conversion.
TEST(ReportView, PagesThroughTheWholeReportByteForByte) {
    // Longer than the lines kept at once, so that the view makes the report
    // again as it goes, both ways.
    PredictionOptions options;
    options.listLimit = 2500;
    options.showPairForecast = true;
    options.pairMinimum = 6;
    ReportView view(options, TextForm::kShiftJis);
    view.open("A", nullptr);
    const auto expected = linesOf(reportFor("A", {"-m2500", "-b10", "-a6"}));
    // More than a window's lines plus 100, so paging must leave the lines first kept and make the
    // report again.
    ASSERT_GT(expected.size(), static_cast<std::size_t>(ReportView::kWindowLines) + 100);
    EXPECT_EQ(view.lineCount(), static_cast<std::int64_t>(expected.size()));
    const std::int32_t rows = 23, columns = 200;  // no line wraps at this width
    std::vector<std::string> seen;
    for (int pages = 0; pages < 1000; ++pages) {
        const auto shown = view.visibleRows(rows, columns);
        const std::int64_t top = view.topLine();
        // Each line is recorded once, by its index in the whole report, so the overlap between
        // pages adds nothing twice.
        for (std::size_t r = 0; r < shown.size(); ++r) {
            const std::size_t index = static_cast<std::size_t>(top) + r;
            if (index >= seen.size()) {
                seen.push_back(rowText(shown[r]));
            }
        }
        // Stops once the last line is on screen; the limit of 1000 pages ends a view that never
        // reaches it.
        if (view.lastShownLine() + 1 == view.lineCount()) {
            break;
        }
        view.scroll(Scroll::kPageDown, rows, columns);
    }
    EXPECT_EQ(seen, expected);
    // Back to the top from the end, and down again to the very last row.
    view.scroll(Scroll::kTop, rows, columns);
    EXPECT_EQ(rowText(view.visibleRows(rows, columns)[0]), expected[0]);
    view.scroll(Scroll::kBottom, rows, columns);
    const auto last = view.visibleRows(rows, columns);
    ASSERT_EQ(last.size(), static_cast<std::size_t>(rows));
    EXPECT_EQ(rowText(last.back()), expected.back());
    // At the bottom a line down changes nothing.
    view.scroll(Scroll::kLineDown, rows, columns);  // nothing below the end
    EXPECT_EQ(rowText(view.visibleRows(rows, columns).back()), expected.back());
    view.scroll(Scroll::kPageUp, rows, columns);
    // From the bottom the top is size - rows; a page up moves by rows - 1, keeping one row in
    // common, so with 23 rows it lands 22 lines higher.
    EXPECT_EQ(rowText(view.visibleRows(rows, columns)[0]),
              expected[expected.size() - static_cast<std::size_t>(rows) - static_cast<std::size_t>(rows - 1)]);
}

TEST(ReportView, LongLinesWrapIntoRowsThatScrollOneByOne) {
    // A record of 3000 dots makes the report echo it as one line of about 18000 bytes.
    const std::string record(3000, '.');
    ReportView view(PredictionOptions{}, TextForm::kUtf8);
    view.open(record, nullptr);
    const auto expected = linesOf(fromSjis(reportFor(record)));
    const std::int32_t columns = 79;
    // The echo runs to 18000 bytes: many rows, each no wider than the view,
    // and together the line itself.
    std::string echo;
    std::int32_t rowsOfEcho = 0;
    // One line down brings the echo line to the top of the view.
    view.scroll(Scroll::kLineDown, 10, columns);  // to the echo line
    for (; rowsOfEcho < 1000 && view.topLine() == 1; ++rowsOfEcho) {
        const auto shown = view.visibleRows(10, columns);
        EXPECT_LE(widthOf(shown[0]), columns);
        echo += rowText(shown[0]);
        view.scroll(Scroll::kLineDown, 10, columns);
    }
    EXPECT_EQ(echo, expected[1]);
    EXPECT_GT(rowsOfEcho, 200);
}

TEST(ReportView, ShowsTheRangeTheAnswerNamesAndSaysWhatItIsAfterAWipeOut) {
    const std::string since = "全滅をはさむ記録はプログラムに渡せないので、最後の全滅のあとの";
    const std::string rest = "戦だけのレポートです。それより前の戦闘を含まないため、候補が多めに出ることがあります。";
    const struct {
        std::string record;
        std::string reported;  // "-" for no report at all
        std::string note;
    } cases[] = {
        {"CBCDADBCBAAB/CBCDA", "CBCDA", since + "5" + rest},
        {"AB//AAB[C", "AAB", since + "3" + rest},
        {"AB/", "-", "全滅のあとの戦闘がまだないので、レポートはありません。"},
        {"/", "-", "全滅のあとの戦闘がまだないので、レポートはありません。"},
        {"AB[C", "AB", ""},  // a group being entered is left out, as the glance leaves it out
        {"AB", "AB", ""},
        {"", "", ""},
    };
    Answerer answerer;
    for (const auto& c : cases) {
        const Answer& answer = answerer.answer(c.record);
        ASSERT_EQ(answer.status, AnswerStatus::kReady) << c.record;
        std::vector<std::string> expected;
        if (!c.note.empty()) {
            expected.push_back(c.note);
        }
        if (c.reported != "-") {
            if (!c.note.empty()) {
                expected.emplace_back();
            }
            for (const auto& line : linesOf(fromSjis(reportFor(c.reported)))) {
                expected.push_back(line);
            }
        }
        for (const TextForm form : {TextForm::kUtf8, TextForm::kShiftJis}) {
            ReportView view(PredictionOptions{}, form);
            // The answer's record tells the view which range to report.
            view.open(c.record, &answer.record);
            EXPECT_EQ(view.lineCount(), static_cast<std::int64_t>(expected.size())) << c.record;
            std::vector<std::string> shown;
            // Five spare rows and 400 columns: every line fits unwrapped and nothing is cut off.
            for (const Line& row : view.visibleRows(static_cast<std::int32_t>(expected.size()) + 5, 400)) {
                shown.push_back(form == TextForm::kUtf8 ? rowText(row) : fromSjis(rowText(row)));
            }
            EXPECT_EQ(shown, expected) << c.record;
        }
    }
}

TEST(ReportView, WithNoAnswerToGoByTheWholeRecordIsReportedAsTheProgramReadsIt) {
    // A group still open: the program's own diagnostic.
    ReportView view(PredictionOptions{}, TextForm::kUtf8);
    // Without an answer the whole record, open group and all, goes to the program, which refuses
    // it.
    view.open("AB[C", nullptr);
    const auto rows = view.visibleRows(5, 79);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rowText(rows[0]), "skirmcast: 敵出現パターン文字列が不正です");
    EXPECT_EQ(rowText(rows[1]), "AB[C");
    // The caret stands at column 4, one past the last character of the four-character record.
    EXPECT_EQ(rowText(rows[2]), "    ^");
}

}  // namespace
}  // namespace skirmcast::live
