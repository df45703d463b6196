#include "app/console.hpp"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#endif

#include <string_view>

#include "app/whole_characters.hpp"
#include "text/messages.hpp"

namespace skirmcast {

#ifndef _WIN32

bool isInteractive(int fd) {
    return isatty(fd) == 1;
}

namespace {

// The name setlocale(LC_CTYPE, "") would have taken: the first of these
// that is set and not empty.
const char* localeName() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return nullptr;
}

bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase) {
    if (text.size() != lowerCase.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != lowerCase[i]) {
            return false;
        }
    }
    return true;
}

// A locale name is language_TERRITORY.codeset@modifier, or the codeset
// alone (LC_CTYPE=UTF-8, as some systems set it).
bool localeNameSaysUtf8(const char* name) {
    if (name == nullptr) {
        return false;
    }
    std::string_view codeset(name);
    codeset = codeset.substr(0, codeset.find('@'));
    if (const auto dot = codeset.rfind('.'); dot != std::string_view::npos) {
        codeset.remove_prefix(dot + 1);
    }
    return equalsIgnoringCase(codeset, "utf-8") || equalsIgnoringCase(codeset, "utf8");
}

// The user's locale is consulted for its character set only, and the program
// goes back to the "C" locale at once: nothing else in it may read bytes
// differently from one locale to the next.
bool localeIsUtf8() {
    bool utf8 = false;
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
        const char* codeset = nl_langinfo(CODESET);
        utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
    } else {
        // The locale is not installed here (common over ssh, where the
        // client's LANG=en_US.UTF-8 arrives on a system without it), but the
        // terminal it names still shows UTF-8.
        utf8 = localeNameSaysUtf8(localeName());
    }
    std::setlocale(LC_CTYPE, "C");
    return utf8;
}

}  // namespace

TextForm textFormFor(int fd) {
    return isInteractive(fd) && localeIsUtf8() ? TextForm::kUtf8 : TextForm::kShiftJis;
}

#else

namespace {

HANDLE handleOf(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// Asked for the lead bytes of a double-byte code page other than 932.
bool isLeadByteIn(unsigned codePage, unsigned char byte) {
    return IsDBCSLeadByteEx(codePage, byte) != 0;
}

}  // namespace

bool isInteractive(int fd) {
    return isConsole(handleOf(fd));
}

TextForm textFormFor(int fd) {
    return isInteractive(fd) ? TextForm::kUtf8 : TextForm::kShiftJis;
}

ConsoleSink::ConsoleSink(int fd) : handle_(handleOf(fd)), userCodePage_(GetACP()) {}

void ConsoleSink::userBytesFromConsoleInput() {
    userCodePage_ = GetConsoleCP();
}

bool ConsoleSink::write(const char* data, std::size_t size) {
    return writeIn(kUtf8CodePage, pendingText_, data, size, false);
}

bool ConsoleSink::writeUserBytes(const char* data, std::size_t size) {
    return writeIn(userCodePage_, pendingUser_, data, size, false);
}

bool ConsoleSink::sync() {
    // A character cut short for good is shown as what it is, not dropped.
    bool ok = writeIn(kUtf8CodePage, pendingText_, nullptr, 0, true);
    return writeIn(userCodePage_, pendingUser_, nullptr, 0, true) && ok;
}

bool ConsoleSink::writeIn(unsigned codePage, std::string& pending, const char* data, std::size_t size, bool all) {
    if (size != 0) {
        pending.append(data, size);
    }
    const std::size_t whole =
        all ? pending.size() : wholeCharacters(codePage, pending.data(), pending.size(), isLeadByteIn);
    bool ok = true;
    // In slices: a console takes only so much in one call.
    constexpr std::size_t kSlice = 4096;
    wchar_t wide[kSlice * 2];
    for (std::size_t at = 0; at < whole;) {
        std::size_t n = whole - at < kSlice ? whole - at : kSlice;
        n = n == whole - at ? n : wholeCharacters(codePage, pending.data() + at, n, isLeadByteIn);
        if (n == 0) {
            n = whole - at < kSlice ? whole - at : kSlice;
        }
        const int count = MultiByteToWideChar(codePage, 0, pending.data() + at, static_cast<int>(n), wide,
                                              static_cast<int>(sizeof wide / sizeof wide[0]));
        if (count <= 0 || !writeAll(wide, static_cast<DWORD>(count))) {
            ok = false;
        }
        at += n;
    }
    pending.erase(0, whole);
    return ok;
}

// A console may take fewer characters than it was given; the rest is
// written again, and a write that takes none has failed.
bool ConsoleSink::writeAll(const wchar_t* wide, unsigned long count) {
    while (count > 0) {
        DWORD written = 0;
        if (!WriteConsoleW(handle_, wide, count, &written, nullptr) || written == 0 || written > count) {
            return false;
        }
        wide += written;
        count -= written;
    }
    return true;
}

bool hasConsoleOfItsOwn() {
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) == 1;
}

void waitBeforeClosing(ByteSink& error) {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (!isConsole(input)) {
        return;
    }
    char buffer[256];
    Writer err(error, LineEnds::kCrLf, buffer, sizeof buffer, TextForm::kUtf8);
    err.put(text::kPressEnterToClose);
    err.flush();
    wchar_t typed[64];
    DWORD count = 0;
    while (ReadConsoleW(input, typed, 64, &count, nullptr) && count != 0) {
        // Enter arrives as CR LF in a console's line mode, and as a lone CR
        // from consoles that pass keys on raw.
        if (std::wstring_view(typed, count).find_first_of(L"\r\n") != std::wstring_view::npos) {
            break;
        }
    }
}

#endif

}  // namespace skirmcast
