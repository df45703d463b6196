// The companion at a real pseudo-terminal, as a player meets it: started
// by a small job-control shell of the test's own (so that Ctrl-Z stops it
// and `fg` brings it back, as in a real shell), keys typed into the
// terminal, and the screen read back through a terminal emulator model.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "screen_model.hpp"

extern char** environ;

namespace skirmcast::testing {

struct LaunchOptions {
    std::vector<std::string> args{"--live"};
    std::string locale = "C.UTF-8";
    int width = 80;
    int height = 24;
    std::string stateHome;   // XDG_STATE_HOME; empty: neither it nor HOME is set
    long fileSizeLimit = -1;  // bytes a file may grow to, as on a full disk
};

class Companion {
public:
    // What the shell saw happen to the companion.
    enum class Event { kNone, kStopped, kContinued, kExited, kKilled };

    explicit Companion(const LaunchOptions& options)
        : screen(options.width, options.height, options.locale.find("UTF-8") == std::string::npos) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
        slavePath_ = ptsname(master_);
        // The test's own hold on the terminal: its modes are read through it,
        // and it stays open whatever the programs in it do.
        slave_ = open(slavePath_.c_str(), O_RDWR | O_NOCTTY);
        if (slave_ < 0) {
            throw std::runtime_error("cannot open the pseudo-terminal");
        }
        winsize size{static_cast<unsigned short>(options.height), static_cast<unsigned short>(options.width), 0, 0};
        ioctl(master_, TIOCSWINSZ, &size);
        tcgetattr(slave_, &before);

        int control[2], report[2];
        if (pipe(control) != 0 || pipe(report) != 0) {
            throw std::runtime_error("pipe failed");
        }
        // Everything the children need is made before they exist.
        std::vector<std::string> argv{"skirmcast"};
        argv.insert(argv.end(), options.args.begin(), options.args.end());
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (entry.rfind("LC_", 0) != 0 && entry.rfind("LANG", 0) != 0 && entry.rfind("HOME=", 0) != 0 &&
                entry.rfind("XDG_", 0) != 0 && entry.rfind("TERM=", 0) != 0) {
                env.push_back(entry);
            }
        }
        env.push_back("LANG=" + options.locale);
        env.push_back("LC_ALL=" + options.locale);
        env.push_back("TERM=xterm-256color");
        if (!options.stateHome.empty()) {
            env.push_back("XDG_STATE_HOME=" + options.stateHome);
            env.push_back("HOME=" + options.stateHome);
        }
        std::vector<char*> args, envp;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        shell_ = fork();
        if (shell_ < 0) {
            throw std::runtime_error("fork failed");
        }
        if (shell_ == 0) {
            close(master_);
            close(slave_);
            close(control[1]);
            close(report[0]);
            runShell(options, args.data(), envp.data(), control[0], report[1]);
        }
        close(control[0]);
        close(report[1]);
        control_ = control[1];
        report_ = report[0];
        char tag = 0;
        if (!readReport(tag, pid) || tag != 'P') {
            throw std::runtime_error("the shell did not start the program");
        }
    }

    ~Companion() {
        if (!ended_) {
            kill(pid, SIGKILL);
        }
        kill(shell_, SIGKILL);
        waitpid(shell_, nullptr, 0);
        for (const int fd : {master_, slave_, control_, report_}) {
            if (fd >= 0) close(fd);
        }
    }

    void type(std::string_view bytes) {
        if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            throw std::runtime_error("cannot type");
        }
    }

    // Reads what the program shows until the screen satisfies the test, or
    // the time is up.
    bool waitFor(const std::function<bool(const ScreenModel&)>& done, int milliseconds = 10000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;) {
            if (done(screen)) {
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return false;
            }
            pump(static_cast<int>(std::min<long>(left.count(), 100)));
        }
    }
    bool waitForText(std::string_view text, int milliseconds = 10000) {
        return waitFor([&](const ScreenModel& s) { return s.contains(text); }, milliseconds);
    }
    // Lets the program draw whatever it is drawing, then takes it in.
    void settle(int quietMilliseconds = 150) {
        while (pump(quietMilliseconds)) {
        }
    }

    void resize(int width, int height) {
        winsize size{static_cast<unsigned short>(height), static_cast<unsigned short>(width), 0, 0};
        screen.resize(width, height);
        ioctl(master_, TIOCSWINSZ, &size);
    }

    void signal(int number) { kill(pid, number); }

    termios modes() const {
        termios now{};
        tcgetattr(slave_, &now);
        return now;
    }

    // The next thing the shell saw, reading the screen meanwhile.
    Event next(int milliseconds = 10000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end) {
            pollfd fd{report_, POLLIN, 0};
            if (poll(&fd, 1, 0) == 1) {
                char tag = 0;
                int value = 0;
                if (!readReport(tag, value)) {
                    return Event::kNone;
                }
                switch (tag) {
                    case 'S': return Event::kStopped;
                    case 'C': return Event::kContinued;
                    case 'X': ended_ = true; status = value; return Event::kExited;
                    case 'K': ended_ = true; status = value; return Event::kKilled;
                    default: return Event::kNone;
                }
            }
            pump(50);
        }
        return Event::kNone;
    }

    // As `fg` does: the terminal to the companion, and on it goes.
    void foreground() {
        const char command = 'f';
        if (write(control_, &command, 1) != 1) {
            throw std::runtime_error("the shell is gone");
        }
    }

    // The window closes: the terminal's far end goes away.
    void hangUp() {
        close(master_);
        master_ = -1;
        close(slave_);
        slave_ = -1;
    }

    ScreenModel screen;
    termios before{};
    pid_t pid = -1;
    int status = -1;  // the exit status, or the signal that ended it

