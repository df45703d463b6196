// The POSIX terminal: termios for raw keys, and signal handlers that give
// the terminal back before the process goes (or stops), using only what a
// handler may call: write, tcsetattr, sigaction, sigprocmask and raise.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "app/live/terminal.hpp"

namespace skirmcast::live {

namespace {

constexpr int kInput = 0;
constexpr int kOutput = 1;

// What the handlers need, set up before any of them is installed.
struct SignalState {
    termios saved{};
    termios raw{};
    int wakeRead = -1;
    int wakeWrite = -1;
    volatile sig_atomic_t active = 0;  // the terminal is ours
};
SignalState state;

constexpr int kAllSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH};
constexpr std::size_t kSignalCount = sizeof kAllSignals / sizeof kAllSignals[0];
struct sigaction previous[kSignalCount];

void writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void giveBack() {
    writeAll(kOutput, kLeaveScreen.data(), kLeaveScreen.size());
    tcsetattr(kInput, TCSANOW, &state.saved);
}

void takeOver() {
    tcsetattr(kInput, TCSANOW, &state.raw);
    writeAll(kOutput, kEnterScreen.data(), kEnterScreen.size());
}

void wake() {
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = ::write(state.wakeWrite, &byte, 1);
}

void onEnding(int signal) {
    const int saved = errno;
    if (state.active) {
        state.active = 0;
        giveBack();
    }
    // Ended by the signal itself, as the shell expects: once this handler
    // returns, the default action takes the process.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
    errno = saved;
}

void onStop(int) {
    const int saved = errno;
    const bool wasActive = state.active != 0;
    if (wasActive) {
        giveBack();
    }
    // Stop for real, the default way, then come back here when continued.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    struct sigaction mine {};
    sigaction(SIGTSTP, &action, &mine);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);
    // Continued (SIGCONT's handler takes the terminal over again once this
    // one returns), or never stopped: a process group without a shell to
    // continue it is not stopped by Ctrl-Z, and the terminal is taken back
    // at once.
    sigprocmask(SIG_BLOCK, &stop, nullptr);
    sigaction(SIGTSTP, &mine, nullptr);
    if (wasActive && state.active) {
        takeOver();
    }
    wake();
    errno = saved;
}

void onContinue(int) {
    const int saved = errno;
    // The shell had the terminal meanwhile and set it as it likes it.
    if (state.active) {
        takeOver();
    }
    wake();
    errno = saved;
}

void onResize(int) {
    const int saved = errno;
    wake();
    errno = saved;
}

void blockAll(sigset_t& old) {
    sigset_t all;
    sigemptyset(&all);
    for (const int s : kAllSignals) {
        sigaddset(&all, s);
    }
    sigprocmask(SIG_BLOCK, &all, &old);
}

class PosixTerminal final : public Terminal {
public:
    explicit PosixTerminal(TextForm form) : decoder_(form) {}
    ~PosixTerminal() override { leave(); }

    bool enter() override {
        if (entered_ || tcgetattr(kInput, &state.saved) != 0) {
            return false;
        }
        int wake[2];
        if (pipe(wake) != 0) {
            return false;
        }
        for (const int fd : wake) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
        state.wakeRead = wake[0];
        state.wakeWrite = wake[1];
        state.raw = state.saved;
        // Keys one by one, unechoed, every byte as typed; the signal keys
        // (Ctrl-C, Ctrl-Z, Ctrl-\) keep their meaning.
        state.raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
        state.raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
        state.raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
        state.raw.c_cflag |= CS8;
        state.raw.c_cc[VMIN] = 1;
        state.raw.c_cc[VTIME] = 0;

        sigset_t old;
        blockAll(old);
        for (std::size_t i = 0; i < kSignalCount; ++i) {
            const int s = kAllSignals[i];
            struct sigaction action {};
            action.sa_handler = s == SIGTSTP ? onStop : s == SIGCONT ? onContinue : s == SIGWINCH ? onResize : onEnding;
            sigemptyset(&action.sa_mask);
            // No handler runs inside another: each sees the terminal as
            // the last one left it.
            for (const int other : kAllSignals) {
                sigaddset(&action.sa_mask, other);
            }
            action.sa_flags = SA_RESTART;
            sigaction(s, &action, &previous[i]);
        }
        takeOver();
        state.active = 1;
        entered_ = true;
        sigprocmask(SIG_SETMASK, &old, nullptr);
        return true;
    }

    void leave() override {
        if (!entered_) {
            return;
        }
        // No signal between giving the terminal back and the handlers going:
        // one that comes meanwhile waits, and then finds nothing to undo.
        sigset_t old;
        blockAll(old);
        state.active = 0;
        giveBack();
        for (std::size_t i = 0; i < kSignalCount; ++i) {
            sigaction(kAllSignals[i], &previous[i], nullptr);
        }
        entered_ = false;
        sigprocmask(SIG_SETMASK, &old, nullptr);
        close(state.wakeRead);
        close(state.wakeWrite);
        state.wakeRead = state.wakeWrite = -1;
    }

    TerminalSize size() override {
        winsize ws{};
        if (ioctl(kOutput, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
            return {ws.ws_col, ws.ws_row};
        }
        return {};
    }

    Wait wait(std::vector<Key>& keys) override {
        // How long an escape waits for the rest of its sequence: a terminal
        // sends the whole of one at once.
        constexpr int kEscapeWaitMs = 40;
        for (;;) {
            pollfd fds[2] = {{kInput, POLLIN, 0}, {state.wakeRead, POLLIN, 0}};
            const int ready = poll(fds, 2, decoder_.pending() ? kEscapeWaitMs : -1);
            if (ready < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return Wait::kGone;
            }
            if (ready == 0) {
                decoder_.flush(keys);
                if (!keys.empty()) {
                    return Wait::kKeys;
                }
                continue;
            }
            if (fds[1].revents != 0) {
                char drain[64];
                while (::read(state.wakeRead, drain, sizeof drain) > 0) {
                }
                return Wait::kRedraw;
            }
            if ((fds[0].revents & POLLIN) != 0) {
                char buffer[4096];
                const ssize_t n = ::read(kInput, buffer, sizeof buffer);
                if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
                    continue;
                }
                if (n <= 0) {
                    return Wait::kGone;
                }
                decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), keys);
                if (!keys.empty()) {
                    return Wait::kKeys;
                }
                continue;
            }
            if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
                return Wait::kGone;
            }
        }
    }

    bool draw(const Frame& frame) override {
        const std::string bytes = serializeFrame(frame);
        const char* data = bytes.data();
        std::size_t size = bytes.size();
        while (size > 0) {
            const ssize_t n = ::write(kOutput, data, size);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return false;
            }
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    KeyDecoder decoder_;
    bool entered_ = false;
};

}  // namespace

std::unique_ptr<Terminal> openTerminal(TextForm form) {
    return std::make_unique<PosixTerminal>(form);
}

}  // namespace skirmcast::live
