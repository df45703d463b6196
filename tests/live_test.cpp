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
#include "report_facts.hpp"
#include "sjis.hpp"

namespace skirmcast::live {
namespace {

using testing::fromSjis;
using testing::toSjis;
using testing::ReportFacts;

// --- Helpers -----------------------------------------------------------------

Key keyFor(char c) {
    return c == '<' ? Key{KeyCode::kBackspace} : characterKey(c);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A folder of the test's own, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder() {
        // In the system's temporary folder (TMPDIR).
        std::string name = (std::filesystem::temp_directory_path() / "skirmcast-live-XXXXXX").string();
        path = mkdtemp(name.data()) != nullptr ? name : "";
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path.empty()) {
            std::filesystem::remove_all(path, ignored);
        }
    }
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
    std::string path;
};

// The program's report for a record, run in process as the one-shot
// program runs: standard output's bytes.
std::string reportFor(const std::string& record, const std::vector<std::string>& options = {}) {
    std::vector<std::string> args{"skirmcast"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(record);
    std::vector<const char*> argv;
    for (const auto& a : args) {
        argv.push_back(a.c_str());
    }
    argv.push_back(nullptr);
    MemorySource input("");
    StringSink out, err;
    RunEnvironment environment{input, out, err};
    runProgram(static_cast<int>(args.size()), argv.data(), environment);
    return out.bytes;
}

ReportFacts factsOf(const std::string& sjisReport) {
    return testing::factsOfReport(fromSjis(sjisReport));
}

// Answers as the companion makes them, storage and all.
class Answerer {
public:
    Answerer() { EXPECT_TRUE(acquireStorage(storage_, std::calloc, std::free)); }
    ~Answerer() { releaseStorage(storage_, std::free); }
    const Answer& answer(const std::string& record, const PredictionOptions& options = {}) {
        answerRecord(record, options, predictionBuffers(storage_), *scratch_, answer_);
        return answer_;
    }

private:
    WorkingStorage storage_;
    std::unique_ptr<AnswerScratch> scratch_ = std::make_unique<AnswerScratch>();
    Answer answer_;
};

std::string rowText(const Line& line) {
    std::string text;
    for (const Glyph& g : line) {
        text.append(g.bytes.data(), g.size);
    }
    return text;
}

std::vector<std::string> screenText(const Frame& frame, TextForm form = TextForm::kUtf8) {
    std::vector<std::string> rows;
    for (const Line& line : frame.rows) {
        rows.push_back(form == TextForm::kUtf8 ? rowText(line) : fromSjis(rowText(line)));
    }
    return rows;
}

const std::string* findRow(const std::vector<std::string>& rows, const std::string& start) {
    for (const auto& row : rows) {
        if (row.rfind(start, 0) == 0) {
            return &row;
        }
    }
    return nullptr;
}

std::string withoutSpaces(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

Session sessionWith(const std::string& record, MemoryStore* store = nullptr) {
    return Session(record, store);
}

// --- Record edits --------------------------------------------------------------

TEST(RecordEdits, FollowTheTableThePageFollows) {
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
        MemoryStore store;
        Session session("", &store);
        for (const char c : keys) {
            if (session.press(keyFor(c)).recordChanged) {
                session.save();
            }
        }
        EXPECT_EQ(session.record(), expected) << "keys " << keys;
        EXPECT_EQ(store.saved, expected) << "keys " << keys;
        EXPECT_TRUE(isWellFormedRecord(session.record())) << "keys " << keys;
        ++cases;
    }
    EXPECT_GT(cases, 20);
}

TEST(RecordEdits, StopAtTheLengthTheProgramReads) {
    const std::string full(static_cast<std::size_t>(kMaxPatternLength), 'A');
    Session session = sessionWith(full);
    for (const char c : {'B', '.', '['}) {
        EXPECT_FALSE(session.press(characterKey(c)).recordChanged) << c;
        EXPECT_EQ(session.notice(), Notice::kRecordFull) << c;
        EXPECT_EQ(session.record(), full);
    }
    EXPECT_TRUE(session.press({KeyCode::kBackspace}).recordChanged);
    EXPECT_EQ(session.notice(), Notice::kNone);
    EXPECT_EQ(session.record().size(), full.size() - 1);
    EXPECT_TRUE(session.press(characterKey('d')).recordChanged);
    EXPECT_EQ(session.record().back(), 'D');
}

TEST(RecordEdits, BattlesAreFoundAndReplacedWhole) {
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
        {"full-width forms", {"Ａｂ［］．　"}, "A b [ ] .  "},
        {"full-width cut across reads", {"\xef\xbc", "\xa1"}, "A"},
        {"other characters", {"あé表"}, ""},
        {"malformed", {"\xff\xc3(a"}, "( a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(describe(decode(c.bytes)), c.keys) << c.name;
    }
}

TEST(Keys, ALoneEscapeWaitsForTheRestThenStandsAlone) {
    EXPECT_EQ(describe(decode({"\x1b"}, TextForm::kUtf8, true)), "Esc");
    EXPECT_EQ(describe(decode({"\x1b\x1b"}, TextForm::kUtf8, true)), "Esc Esc");
    // A sequence cut short is dropped, and what follows is read afresh.
    KeyDecoder decoder(TextForm::kUtf8);
    std::vector<Key> keys;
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
    EXPECT_EQ(describe(decode({toSjis("ＡＢ［］．？１")}, TextForm::kShiftJis)), "A B [ ] . ? 1");
    const std::string wide = toSjis("Ｃ");
    EXPECT_EQ(describe(decode({wide.substr(0, 1), wide.substr(1)}, TextForm::kShiftJis)), "C");
    // Read as UTF-8 the same bytes are no keys, not stray letters.
    EXPECT_EQ(describe(decode({toSjis("ア")})), "A");
}

// --- The record file -------------------------------------------------------------

TEST(RecordFile, IsStrictAndCanonical) {
    for (const std::string& record : std::vector<std::string>{"", "A", "ABCD.[BC][]", "AB[C", "[", std::string(65536, '.')}) {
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
        {"a NUL", std::string("skirmcast record 1\nA\0B\n", 23)},
        {"too long", "skirmcast record 1\n" + std::string(65537, 'A') + "\n"},
        {"garbage", "\x89PNG\r\n\x1a\n"},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(decodeRecordFile(c.bytes)) << c.name;
    }
}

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
        const auto lookup = [&](const char* name) -> const char* {
            const auto it = c.environment.find(name);
            return it == c.environment.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(recordFolder(lookup, c.windows), c.folder);
    }
}

