// The person at a terminal or console, as far as the program meets them: a
// stream that shows the program's texts in another form than Shift_JIS, an
// input that is typed rather than piped, and (Windows) a console window that
// is the program's own and closes when it ends. Pipes, files and
// redirections are never any of these, so that they keep the exact bytes.
#pragma once

#include <string>

#include "app/input.hpp"
#include "text/writer.hpp"

namespace skirmcast {

// The form of the program's texts that a stream's device shows as Japanese:
// UTF-8 for a terminal of a UTF-8 locale or a Windows console, Shift_JIS for
// everything else.
TextForm textFormFor(int fd);

// Whether the stream is a terminal or console at all.
bool isInteractive(int fd);

#ifdef _WIN32
// A Windows console, written in wide characters: it shows the same text
// whatever its code page. The program's texts come as UTF-8; the user's own
// bytes (a name, a pattern) in the code page they were typed in.
class ConsoleSink final : public ByteSink {
public:
    explicit ConsoleSink(int fd);
    bool write(const char* data, std::size_t size) override;
    bool writeUserBytes(const char* data, std::size_t size) override;
    bool sync() override;
    bool convertsUserBytes() const override { return true; }
    // The pattern was typed into the console, in its input code page, rather
    // than given on the command line in the system's code page.
    void userBytesFromConsoleInput();

private:
    bool writeIn(unsigned codePage, std::string& pending, const char* data, std::size_t size, bool all);
    bool writeAll(const wchar_t* wide, unsigned long count);  // count: a DWORD
    void* handle_;
    unsigned userCodePage_;
    std::string pendingText_;
    std::string pendingUser_;
};

// Started from Explorer: the console window was made for this process alone
// and closes the moment it ends.
bool hasConsoleOfItsOwn();

// Says so on the console and waits for Enter, so that the report can be read
// before the window goes.
void waitBeforeClosing(ByteSink& error);
#endif

}  // namespace skirmcast
