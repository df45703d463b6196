// The terminal the companion runs in, taken over while it runs and given
// back as the user left it on every way out: a normal quit, and on POSIX
// Ctrl-C, SIGTERM, SIGHUP (a closed window) and Ctrl-Z, after which `fg`
// takes it over again; on Windows a closed console window and Ctrl-Break.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/live/keys.hpp"
#include "app/live/screen_text.hpp"
#include "text/writer.hpp"

namespace skirmcast::live {

struct TerminalSize {
    std::int32_t width = 80;
    std::int32_t height = 24;
};

class Terminal {
public:
    virtual ~Terminal() = default;

    // Raw keys, the alternate screen, the cursor hidden. False if the
    // terminal cannot be taken over; nothing has changed then.
    virtual bool enter() = 0;
    // Back as it was. Safe to call twice.
    virtual void leave() = 0;

    virtual TerminalSize size() = 0;

    enum class Wait {
        kKeys,    // keys were added
        kRedraw,  // the window changed size, or the companion came back to the foreground
        kGone,    // the terminal went away: nothing more will come
    };
    // Blocks until there is something to do.
    virtual Wait wait(std::vector<Key>& keys) = 0;

    // Puts the frame on screen in one go; false once the terminal is gone.
    virtual bool draw(const Frame& frame) = 0;
};

// The terminal on standard input and output, for this platform.
std::unique_ptr<Terminal> openTerminal(TextForm form);

}  // namespace skirmcast::live
