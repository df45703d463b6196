// skirmcast: finds where the battle random sequence stands from the enemy
// formations of the battles just fought, and forecasts the next ones.
#include <cstdio>
#include <optional>

#include "app/console.hpp"
#include "app/live/companion.hpp"
#include "app/run.hpp"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
    // The program applies the text-mode rules itself (CR LF in and out, 0x1A
    // ends input), so that every build reads and writes the same way.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    constexpr skirmcast::LineEnds kLineEnds = skirmcast::LineEnds::kCrLf;
#else
    constexpr skirmcast::LineEnds kLineEnds = skirmcast::LineEnds::kLf;
#endif
    if (skirmcast::live::companionWanted(argc, argv)) {
        if (const int status = skirmcast::live::runCompanion(argc, argv); status >= 0) {
            return status;
        }
    }
    // The writers buffer; a second buffer in stdio would only copy.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // Standard input, output and error, by descriptor.
    constexpr int kInput = 0, kOutput = 1, kError = 2;

    skirmcast::FileSource input(stdin);
    skirmcast::FileSink outputFile(stdout);
    skirmcast::FileSink errorFile(stderr);
    skirmcast::ByteSink* output = &outputFile;
    skirmcast::ByteSink* error = &errorFile;
    skirmcast::ByteSource* source = &input;
#ifdef _WIN32
    // A console is written in wide characters; anything else gets the bytes.
    std::optional<skirmcast::ConsoleSink> outputConsole, errorConsole;
    if (skirmcast::isInteractive(kOutput)) {
        output = &outputConsole.emplace(kOutput);
    }
    if (skirmcast::isInteractive(kError)) {
        error = &errorConsole.emplace(kError);
    }
    // A pattern typed into the console comes in the console's input code
    // page, not the system's code page of the command line.
    const auto typedAtTheConsole = [&errorConsole] { errorConsole->userBytesFromConsoleInput(); };
    std::optional<skirmcast::OnFirstRead<decltype(typedAtTheConsole)>> consoleInput;
    if (errorConsole && skirmcast::isInteractive(kInput)) {
        source = &consoleInput.emplace(input, typedAtTheConsole);
    }
#endif
    skirmcast::RunEnvironment environment{*source, *output, *error, kLineEnds};
    environment.outputForm = skirmcast::textFormFor(kOutput);
    environment.errorForm = skirmcast::textFormFor(kError);
    // Someone typing, who also sees what the program says back: errors sent
    // to a file are no place for a question.
    environment.promptForPattern = skirmcast::isInteractive(kInput) && skirmcast::isInteractive(kError);
    const int status = skirmcast::runProgram(argc, argv, environment);
#ifdef _WIN32
    if (errorConsole && skirmcast::hasConsoleOfItsOwn()) {
        skirmcast::waitBeforeClosing(*errorConsole);
    }
#endif
    return status;
}
