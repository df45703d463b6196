// The Windows console: key events rather than bytes, and the console's
// own modes given back on every way out, a closed window included. Where
// the console understands VT sequences the frames are the same as on
// POSIX; where it does not (before Windows 10), a screen buffer of the
// companion's own stands in for the alternate screen and each frame is
// written row by row through the console API.
#include <windows.h>

#include <string>

#include "app/live/terminal.hpp"
#include "app/live/wide_text.hpp"

namespace skirmcast::live {

namespace {

// What the control handler needs to give the console back.
struct ConsoleState {
    HANDLE input = INVALID_HANDLE_VALUE;
    HANDLE output = INVALID_HANDLE_VALUE;
    HANDLE own = INVALID_HANDLE_VALUE;  // the screen buffer of our own, without VT
    DWORD inputMode = 0;
    DWORD outputMode = 0;
    bool vt = false;
    volatile LONG active = 0;
};
ConsoleState console;

void writeWide(HANDLE handle, const std::wstring& text) {
    const wchar_t* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(left < 16384 ? left : 16384);
        if (!WriteConsoleW(handle, data, chunk, &written, nullptr) || written == 0) {
            return;
        }
        data += written;
        left -= written;
    }
}

void giveBack() {
    if (InterlockedExchange(&console.active, 0) == 0) {
        return;
    }
    if (console.vt) {
        writeWide(console.output, wide(kLeaveScreen.substr(1)));  // the console has no use for the cancel byte
    } else {
        SetConsoleActiveScreenBuffer(console.output);
    }
    SetConsoleMode(console.output, console.outputMode);
    SetConsoleMode(console.input, console.inputMode);
}

BOOL WINAPI onControl(DWORD) {
    // Ctrl-Break, a closed window, logging off, shutting down (and Ctrl-C
    // sent from another process: typed, it is a key): the console is given
    // back, then the default handling ends the process.
    giveBack();
    return FALSE;
}

bool keyOf(const KEY_EVENT_RECORD& event, Key& key) {
    switch (event.wVirtualKeyCode) {
        case VK_BACK: key = {KeyCode::kBackspace}; return true;
        case VK_RETURN: key = {KeyCode::kEnter}; return true;
        case VK_ESCAPE: key = {KeyCode::kEscape}; return true;
        case VK_TAB: key = {KeyCode::kTab}; return true;
        case VK_UP: key = {KeyCode::kUp}; return true;
        case VK_DOWN: key = {KeyCode::kDown}; return true;
        case VK_LEFT: key = {KeyCode::kLeft}; return true;
        case VK_RIGHT: key = {KeyCode::kRight}; return true;
        case VK_PRIOR: key = {KeyCode::kPageUp}; return true;
        case VK_NEXT: key = {KeyCode::kPageDown}; return true;
        case VK_HOME: key = {KeyCode::kHome}; return true;
        case VK_END: key = {KeyCode::kEnd}; return true;
        case VK_DELETE: key = {KeyCode::kDelete}; return true;
        default: break;
    }
    const wchar_t c = event.uChar.UnicodeChar;
    if (c == 0x03) {
        key = {KeyCode::kInterrupt};
        return true;
    }
    if (c == 0x0C) {
        key = {KeyCode::kRedraw};
        return true;
    }
    if ((event.dwControlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0 &&
        (event.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) == 0) {
        return false;  // Alt with a key is no battle
    }
    return c >= 0x20 && (c < 0xD800 || c > 0xDFFF) && keyForCharacter(c, key);
}

class WindowsTerminal final : public Terminal {
public:
    ~WindowsTerminal() override { leave(); }

    bool enter() override {
        console.input = GetStdHandle(STD_INPUT_HANDLE);
        console.output = GetStdHandle(STD_OUTPUT_HANDLE);
        if (!GetConsoleMode(console.input, &console.inputMode) || !GetConsoleMode(console.output, &console.outputMode)) {
            return false;
        }
        // Keys one by one as events, Ctrl-C among them, and the window's
        // size changes; the mouse selection stays as the user set it.
        const DWORD kept = console.inputMode & (ENABLE_EXTENDED_FLAGS | ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE);
        if (!SetConsoleMode(console.input, ENABLE_WINDOW_INPUT | kept)) {
            return false;
        }
        // Frames hold no line feeds, so the newline mode does not matter.
        console.vt = SetConsoleMode(console.output,
                                    console.outputMode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
        if (console.vt) {
            writeWide(console.output, wide(kEnterScreen));
        } else {
            console.own = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                    nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
            if (console.own == INVALID_HANDLE_VALUE) {
                SetConsoleMode(console.input, console.inputMode);
                return false;
            }
            CONSOLE_CURSOR_INFO cursor{1, FALSE};
            SetConsoleCursorInfo(console.own, &cursor);
            SetConsoleActiveScreenBuffer(console.own);
        }
        SetConsoleCtrlHandler(onControl, TRUE);
        InterlockedExchange(&console.active, 1);
        entered_ = true;
        last_ = size();
        return true;
    }

    void leave() override {
        if (!entered_) {
            return;
        }
        giveBack();
        SetConsoleCtrlHandler(onControl, FALSE);
        if (console.own != INVALID_HANDLE_VALUE) {
            CloseHandle(console.own);
            console.own = INVALID_HANDLE_VALUE;
        }
        entered_ = false;
    }

    TerminalSize size() override {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        const HANDLE screen = console.vt || console.own == INVALID_HANDLE_VALUE ? console.output : console.own;
        if (GetConsoleScreenBufferInfo(screen, &info)) {
            const std::int32_t width = info.srWindow.Right - info.srWindow.Left + 1;
            const std::int32_t height = info.srWindow.Bottom - info.srWindow.Top + 1;
            if (width > 0 && height > 0) {
                return {width, height};
            }
        }
        return {};
    }

    Wait wait(std::vector<Key>& keys) override {
        // A window dragged to another size without changing the buffer
        // sends no event: its size is looked at now and then.
        constexpr DWORD kSizeCheckMs = 250;
        for (;;) {
            const DWORD ready = WaitForSingleObject(console.input, kSizeCheckMs);
            if (ready == WAIT_TIMEOUT) {
                const TerminalSize now = size();
                if (now.width != last_.width || now.height != last_.height) {
                    last_ = now;
                    return Wait::kRedraw;
                }
                continue;
            }
            if (ready != WAIT_OBJECT_0) {
                return Wait::kGone;
            }
            INPUT_RECORD records[64];
            DWORD count = 0;
            if (!ReadConsoleInputW(console.input, records, 64, &count)) {
                return Wait::kGone;
            }
            bool resized = false;
            for (DWORD i = 0; i < count; ++i) {
                if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) {
                    resized = true;
                } else if (records[i].EventType == KEY_EVENT && records[i].Event.KeyEvent.bKeyDown) {
                    Key key;
                    if (keyOf(records[i].Event.KeyEvent, key)) {
                        for (WORD r = 0; r < records[i].Event.KeyEvent.wRepeatCount; ++r) {
                            keys.push_back(key);
                        }
                    }
                }
            }
            if (!keys.empty()) {
                return Wait::kKeys;
            }
            if (resized) {
                last_ = size();
                return Wait::kRedraw;
            }
        }
    }

    bool draw(const Frame& frame) override {
        if (console.vt) {
            writeWide(console.output, wide(serializeFrame(frame)));
            return true;
        }
        // Row by row: each put in place and its rest cleared.
        for (std::size_t r = 0; r < frame.rows.size(); ++r) {
            std::string bytes;
            std::int32_t width = 0;
            for (const Glyph& g : frame.rows[r]) {
                bytes.append(g.bytes.data(), g.size);
                width += g.width;
            }
            const COORD at{0, static_cast<SHORT>(r)};
            SetConsoleCursorPosition(console.own, at);
            writeWide(console.own, wide(bytes));
            const std::int32_t rest = frame.width - width;
            if (rest > 0) {
                DWORD filled = 0;
                FillConsoleOutputCharacterW(console.own, L' ', static_cast<DWORD>(rest),
                                            COORD{static_cast<SHORT>(width), static_cast<SHORT>(r)}, &filled);
            }
        }
        return true;
    }

private:
    bool entered_ = false;
    TerminalSize last_;
};

}  // namespace

std::unique_ptr<Terminal> openTerminal(TextForm) {
    // A console is written in wide characters: the frames come as UTF-8.
    return std::make_unique<WindowsTerminal>();
}

}  // namespace skirmcast::live
