// The program at a real pseudo-terminal, as a person at a terminal meets it,
// beside the same runs through pipes. Through a terminal of a UTF-8 locale
// the texts must read as Japanese: exactly the piped Shift_JIS bytes turned
// into UTF-8 by iconv, which owes nothing to the program's own tables.
// Through a terminal of any other locale, and through every pipe, the bytes
// are the program's exact bytes. The user's own bytes are never converted.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "process.hpp"
#include "sjis.hpp"

namespace skirmcast {
namespace {

using testing::fromSjis;
using testing::toSjis;

constexpr const char* kUtf8Locale = "C.UTF-8";

// Which of the three standard streams are the terminal; the others are pipes.
struct Streams {
    bool input = false;
    bool output = false;
    bool error = false;
};

struct TerminalResult {
    std::string terminal;  // everything the program wrote to the terminal
    std::string out;       // standard output, when it was a pipe
    std::string err;       // standard error, when it was a pipe
    int status = -1;
};

// The locale variables a run gets: one locale's name in LANG and LC_ALL,
// or the variables spelt out.
struct Locale {
    Locale(const char* name) : variables{std::string("LANG=") + name, std::string("LC_ALL=") + name} {}
    Locale(std::initializer_list<std::string> spelt) : variables(spelt) {}
    std::vector<std::string> variables;
};

// The environment of the test with the locale replaced by the one given.
std::vector<std::string> environmentWithLocale(const Locale& locale) {
    std::vector<std::string> result;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("LC_", 0) != 0 && entry.rfind("LANG=", 0) != 0 && entry.rfind("LANGUAGE=", 0) != 0) {
            result.push_back(entry);
        }
    }
    result.insert(result.end(), locale.variables.begin(), locale.variables.end());
    return result;
}

