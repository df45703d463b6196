// The companion (`skirmcast --live`) at a real pseudo-terminal: keys typed,
// the screen read back through a terminal emulator model and held against
// the one-shot program's report for the same record; the terminal given
// back as it was on every way out; the record kept between runs, and its
// file's faults told and survived.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "literal_run.hpp"
#include "live_terminal.hpp"
#include "process.hpp"
#include "report_facts.hpp"
#include "sjis.hpp"

namespace skirmcast {
namespace {

using testing::Companion;
using testing::fromSjis;
using testing::LaunchOptions;
using testing::ScreenModel;

// A state folder of the test's own, removed with everything in it.
class StateFolder {
public:
    StateFolder() {
        // In the system's temporary folder (TMPDIR).
        std::string name = (std::filesystem::temp_directory_path() / "skirmcast-live-XXXXXX").string();
        path = mkdtemp(name.data()) != nullptr ? name : "";
    }
    ~StateFolder() {
        std::error_code ignored;
        if (!path.empty()) {
            std::filesystem::remove_all(path, ignored);
        }
    }
    std::string recordPath() const { return path + "/skirmcast/record.txt"; }
    std::string read() const {
        std::ifstream in(recordPath(), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    void write(const std::string& bytes) const {
        mkdir((path + "/skirmcast").c_str(), 0700);
        std::ofstream(recordPath(), std::ios::binary) << bytes;
    }
    std::string path;
};

LaunchOptions in(const StateFolder& state, std::vector<std::string> args = {"--live"}) {
    LaunchOptions options;
    options.stateHome = state.path;
    options.args = std::move(args);
    return options;
}

std::string fileOf(const std::string& record) {
    return "skirmcast record 1\n" + record + "\n";
}

bool started(const ScreenModel& s) {
    return s.alternateScreen() && s.find("候補数 ") >= 0 && s.contains("Q: 終了");
}

// The one-shot program's report for a record, through pipes, in UTF-8.
std::string reportOf(const std::string& record, std::vector<std::string> options = {}) {
    std::vector<std::string> argv{"skirmcast"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(record);
    return fromSjis(testing::runProcess(SKIRMCAST_EXE, argv).out);
}

struct Facts {
    std::string count, current, initial, letters;
};

// What the glance must say, read from the report's own text.
Facts factsOf(const std::string& report) {
    const testing::ReportFacts facts = testing::factsOfReport(report);
    return {std::to_string(facts.count), facts.current, facts.initial, facts.letters};
}

std::string letterRow(const ScreenModel& s) {
    const int r = s.find("この先の戦闘");
    if (r < 0) return "";
    std::string text = s.row(r).substr(std::string("この先の戦闘").size());
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

void expectSameModes(const termios& a, const termios& b) {
    EXPECT_EQ(a.c_iflag, b.c_iflag);
    EXPECT_EQ(a.c_oflag, b.c_oflag);
    EXPECT_EQ(a.c_cflag, b.c_cflag);
    EXPECT_EQ(a.c_lflag, b.c_lflag);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.c_cc), NCCS),
              std::string(reinterpret_cast<const char*>(b.c_cc), NCCS));
}

// The screen as it was before the companion: the main screen, the cursor
// shown, lines wrapping at the edge again.
void expectTerminalGivenBack(Companion& c) {
    c.settle();  // whatever it wrote last is read before it is judged
    expectSameModes(c.modes(), c.before);
    EXPECT_FALSE(c.screen.alternateScreen());
    EXPECT_TRUE(c.screen.cursorVisible());
    EXPECT_TRUE(c.screen.autowrap());
}

TEST(Companion, TheGlanceSaysWhatTheReportSays) {
    for (const std::string record : {"aabac.[bc]a", "CBCDADBCBAAB", "ACCCACACACDA"}) {
        StateFolder state;
        Companion c(in(state));
        ASSERT_TRUE(c.waitFor(started)) << record;
        EXPECT_NE(c.screen.find("候補数 65536件"), -1);
        c.type(record);
        std::string upper = record;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // The record's row: its battles one by one, a group as one.
        std::string battles;
        int count = 0;
        bool inGroup = false;
        for (const char ch : upper) {
            if (!inGroup) {
                battles += battles.empty() ? "" : " ";
                ++count;
            }
            battles += ch;
            inGroup = ch == '[' || (inGroup && ch != ']');
        }
        const Facts facts = factsOf(reportOf(upper));
        ASSERT_TRUE(c.waitForText("候補数 " + facts.count + "件")) << record;
        ASSERT_TRUE(c.waitFor([&](const ScreenModel& s) { return letterRow(s) == facts.letters; })) << record;
        if (facts.count == "1") {
            EXPECT_NE(c.screen.find("現在乱数位置: " + facts.current + "  初期乱数位置: " + facts.initial), -1);
        }
        // The record as typed, and the keys that work, at the bottom.
        EXPECT_NE(c.screen.find("記録 " + std::to_string(count) + "戦 " + battles), -1) << record;
        EXPECT_NE(c.screen.row(c.screen.height() - 1).find("Q: 終了"), std::string::npos);
        c.type("q");
        ASSERT_EQ(c.next(), Companion::Event::kExited);
        EXPECT_EQ(c.status, 0);
        expectTerminalGivenBack(c);
        EXPECT_EQ(state.read(), fileOf(upper));
    }
}

TEST(Companion, OptionsApplyAsInAOneShotRun) {
    StateFolder state;
    Companion c(in(state, {"-a", "1", "--live", "-b", "4"}));
    ASSERT_TRUE(c.waitFor(started));
    c.type("aabac.[bc]a");
    const Facts facts = factsOf(reportOf("AABAC.[BC]A", {"-b", "4"}));
    ASSERT_EQ(facts.letters.size(), 4u);
    ASSERT_TRUE(c.waitFor([&](const ScreenModel& s) { return letterRow(s) == facts.letters; }));
    EXPECT_NE(c.screen.find("2体組1回"), -1);
    EXPECT_EQ(c.screen.find("2体組0回"), -1);
    // The report view shows the report of those options.
    c.type("r");
    const std::string report = reportOf("AABAC.[BC]A", {"-a", "1", "-b", "4"});
    std::vector<std::string> lines;
    std::istringstream split(report);
    for (std::string line; std::getline(split, line);) lines.push_back(line);
    ASSERT_TRUE(c.waitFor([&](const ScreenModel& s) { return s.row(0) == lines[0] && s.row(3) == lines[3]; }));
    for (int r = 0; r < c.screen.height() - 1 && r < static_cast<int>(lines.size()); ++r) {
        // Rows are wrapped at the width; the first row of a line starts it.
        if (lines[static_cast<std::size_t>(r)].size() < 60) {
            EXPECT_EQ(c.screen.row(r), lines[static_cast<std::size_t>(r)].substr(0, lines[static_cast<std::size_t>(r)].find_last_not_of(' ') + 1)) << r;
        } else {
            break;
        }
    }
    // To the end, where the table's last row stands at the bottom.
    c.type("\x1b[F");
    ASSERT_TRUE(c.waitFor([&](const ScreenModel& s) { return s.row(s.height() - 2) == lines.back(); }));
    c.type("q");
    ASSERT_TRUE(c.waitFor(started));
    c.type("q");
    EXPECT_EQ(c.next(), Companion::Event::kExited);
}

TEST(Companion, OtherLocalesGetTheShiftJisBytes) {
    StateFolder state;
    LaunchOptions options = in(state);
    options.locale = "C";
    Companion c(options);
    ASSERT_TRUE(c.waitFor(started));
    c.type("CBCDADBCBAAB");
    const Facts facts = factsOf(reportOf("CBCDADBCBAAB"));
    ASSERT_TRUE(c.waitForText("現在乱数位置: " + facts.current));
    EXPECT_NE(c.screen.find("候補数 1件"), -1);
    c.type("q");
    EXPECT_EQ(c.next(), Companion::Event::kExited);
    expectTerminalGivenBack(c);
}

TEST(Companion, EveryWayOutGivesTheTerminalBack) {
    const struct {
        const char* name;
        std::string keys;
        int signal;  // sent to the companion, when no key ends it
        Companion::Event event;
        int status;
    } ways[] = {
        {"q", "q", 0, Companion::Event::kExited, 0},
        {"Q", "Q", 0, Companion::Event::kExited, 0},
        {"Ctrl-C", "\x03", 0, Companion::Event::kKilled, SIGINT},
        {"Ctrl-\\", "\x1c", 0, Companion::Event::kKilled, SIGQUIT},
        {"SIGTERM", "", SIGTERM, Companion::Event::kKilled, SIGTERM},
        {"SIGHUP", "", SIGHUP, Companion::Event::kKilled, SIGHUP},
        {"SIGINT", "", SIGINT, Companion::Event::kKilled, SIGINT},
    };
    for (const auto& way : ways) {
        StateFolder state;
        Companion c(in(state));
        ASSERT_TRUE(c.waitFor(started)) << way.name;
        EXPECT_NE(c.modes().c_lflag & ICANON, c.before.c_lflag & ICANON) << way.name;
        c.type("ab");
        ASSERT_TRUE(c.waitForText("記録 2戦")) << way.name;
        if (way.signal != 0) {
            c.signal(way.signal);
        } else {
            c.type(way.keys);
        }
        ASSERT_EQ(c.next(), way.event) << way.name;
        EXPECT_EQ(c.status, way.status) << way.name;
        c.settle();
        expectTerminalGivenBack(c);
        // Every key was kept as it came.
        EXPECT_EQ(state.read(), fileOf("AB")) << way.name;
    }
}

TEST(Companion, AClosedWindowKeepsTheRecord) {
    StateFolder state;
    Companion c(in(state));
    ASSERT_TRUE(c.waitFor(started));
    c.type("abc");
    ASSERT_TRUE(c.waitForText("記録 3戦"));
    c.hangUp();
    const auto event = c.next();
    EXPECT_TRUE(event == Companion::Event::kExited || event == Companion::Event::kKilled);
    EXPECT_EQ(state.read(), fileOf("ABC"));
}

TEST(Companion, CtrlZStopsItAndFgBringsItBack) {
    StateFolder state;
    Companion c(in(state));
    ASSERT_TRUE(c.waitFor(started));
    c.type("aab");
    ASSERT_TRUE(c.waitForText("記録 3戦"));
    c.type("\x1a");
    ASSERT_EQ(c.next(), Companion::Event::kStopped);
    c.settle();
    // Stopped, the shell has the terminal as it was.
    expectTerminalGivenBack(c);
    c.foreground();
    ASSERT_EQ(c.next(), Companion::Event::kContinued);
    ASSERT_TRUE(c.waitFor([](const ScreenModel& s) { return started(s) && s.contains("記録 3戦"); }));
    EXPECT_EQ(c.modes().c_lflag & (ICANON | ECHO), 0u);
    // And it takes keys as before.
    c.type("c");
    ASSERT_TRUE(c.waitForText("記録 4戦"));
    c.type("q");
    EXPECT_EQ(c.next(), Companion::Event::kExited);
    expectTerminalGivenBack(c);
    EXPECT_EQ(state.read(), fileOf("AABC"));
}

TEST(Companion, RedrawsForTheWindowsSize) {
    StateFolder state;
    Companion c(in(state));
    ASSERT_TRUE(c.waitFor(started));
    c.type("aabac.[bc]a");
    const Facts facts = factsOf(reportOf("AABAC.[BC]A"));
    ASSERT_TRUE(c.waitFor([&](const ScreenModel& s) { return letterRow(s) == facts.letters; }));
    EXPECT_NE(c.screen.find("2体組6回"), -1);
    const auto fits = [](const ScreenModel& s) {
        for (int r = 0; r < s.height(); ++r) {
            if (s.rowWidth(r) >= s.width()) return false;
        }
        return true;
    };
    // Small: the count and the next battles stay, nothing runs past the edge.
    c.resize(40, 8);
    ASSERT_TRUE(c.waitFor([&](const ScreenModel& s) {
        return s.find("候補数 19件") >= 0 && s.find("この先の戦闘") >= 0 && s.find("2体組6回") < 0;
    }));
    c.settle();
    EXPECT_TRUE(fits(c.screen));
    EXPECT_EQ(letterRow(c.screen), facts.letters.substr(0, letterRow(c.screen).size()));
    c.resize(24, 3);
    ASSERT_TRUE(c.waitFor([&](const ScreenModel& s) { return s.find("候補数 19件") == 0 && s.find("この先の戦闘") == 1; }));
    c.settle();
    EXPECT_TRUE(fits(c.screen));
    // Large again: everything is back.
    c.resize(100, 30);
    ASSERT_TRUE(c.waitFor([&](const ScreenModel& s) { return s.find("2体組6回") >= 0 && letterRow(s) == facts.letters; }));
    c.settle();
    EXPECT_TRUE(fits(c.screen));
    c.type("q");
    EXPECT_EQ(c.next(), Companion::Event::kExited);
}

TEST(Companion, EscapeSequencesNeverBecomeBattles) {
    StateFolder state;
    Companion c(in(state));
    ASSERT_TRUE(c.waitFor(started));
    // Arrows, paging, function keys, Alt with letters, a mouse report, a lone
    // Escape: none is a battle.
    c.type("\x1b[A\x1b[B\x1bOC\x1b[5~\x1b[15~\x1bOP\x1b" "a\x1b" "b\x1b[<0;3;4M");
    c.type("\x1b");
    usleep(200 * 1000);
    c.type("d");
    ASSERT_TRUE(c.waitForText("記録 1戦 D"));
    c.type("q");
    EXPECT_EQ(c.next(), Companion::Event::kExited);
    EXPECT_EQ(state.read(), fileOf("D"));
}

TEST(Companion, ClearingAsksFirst) {
    StateFolder state;
    Companion c(in(state));
    ASSERT_TRUE(c.waitFor(started));
    c.type("ab");
    ASSERT_TRUE(c.waitForText("記録 2戦"));
    c.type("x");
    ASSERT_TRUE(c.waitForText("記録をすべて消去しますか？"));
    c.type("n");
    ASSERT_TRUE(c.waitFor([](const ScreenModel& s) { return !s.contains("消去しますか") && s.contains("記録 2戦 A B"); }));
    c.type("xy");
    ASSERT_TRUE(c.waitForText("記録 0戦"));
    c.type("q");
    EXPECT_EQ(c.next(), Companion::Event::kExited);
    EXPECT_EQ(state.read(), fileOf(""));
}

TEST(Companion, ASlipIsFixedWithOneKey) {
    StateFolder state;
    Companion c(in(state));
    ASSERT_TRUE(c.waitFor(started));
    c.type("CBCDADDCBAAB");  // the 7th battle of CBCDADBCBAAB written wrong
    ASSERT_TRUE(c.waitForText("候補数 0件  当てはまる乱数位置がありません"));
    ASSERT_TRUE(c.waitFor([](const ScreenModel& s) { return s.find("1: ") >= 0; }));
    const std::string first = c.screen.row(c.screen.find("1: "));
    // «1: 7戦目をBに直す  7戦目がDではなくBなら 1件: ...»
    std::string_view fix = first;
    long battle = 0;
    ASSERT_TRUE(testing::consume(fix, "1: ") && testing::consumeNumber(fix, battle) && testing::consume(fix, "戦目を"))
        << first;
    ASSERT_TRUE(!fix.empty() && fix[0] >= 'A' && fix[0] <= 'D') << first;
    const char letter = fix[0];
    const std::string caretRow = c.screen.row(c.screen.find("記録 ") + 1);
    EXPECT_NE(caretRow.find("^"), std::string::npos);
    EXPECT_NE(caretRow.find(std::to_string(battle) + "戦目"), std::string::npos);
    c.type("1");
    ASSERT_TRUE(c.waitFor([](const ScreenModel& s) { return s.find("候補数 ") >= 0 && !s.contains("候補数 0件"); }));
    c.type("q");
    EXPECT_EQ(c.next(), Companion::Event::kExited);
    std::string fixed = "CBCDADDCBAAB";
    fixed[static_cast<std::size_t>(battle - 1)] = letter;
    EXPECT_EQ(state.read(), fileOf(fixed));
}

// The record's row as the companion shows it: each battle and each
// wipe-out on its own, a group as one.
std::string recordRow(const std::string& record) {
    std::string row;
    int battles = 0;
    bool inGroup = false;
    for (const char c : record) {
        if (!inGroup) {
            row += row.empty() ? "" : " ";
            battles += c == '/' ? 0 : 1;
        }
        row += c;
        inGroup = c == '[' || (inGroup && c != ']');
    }
    return "記録 " + std::to_string(battles) + "戦 " + row;
}

std::string lettersOf(const testing::LiteralRun& run, int from, int count) {
    std::string letters;
    for (int t = 0; t < count; ++t) {
        letters += static_cast<char>('A' + testing::formationAt(run.initials[0] + from + t));
    }
    return letters;
}

TEST(Companion, ARunWithWipeOutsIsFollowedAsTheSequenceReplaysIt) {
    StateFolder state;
    const std::string before = "CBCDADBCBAAB";
    const testing::LiteralRun first = testing::scanRun(before);
    ASSERT_EQ(first.initials.size(), 1u);
    const std::int32_t initial = first.initials[0];
    {
        Companion c(in(state));
        ASSERT_TRUE(c.waitFor(started));
        EXPECT_TRUE(c.screen.contains("/: 全滅"));
        c.type(before);
        ASSERT_TRUE(c.waitForText("現在乱数位置: " + testing::shown(initial + 12)));
        // Wiped out: the next battles are the record's first ones again,
        // the stretches are counted from the initial position, and there is
        // no battle since to report on.
        c.type("/");
        ASSERT_TRUE(c.waitForText(recordRow(before + "/")));
        const testing::LiteralRun wiped = testing::scanRun(before + "/");
        EXPECT_EQ(letterRow(c.screen), testing::nextLetters(wiped, 10));
        EXPECT_EQ(letterRow(c.screen), lettersOf(first, 0, 10));
        EXPECT_TRUE(c.screen.contains("現在乱数位置: " + testing::shown(initial) + "  初期乱数位置: " + testing::shown(initial)));
        for (int pairs = 3; pairs <= 6; ++pairs) {
            const int row = c.screen.find("2体組" + std::to_string(pairs) + "回");
            ASSERT_GE(row, 0) << pairs;
            const std::int32_t ahead = testing::distanceTo(initial, pairs);
            EXPECT_NE(c.screen.row(row).find(testing::sixLetters(initial + ahead) + "（" + testing::shown(initial + ahead) + "）"),
                      std::string::npos)
                << c.screen.row(row);
        }
        c.type("r");
        ASSERT_TRUE(c.waitForText("全滅のあとの戦闘がまだないので、レポートはありません。"));
        c.type("q");
        ASSERT_TRUE(c.waitFor(started));
        // The replay, each battle as foretold and told so.
        const std::string replay = lettersOf(first, 0, 5);
        for (std::size_t k = 0; k < replay.size(); ++k) {
            c.type(std::string(1, static_cast<char>(std::tolower(replay[k]))));
            ASSERT_TRUE(c.waitForText(recordRow(before + "/" + replay.substr(0, k + 1)))) << k;
            EXPECT_TRUE(c.screen.contains(std::string("○ 予測どおり") + replay[k])) << k;
        }
        const testing::LiteralRun replayed = testing::scanRun(before + "/" + replay);
        EXPECT_EQ(letterRow(c.screen), testing::nextLetters(replayed, 10));
        c.type("r");
        ASSERT_TRUE(c.waitForText("最後の全滅のあとの5戦だけのレポート"));
        ASSERT_TRUE(c.waitForText("  " + std::string(1, replay[0]) + ", " + replay[1]));  // the program's echo of them
        c.type("q");
        ASSERT_TRUE(c.waitFor(started));
        // A battle entered wrong after the wipe-out: told at once, named by
        // its part, and mended with one key.
        const char foretold = lettersOf(first, 5, 1)[0];
        const char wrong = foretold == 'D' ? 'C' : 'D';
        c.type(std::string(1, wrong));
        ASSERT_TRUE(c.waitForText(std::string("× 予測は") + foretold + "でした"));
        ASSERT_TRUE(c.waitForText(std::string("1: 1回目の全滅後6戦目を") + foretold + "に直す"));
        c.type("1");
        ASSERT_TRUE(c.waitForText(recordRow(before + "/" + replay + foretold)));
        EXPECT_TRUE(c.screen.contains("候補数 1件"));
        c.type("q");
        ASSERT_EQ(c.next(), Companion::Event::kExited);
        expectTerminalGivenBack(c);
    }
    // The record file keeps the wipe-out, and the next run goes on from it.
    const std::string run = before + "/" + lettersOf(first, 0, 6);
    EXPECT_EQ(state.read(), fileOf(run));
    {
        Companion c(in(state));
        ASSERT_TRUE(c.waitForText(recordRow(run)));
        EXPECT_TRUE(c.screen.contains("現在乱数位置: " + testing::shown(initial + 6)));
        c.type("\x7f\x7f\x7f\x7f\x7f\x7f\x7f");  // the replay and the wipe-out taken back
        ASSERT_TRUE(c.waitForText(recordRow(before)));
        c.type("q");
        ASSERT_EQ(c.next(), Companion::Event::kExited);
    }
    EXPECT_EQ(state.read(), fileOf(before));
}

TEST(Companion, ASlipBeforeAWipeOutIsNamedAndFixedWithOneKey) {
    StateFolder state;
    Companion c(in(state));
    ASSERT_TRUE(c.waitFor(started));
    // The 7th battle before the wipe-out written wrong; the replay after it
    // right.
    c.type("CBCDADDCBAAB/CBCDADBC");
    ASSERT_TRUE(c.waitForText(recordRow("CBCDADDCBAAB/CBCDADBC")));
    ASSERT_TRUE(c.waitForText("1: 7戦目をBに直す  7戦目がDではなくBなら 1件"));
    const std::string caretRow = c.screen.row(c.screen.find("記録 ") + 1);
    EXPECT_NE(caretRow.find("^ 7戦目"), std::string::npos) << caretRow;
    c.type("1");
    ASSERT_TRUE(c.waitForText("候補数 1件"));
    c.type("q");
    ASSERT_EQ(c.next(), Companion::Event::kExited);
    EXPECT_EQ(state.read(), fileOf("CBCDADBCBAAB/CBCDADBC"));
}

TEST(Companion, AReopenedCompanionContinuesTheRun) {
    StateFolder state;
    {
        Companion c(in(state));
        ASSERT_TRUE(c.waitFor(started));
        c.type("ab[c");
        ASSERT_TRUE(c.waitForText("記録 2戦 A B [C"));
        c.type("q");
        ASSERT_EQ(c.next(), Companion::Event::kExited);
    }
    EXPECT_EQ(state.read(), fileOf("AB[C"));
    struct stat info {};
    ASSERT_EQ(stat((state.path + "/skirmcast").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    {
        Companion c(in(state));
        ASSERT_TRUE(c.waitForText("記録 2戦 A B [C"));
        c.type("d]");
        const Facts facts = factsOf(reportOf("AB[CD]"));
        ASSERT_TRUE(c.waitForText("候補数 " + facts.count + "件"));
        c.type("q");
        ASSERT_EQ(c.next(), Companion::Event::kExited);
    }
    EXPECT_EQ(state.read(), fileOf("AB[CD]"));
}

TEST(Companion, ARecordFileItCannotUseIsToldAndLeftAlone) {
    const struct {
        const char* name;
        std::function<void(const StateFolder&)> prepare;
        std::string note;
    } faults[] = {
        {"corrupt", [](const StateFolder& s) { s.write("skirmcast record 1\nAB?\n"); },
         "記録ファイルの中身が正しくありません"},
        {"garbage", [](const StateFolder& s) { s.write(std::string("\x89PNG\r\n\x1a\n\0\0", 10)); },
         "記録ファイルの中身が正しくありません"},
        {"a folder in its place", [](const StateFolder& s) {
             mkdir((s.path + "/skirmcast").c_str(), 0700);
             mkdir(s.recordPath().c_str(), 0700);
         },
         "記録ファイルを読めません"},
    };
    for (const auto& fault : faults) {
        StateFolder state;
        fault.prepare(state);
        const std::string beforeBytes = state.read();
        Companion c(in(state));
        ASSERT_TRUE(c.waitFor(started)) << fault.name;
        EXPECT_TRUE(c.screen.contains(fault.note)) << fault.name;
        EXPECT_NE(c.screen.find("記録 0戦"), -1) << fault.name;
        // It works all the same, and the file stays as it was.
        c.type("aab");
        ASSERT_TRUE(c.waitForText("記録 3戦")) << fault.name;
        c.type("q");
        ASSERT_EQ(c.next(), Companion::Event::kExited) << fault.name;
        EXPECT_EQ(state.read(), beforeBytes) << fault.name;
    }
}

TEST(Companion, AFullDiskIsToldAndTheLastRecordKept) {
    StateFolder state;
    state.write(fileOf("AB"));
    LaunchOptions options = in(state);
    options.fileSizeLimit = 8;  // no record file fits
    Companion c(options);
    ASSERT_TRUE(c.waitForText("記録 2戦 A B"));
    c.type("c");
    ASSERT_TRUE(c.waitForText("記録を保存できません: " + state.recordPath()));
    EXPECT_TRUE(c.screen.contains("記録 3戦 A B C"));
    c.type("q");
    ASSERT_EQ(c.next(), Companion::Event::kExited);
    EXPECT_EQ(state.read(), fileOf("AB"));
}

TEST(Companion, WithoutADataFolderItSaysSo) {
    LaunchOptions options;  // neither HOME nor XDG_STATE_HOME
    Companion c(options);
    ASSERT_TRUE(c.waitFor(started));
    EXPECT_TRUE(c.screen.contains("記録の保存先が分かりません"));
    c.type("a");
    ASSERT_TRUE(c.waitForText("記録 1戦 A"));
    c.type("q");
    EXPECT_EQ(c.next(), Companion::Event::kExited);
}

TEST(Companion, OneShotRunsAreUnchanged) {
    // Through pipes, --live is nothing: the same bytes as without it.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"-m", "3", "-a", "aabac.[bc]a"}, {"-h"}, {"--version"}, {"AAX"}, {"-b", "2"}}) {
        std::vector<std::string> plain{"skirmcast"}, live{"skirmcast", "--live"};
        plain.insert(plain.end(), args.begin(), args.end());
        live.insert(live.end(), args.begin(), args.end());
        testing::ProcessOptions input;
        input.input = "CBCD\n";
        const auto a = testing::runProcess(SKIRMCAST_EXE, plain, input);
        const auto b = testing::runProcess(SKIRMCAST_EXE, live, input);
        EXPECT_EQ(a.out, b.out);
        EXPECT_EQ(a.err, b.err);
        EXPECT_EQ(a.status, b.status);
    }
    // Into a file, with the pattern typed on standard input.
    {
        StateFolder files;
        testing::ProcessOptions plain, live;
        plain.input = live.input = "AAB\n";
        plain.stdoutPath = files.path + "/plain.txt";
        live.stdoutPath = files.path + "/live.txt";
        testing::runProcess(SKIRMCAST_EXE, {"skirmcast", "-m", "2"}, plain);
        testing::runProcess(SKIRMCAST_EXE, {"skirmcast", "--live", "-m", "2"}, live);
        std::ifstream a(plain.stdoutPath, std::ios::binary), b(live.stdoutPath, std::ios::binary);
        std::ostringstream plainBytes, liveBytes;
        plainBytes << a.rdbuf();
        liveBytes << b.rdbuf();
        EXPECT_NE(plainBytes.str().find(testing::toSjis("候補数: 2265件")), std::string::npos);
        EXPECT_EQ(liveBytes.str(), plainBytes.str());
    }
    // At a terminal, a pattern given or help asked for is a one-shot run too.
    StateFolder state;
    Companion c(in(state, {"--live", "-m", "1", "-b", "1", "CBCDADBCBAAB"}));
    ASSERT_EQ(c.next(), Companion::Event::kExited);
    c.settle();
    EXPECT_FALSE(c.screen.alternateScreen());
    EXPECT_TRUE(c.screen.contains("No.1: 現在乱数位置: 0B99h, 初期乱数位置: 0B8Dh"));
    EXPECT_TRUE(c.screen.contains("候補数: 1件"));
    struct stat info {};
    EXPECT_NE(stat((state.path + "/skirmcast").c_str(), &info), 0);  // one-shot runs keep no file
    // Asked for the version or the help, it says so and ends.
    for (const std::string asked : {"--version", "-h"}) {
        Companion shown(in(state, {"--live", asked}));
        ASSERT_EQ(shown.next(), Companion::Event::kExited) << asked;
        shown.settle();
        EXPECT_FALSE(shown.screen.alternateScreen()) << asked;
        EXPECT_TRUE(shown.screen.contains("skirmcast ")) << asked;
    }
}

}  // namespace
}  // namespace skirmcast