TEST(RecordFile, SavesWholeAndReadsBack) {
    ScratchFolder scratch;
    const std::string folder = scratch.path + "/state/skirmcast";  // made on the first save
    FileStore store(folder);
    std::string record = "unchanged";
    EXPECT_EQ(store.load(record), LoadStatus::kFresh);
    EXPECT_EQ(record, "unchanged");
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
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(RecordFile, FaultsAreToldApartAndNeverOverwriteWhatIsThere) {
    ScratchFolder scratch;
    // Garbage where the record should be: refused, and left as it was.
    {
        const std::string folder = scratch.path + "/corrupt";
        mkdir(folder.c_str(), 0700);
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
        EXPECT_EQ(store.load(record), LoadStatus::kUnreadable);
        EXPECT_FALSE(store.save("AB"));
        EXPECT_EQ(scratch.entries("/folder"), std::vector<std::string>{"record.txt"});
    }
    // A file where the folder should be: nothing can be saved.
    {
        std::ofstream(scratch.path + "/file") << "x";
        FileStore store(scratch.path + "/file/skirmcast");
        std::string record;
        EXPECT_EQ(store.load(record), LoadStatus::kUnreadable);
        EXPECT_FALSE(store.save("AB"));
    }
    // No data folder at all.
    {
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
    const auto previous = signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = old;
    tiny.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const bool saved = store.save("ABCD");
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved);
    EXPECT_EQ(readFile(store.path()), encodeRecordFile("ABC"));
    EXPECT_EQ(scratch.entries(), std::vector<std::string>{"record.txt"});
}

// --- The session -------------------------------------------------------------------

TEST(Session, ClearingAsksFirstAndOnlyYesClears) {
    MemoryStore store;
    Session session("AB", &store);
    for (const Key& answer : {characterKey('n'), Key{KeyCode::kEnter}, Key{KeyCode::kEscape}, characterKey('x')}) {
        EXPECT_FALSE(session.press(characterKey('x')).recordChanged);
        EXPECT_EQ(session.view(), View::kConfirmClear);
        EXPECT_FALSE(session.press(answer).recordChanged);
        EXPECT_EQ(session.view(), View::kMain);
        EXPECT_EQ(session.record(), "AB");
    }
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
    EXPECT_TRUE(session.press(characterKey('r')).openReport);
    EXPECT_EQ(session.view(), View::kReport);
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
    EXPECT_TRUE(session.press(characterKey('q')).quit);
    EXPECT_TRUE(session.press(characterKey('Q')).quit);
    session.press(characterKey('r'));
    EXPECT_TRUE(session.press({KeyCode::kInterrupt}).quit);
    session.press(characterKey('q'));
    session.press(characterKey('x'));
    EXPECT_TRUE(session.press({KeyCode::kInterrupt}).quit);
}

TEST(Session, AFixActsOnTheRecordItWasOfferedFor) {
    Fix one;
    one.battleCount = 1;
    one.battles = {3, 0};
    one.letters = {'A', 'A'};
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
    EXPECT_EQ(session.keeping(), Keeping::kSaved);
    session.press(characterKey('a'));
    store.failing = true;
    session.save();
    EXPECT_EQ(session.keeping(), Keeping::kFailed);
    store.failing = false;
    session.press(characterKey('b'));
    session.save();
    EXPECT_EQ(session.keeping(), Keeping::kSaved);
    EXPECT_EQ(store.saved, "AB");
    EXPECT_EQ(sessionWith("A").keeping(), Keeping::kNotKept);
}

// --- Frames ----------------------------------------------------------------------

struct Sized {
    std::int32_t width, height;
};

TEST(Frames, TheGlanceSaysWhatTheReportSays) {
    Answerer answerer;
    const std::vector<std::string> records = {"AABAC.[BC]A", "CBCDADBCBAAB", "ACCCACACACDA", "AAB", "DDB[AB]C", ""};
    for (const auto& record : records) {
        Session session = sessionWith(record);
        const Answer& answer = answerer.answer(record);
        const Frame frame = composeMain(&answer, session, {}, 80, 24, TextForm::kUtf8);
        const auto rows = screenText(frame);
        const ReportFacts facts = factsOf(reportFor(record));
        const std::string* count = findRow(rows, "候補数 ");
        ASSERT_NE(count, nullptr) << record;
        EXPECT_EQ(count->substr(0, count->find("件") + 3), "候補数 " + std::to_string(facts.count) + "件") << record;
        const std::string* position = findRow(rows, "現在乱数位置: ");
        if (facts.count == 1) {
            ASSERT_NE(position, nullptr) << record;
            EXPECT_EQ(*position, "現在乱数位置: " + facts.current + "  初期乱数位置: " + facts.initial) << record;
        } else {
            EXPECT_EQ(position, nullptr) << record;
        }
        const std::string* next = findRow(rows, "この先の戦闘");
        if (record.empty() || facts.count == 0) {
            EXPECT_EQ(next, nullptr) << record;
        } else {
            ASSERT_NE(next, nullptr) << record;
            EXPECT_EQ(withoutSpaces(next->substr(std::string("この先の戦闘").size())), facts.letters) << record;
        }
        const std::string* kept = findRow(rows, "記録 ");
        ASSERT_NE(kept, nullptr) << record;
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
    for (std::size_t t = 0; t < facts.letters.size(); ++t) {
        const std::string label = std::to_string(t + 1) + "戦先: ";
        EXPECT_EQ(all.find(label) != std::string::npos, facts.letters[t] == '?') << label;
    }
    // «3戦先: C 15件、D 3件、B 1件»: likeliest first, adding up to the count.
    std::string_view split = all;
    split.remove_prefix(std::min(split.size(), split.find("3戦先: ")));
    ASSERT_TRUE(testing::consume(split, "3戦先: "));
    std::vector<long> counts;
    for (bool more = true; more;) {
        ASSERT_TRUE(!split.empty() && split[0] >= 'A' && split[0] <= 'D');
        split.remove_prefix(1);
        long n = 0;
        ASSERT_TRUE(testing::consume(split, " ") && testing::consumeNumber(split, n) && testing::consume(split, "件"));
        counts.push_back(n);
        more = testing::consume(split, "、");
    }
    ASSERT_GE(counts.size(), 2u);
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
    ASSERT_TRUE(answer.showSlips);
    std::array<Fix, kMaxFixes> fixes{};
    const std::int32_t count = fixesOf(answer, fixes);
    ASSERT_GT(count, 0);
    session.offerFixes(fixes.data(), count, record);
    const auto rows = screenText(composeMain(&answer, session, {}, 80, 24, TextForm::kUtf8));
    EXPECT_NE(findRow(rows, "候補数 0件  当てはまる乱数位置がありません"), nullptr);
    const std::string* first = findRow(rows, "1: ");
    ASSERT_NE(first, nullptr);
    const SlipGroup& group = answer.slips->groups[0];
    const std::string battle = std::to_string(group.battles[0]);
    const std::string brought(1, static_cast<char>('A' + group.brought[0]));
    const std::string entered(1, record[static_cast<std::size_t>(group.battles[0] - 1)]);
    const std::string expected =
        "1: " + battle + "戦目を" + brought + "に直す  " + battle + "戦目が" + entered + "ではなく" + brought + "なら ";
    EXPECT_EQ(first->rfind(expected, 0), 0u) << *first;
    // The caret stands under the slipped battle of the record.
    const auto kept = std::find_if(rows.begin(), rows.end(), [](const std::string& r) { return r.rfind("記録 ", 0) == 0; });
    ASSERT_NE(kept, rows.end());
    ASSERT_NE(kept + 1, rows.end());
    const std::string& caret = *(kept + 1);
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
    EXPECT_GT(answerer.answer(session.record()).count, 0);
}

TEST(Frames, EverySizeKeepsTheCountAndTheNextBattlesWithinTheEdge) {
    Answerer answerer;
    const std::vector<std::string> records = {"AABAC.[BC]A", "CBCDADDCBAAB", "", "A[BC", "DDDDDDDD"};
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
                    EXPECT_LE(widthOf(row), std::max(1, size.width - 1)) << where;
                }
                const auto rows = screenText(frame, form);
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

TEST(Frames, TheRecordRowEndsWithTheLatestBattleAtEveryWidth) {
    // Where earlier battles are left out, the ".." before the latest ones
    // once pushed the last battle past the edge.
    Answerer answerer;
    std::string longRecord;
    for (int i = 0; i < 40; ++i) {
        longRecord += "ABCD";
    }
    for (const std::string& record : {std::string("ABCDAB[CD]BAD"), longRecord + "[BC]", longRecord + "[BC]A"}) {
        Session session = sessionWith(record);
        const Answer& answer = answerer.answer(record);
        const std::string last(lastBattle(record));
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
    const Frame frame = composeMain(&answerer.answer("AB"), session, {}, 65535, 65535, TextForm::kUtf8);
    const std::string bytes = serializeFrame(frame);
    EXPECT_NE(bytes.find("\x1b[65535;1H"), std::string::npos);
    EXPECT_LT(bytes.capacity(), std::size_t{16} << 20);
}

TEST(Frames, ShiftJisFramesSayTheSameAsUtf8Ones) {
    Answerer answerer;
    for (const std::string record : {"AABAC.[BC]A", "CBCDADDCBAAB", ""}) {
        Session session = sessionWith(record);
        const Answer& answer = answerer.answer(record);
        for (const Sized size : {Sized{80, 24}, Sized{50, 12}}) {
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
        EXPECT_EQ(all.find('\x1b'), std::string::npos) << c.note;
    }
}

// --- The report view ------------------------------------------------------------

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

TEST(ReportView, PagesThroughTheWholeReportByteForByte) {
    // Longer than the lines kept at once, so that the view makes the report
    // again as it goes, both ways.
    PredictionOptions options;
    options.listLimit = 2500;
    options.showPairForecast = true;
    options.pairMinimum = 6;
    ReportView view(options, TextForm::kShiftJis);
    view.open("A");
    const auto expected = linesOf(reportFor("A", {"-m2500", "-b10", "-a6"}));
    ASSERT_GT(expected.size(), static_cast<std::size_t>(ReportView::kWindowLines) + 100);
    EXPECT_EQ(view.lineCount(), static_cast<std::int64_t>(expected.size()));
    const std::int32_t rows = 23, columns = 200;  // no line wraps at this width
    std::vector<std::string> seen;
    for (int pages = 0; pages < 1000; ++pages) {
        const auto shown = view.visibleRows(rows, columns);
        const std::int64_t top = view.topLine();
        for (std::size_t r = 0; r < shown.size(); ++r) {
            const std::size_t index = static_cast<std::size_t>(top) + r;
            if (index >= seen.size()) {
                seen.push_back(rowText(shown[r]));
            }
        }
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
    view.scroll(Scroll::kLineDown, rows, columns);  // nothing below the end
    EXPECT_EQ(rowText(view.visibleRows(rows, columns).back()), expected.back());
    view.scroll(Scroll::kPageUp, rows, columns);
    EXPECT_EQ(rowText(view.visibleRows(rows, columns)[0]),
              expected[expected.size() - static_cast<std::size_t>(rows) - static_cast<std::size_t>(rows - 1)]);
}

TEST(ReportView, LongLinesWrapIntoRowsThatScrollOneByOne) {
    const std::string record(3000, '.');
    ReportView view(PredictionOptions{}, TextForm::kUtf8);
    view.open(record);
    const auto expected = linesOf(fromSjis(reportFor(record)));
    const std::int32_t columns = 79;
    // The echo runs to 18000 bytes: many rows, each no wider than the view,
    // and together the line itself.
    std::string echo;
    std::int32_t rowsOfEcho = 0;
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

TEST(ReportView, AnOpenGroupShowsTheProgramsDiagnostic) {
    ReportView view(PredictionOptions{}, TextForm::kUtf8);
    view.open("AB[C");
    const auto rows = view.visibleRows(5, 79);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rowText(rows[0]), "skirmcast: 敵出現パターン文字列が不正です");
    EXPECT_EQ(rowText(rows[1]), "AB[C");
    EXPECT_EQ(rowText(rows[2]), "    ^");
}

}  // namespace
}  // namespace skirmcast::live