// Runs the program with the chosen streams on a fresh pseudo-terminal. The
// terminal is raw (no echo, no CR added to a line feed), so that what is
// read from it is exactly what the program wrote; input is typed into it.
TerminalResult runAtTerminal(const std::vector<std::string>& args, Streams streams, const Locale& locale,
                             const std::string& typed = "") {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        throw std::runtime_error("no pseudo-terminal");
    }
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0) {
        throw std::runtime_error("cannot open the pseudo-terminal's other end");
    }
    termios mode{};
    tcgetattr(slave, &mode);
    cfmakeraw(&mode);
    tcsetattr(slave, TCSANOW, &mode);

    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, streams.input ? slave : in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, streams.output ? slave : out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, streams.error ? slave : err[1], 2);
    for (int fd : {master, slave, in[0], in[1], out[0], out[1], err[0], err[1]}) {
        posix_spawn_file_actions_addclose(&actions, fd);
    }
    std::vector<std::string> argv{"skirmcast"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp;
    for (auto& a : argv) {
        argp.push_back(a.data());
    }
    argp.push_back(nullptr);
    std::vector<std::string> environment = environmentWithLocale(locale);
    std::vector<char*> envp;
    for (auto& e : environment) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, SKIRMCAST_EXE, &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(slave);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (rc != 0) {
        throw std::runtime_error("cannot start the program");
    }

    // Typed input waits in the terminal until the program reads it; piped
    // input is an empty pipe, closed at once.
    if (streams.input && !typed.empty()) {
        if (write(master, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) {
            throw std::runtime_error("cannot type into the terminal");
        }
    }
    close(in[1]);

    TerminalResult result;
    bool outOpen = true, errOpen = true;
    bool terminalOpen = streams.input || streams.output || streams.error;
    int status = 0;
    bool exited = false;
    while (outOpen || errOpen || terminalOpen) {
        pollfd fds[3];
        nfds_t n = 0;
        if (outOpen) fds[n++] = {out[0], POLLIN, 0};
        if (errOpen) fds[n++] = {err[0], POLLIN, 0};
        if (terminalOpen) fds[n++] = {master, POLLIN, 0};
        // A terminal stays open while the test holds its master: once the
        // program is gone and the pipes are dry, what is left is read out.
        const int ready = poll(fds, n, exited ? 0 : 200);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            if (exited) break;
            exited = waitpid(pid, &status, WNOHANG) == pid;
            continue;
        }
        for (nfds_t i = 0; i < n; ++i) {
            if (fds[i].revents == 0) continue;
            char buffer[65536];
            const ssize_t r = read(fds[i].fd, buffer, sizeof buffer);
            std::string& target = fds[i].fd == out[0] ? result.out : fds[i].fd == err[0] ? result.err : result.terminal;
            if (r > 0) {
                target.append(buffer, static_cast<std::size_t>(r));
            } else if (fds[i].fd == out[0]) {
                outOpen = false;
            } else if (fds[i].fd == err[0]) {
                errOpen = false;
            } else {
                terminalOpen = false;  // EIO: no process holds the terminal
            }
        }
    }
    if (!exited) {
        waitpid(pid, &status, 0);
    }
    close(master);
    close(out[0]);
    close(err[0]);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

testing::ProcessResult runThroughPipes(const std::vector<std::string>& args, const std::string& input = "") {
    std::vector<std::string> argv{"skirmcast"};
    argv.insert(argv.end(), args.begin(), args.end());
    testing::ProcessOptions options;
    options.input = input;
    return testing::runProcess(SKIRMCAST_EXE, argv, options);
}

class Terminal : public ::testing::Test {
protected:
    void SetUp() override {
        // Without the locale every case below would pass as Shift_JIS for
        // the wrong reason; the test says so instead.
        const std::string previous = std::setlocale(LC_CTYPE, nullptr);
        ASSERT_NE(std::setlocale(LC_CTYPE, kUtf8Locale), nullptr) << kUtf8Locale << " is not installed";
        std::setlocale(LC_CTYPE, previous.c_str());
    }
};

const std::vector<std::vector<std::string>> kReports = {
    {"-h"},
    {"-m", "3", "-a", "aabac.[bc]a"},
    {"-m", "2", "-b", "3", "A.B"},
    {"-a0", "-m1", "[ab]ba"},
    {"-m", "0", "-b", "0", "DDDDDDDD"},  // no candidates: count line only
};

TEST_F(Terminal, Utf8LocaleReadsAsJapanese) {
    for (const auto& args : kReports) {
        const auto piped = runThroughPipes(args);
        const auto shown = runAtTerminal(args, {.output = true}, kUtf8Locale);
        EXPECT_EQ(shown.status, piped.status) << args.back();
        EXPECT_EQ(shown.terminal, fromSjis(piped.out)) << args.back();
        EXPECT_NE(shown.terminal, piped.out) << args.back();
    }
    // Spot checks on the words themselves, not only on the agreement.
    const auto help = runAtTerminal({"-h"}, {.output = true}, kUtf8Locale);
    EXPECT_NE(help.terminal.find("  -h           使用方法を表示して終了する\n"), std::string::npos);
    const auto report = runAtTerminal({"-m", "1", "-b", "1", "aabac.[bc]a"}, {.output = true}, kUtf8Locale);
    EXPECT_NE(report.terminal.find("No.1: 現在乱数位置: 14C0h, 初期乱数位置: 14B8h\n"), std::string::npos);
    EXPECT_NE(report.terminal.find("  戦闘回数   通常A 通常B 通常C 通常D   固定A 固定B\n"), std::string::npos);
}

TEST_F(Terminal, OtherLocalesAndPipesGetTheExactBytes) {
    for (const auto& args : kReports) {
        const auto piped = runThroughPipes(args);
        EXPECT_EQ(runAtTerminal(args, {.output = true}, "C").terminal, piped.out) << args.back();
        EXPECT_EQ(runAtTerminal(args, {.output = true}, "POSIX").terminal, piped.out) << args.back();
        // A terminal elsewhere changes nothing for a piped standard output.
        const auto beside = runAtTerminal(args, {.input = true, .error = true}, kUtf8Locale);
        EXPECT_EQ(beside.out, piped.out) << args.back();
    }
}

// A locale that is not installed makes setlocale fail; its name still
// says what the terminal shows. The name is taken as setlocale takes it.
TEST_F(Terminal, UninstalledLocaleNamedUtf8ReadsAsJapanese) {
    const std::vector<std::string> args{"-m", "1", "-b", "1", "aabac.[bc]a"};
    const auto piped = runThroughPipes(args);
    const struct {
        const char* name;
        Locale locale;
        bool utf8;
    } cases[] = {
        {"UTF-8", "qq_QQ.UTF-8", true},
        {"utf8", "qq_QQ.utf8", true},
        {"any case", "qq_QQ.Utf-8", true},
        {"with a modifier", "qq_QQ.UTF-8@euro", true},
        {"the codeset alone", {"LC_CTYPE=UTF-8"}, true},
        {"LANG alone", {"LANG=qq_QQ.UTF-8"}, true},
        {"LC_CTYPE before LANG", {"LC_CTYPE=qq_QQ.UTF-8", "LANG=qq_QQ.ISO-8859-1"}, true},
        {"an empty LC_ALL is passed over", {"LC_ALL=", "LC_CTYPE=qq_QQ.utf8"}, true},
        {"LC_ALL before LC_CTYPE", {"LC_ALL=qq_QQ.ISO-8859-1", "LC_CTYPE=qq_QQ.UTF-8"}, false},
        {"another codeset", "qq_QQ.EUC-JP", false},
        {"no codeset", "qq_QQ", false},
        {"UTF-8 only in the modifier", "qq_QQ@UTF-8", false},
        {"UTF-8 in the territory", "qq_UTF-8", false},
        {"UTF-16", "qq_QQ.UTF-16", false},
        // An installed locale says for itself: C is not UTF-8, whatever LANG is.
        {"installed C beside a UTF-8 LANG", {"LC_ALL=C", "LANG=qq_QQ.UTF-8"}, false},
        {"nothing set", {}, false},
    };
    for (const auto& c : cases) {
        const auto shown = runAtTerminal(args, {.output = true}, c.locale);
        EXPECT_EQ(shown.status, 0) << c.name;
        EXPECT_EQ(shown.terminal, c.utf8 ? fromSjis(piped.out) : piped.out) << c.name;
        // A pipe beside the terminal keeps the exact bytes all the same.
        const auto beside = runAtTerminal(args, {.error = true}, c.locale);
        EXPECT_EQ(beside.out, piped.out) << c.name;
    }
}

TEST_F(Terminal, UsersBytesComeBackAsTyped) {
    // "あ" typed in UTF-8, in the middle of the pattern: the caret stays
    // under it and the bytes stay UTF-8 either way.
    const std::string pattern = "AAあB";
    const std::string tail = pattern + "\n  ^\n";
    const auto shown = runAtTerminal({pattern}, {.error = true}, kUtf8Locale);
    EXPECT_EQ(shown.status, 1);
    EXPECT_EQ(shown.terminal, "skirmcast: 敵出現パターン文字列が不正です\n" + tail);
    EXPECT_EQ(shown.out, "");

    const auto plain = runAtTerminal({pattern}, {.error = true}, "C");
    EXPECT_EQ(plain.terminal, "skirmcast" + toSjis(": 敵出現パターン文字列が不正です\n") + tail);

    const auto piped = runAtTerminal({pattern}, {.output = true}, kUtf8Locale);
    EXPECT_EQ(piped.err, runThroughPipes({pattern}).err);
    EXPECT_EQ(piped.err, plain.terminal);

    // A Shift_JIS pattern at a UTF-8 terminal is not made over either, and
    // a group left open puts the caret one place past the end.
    const std::string sjisPattern = toSjis("[AB表");
    const auto foreign = runAtTerminal({sjisPattern}, {.error = true}, kUtf8Locale);
    EXPECT_EQ(foreign.terminal, "skirmcast: 敵出現パターン文字列が不正です\n" + sjisPattern + "\n   ^\n");
    const auto open = runAtTerminal({"AA[B"}, {.error = true}, kUtf8Locale);
    EXPECT_EQ(open.terminal, "skirmcast: 敵出現パターン文字列が不正です\nAA[B\n    ^\n");
}

TEST_F(Terminal, PromptsOnlyAPersonAtATerminal) {
    const std::string prompt = "敵出現パターンを入力してください (例: aabac.[bc]a): ";
    const std::vector<std::string> args{"-m", "1", "-b", "0"};
    const auto piped = runThroughPipes(args, "AAB\n");
    ASSERT_EQ(piped.status, 0);
    ASSERT_EQ(piped.err, "");

    // Typed at a UTF-8 terminal: the prompt, then the report, all readable.
    const auto typed = runAtTerminal(args, {.input = true, .output = true, .error = true}, kUtf8Locale, "AAB\n");
    EXPECT_EQ(typed.status, 0);
    EXPECT_EQ(typed.terminal, prompt + fromSjis(piped.out));

    // At a terminal of another locale the prompt is the exact bytes.
    const auto plain = runAtTerminal(args, {.input = true, .output = true, .error = true}, "C", "AAB\n");
    EXPECT_EQ(plain.terminal, toSjis(prompt) + piped.out);

    // The report is piped on while the person types: still prompted.
    const auto onward = runAtTerminal(args, {.input = true, .error = true}, kUtf8Locale, "AAB\n");
    EXPECT_EQ(onward.terminal, prompt);
    EXPECT_EQ(onward.out, piped.out);

    // No prompt: input from a pipe, errors into a pipe or file, a pattern
    // on the command line, or help.
    const struct {
        const char* name;
        std::vector<std::string> args;
        Streams streams;
    } silent[] = {
        {"input piped", args, {.output = true, .error = true}},
        {"errors piped", args, {.input = true, .output = true}},
        {"pattern given", {"-m", "1", "-b", "0", "AAB"}, {.input = true, .output = true, .error = true}},
        {"help", {"-h"}, {.input = true, .output = true, .error = true}},
        {"version", {"--version"}, {.input = true, .output = true, .error = true}},
    };
    for (const auto& c : silent) {
        const auto r = runAtTerminal(c.args, c.streams, kUtf8Locale, "AAB\n");
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.terminal.find("例"), std::string::npos) << c.name;
        EXPECT_EQ(r.err.find(toSjis("例")), std::string::npos) << c.name;
    }
}

}  // namespace
}  // namespace skirmcast