private:
    // One read of the program's output into the model; false if none came.
    bool pump(int milliseconds) {
        if (master_ < 0) {
            usleep(static_cast<useconds_t>(milliseconds) * 1000);
            return false;
        }
        pollfd fd{master_, POLLIN, 0};
        if (poll(&fd, 1, milliseconds) != 1 || (fd.revents & POLLIN) == 0) {
            return false;
        }
        char buffer[65536];
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) {
            return false;
        }
        screen.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
        return true;
    }

    bool readReport(char& tag, int& value) {
        char message[1 + sizeof(int)];
        std::size_t got = 0;
        while (got < sizeof message) {
            const ssize_t n = read(report_, message + got, sizeof message - got);
            if (n <= 0) {
                return false;
            }
            got += static_cast<std::size_t>(n);
        }
        tag = message[0];
        std::memcpy(&value, message + 1, sizeof value);
        return true;
    }

    static void say(int fd, char tag, int value) {
        char message[1 + sizeof(int)];
        message[0] = tag;
        std::memcpy(message + 1, &value, sizeof value);
        [[maybe_unused]] const ssize_t ignored = write(fd, message, sizeof message);
    }

    // The shell: a session of its own on the terminal, the companion as its
    // one job in the foreground. Only system calls from here on.
    [[noreturn]] void runShell(const LaunchOptions& options, char** argv, char** envp, int control, int report) {
        setsid();
        const int tty = open(slavePath_.c_str(), O_RDWR);
        ioctl(tty, TIOCSCTTY, 0);
        for (const int s : {SIGTTOU, SIGTTIN, SIGTSTP, SIGHUP, SIGINT, SIGQUIT}) {
            ::signal(s, SIG_IGN);
        }
        const pid_t job = fork();
        if (job == 0) {
            setpgid(0, 0);
            tcsetpgrp(tty, getpid());
            for (const int s : {SIGTTOU, SIGTTIN, SIGTSTP, SIGHUP, SIGINT, SIGQUIT, SIGPIPE}) {
                ::signal(s, SIG_DFL);
            }
            if (options.fileSizeLimit >= 0) {
                ::signal(SIGXFSZ, SIG_IGN);
                rlimit limit{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            dup2(tty, 0);
            dup2(tty, 1);
            dup2(tty, 2);
            if (tty > 2) close(tty);
            close(control);
            close(report);
            execve(SKIRMCAST_EXE, argv, envp);
            _exit(127);
        }
        setpgid(job, job);
        tcsetpgrp(tty, job);
        say(report, 'P', job);
        for (;;) {
            int st = 0;
            if (waitpid(job, &st, WUNTRACED) != job) {
                _exit(1);
            }
            if (WIFSTOPPED(st)) {
                tcsetpgrp(tty, getpgrp());
                say(report, 'S', WSTOPSIG(st));
                char command = 0;
                if (read(control, &command, 1) != 1) {
                    _exit(1);
                }
                tcsetpgrp(tty, job);
                kill(-job, SIGCONT);
                say(report, 'C', 0);
            } else if (WIFEXITED(st)) {
                say(report, 'X', WEXITSTATUS(st));
                _exit(0);
            } else if (WIFSIGNALED(st)) {
                say(report, 'K', WTERMSIG(st));
                _exit(0);
            }
        }
    }

    int master_ = -1;
    int slave_ = -1;
    int control_ = -1;
    int report_ = -1;
    pid_t shell_ = -1;
    bool ended_ = false;
    std::string slavePath_;
};

}  // namespace skirmcast::testing
