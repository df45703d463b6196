#include "app/run.hpp"

#include <cstdlib>

#include "app/command_line.hpp"
#include "predict/prediction.hpp"
#include "text/messages.hpp"

namespace skirmcast {

namespace {

void* defaultAllocate(std::size_t count, std::size_t size) {
    return std::calloc(count, size);
}

void defaultRelease(void* block) {
    std::free(block);
}

// Standard error carries a line or three: a small buffer on the stack does,
// and it is there even when the storage could not be had.
constexpr std::size_t kErrorBufferSize = 256;

// The report is only as good as its last byte: a report that could not be
// written is a failed run, not a successful one.
int finish(Writer* out, Writer& err, std::string_view name, int status) {
    if (out != nullptr && !out->flush()) {
        err.putUserBytes(name);
        err.put(text::kWriteFailedSuffix);
        status = kExitFailure;
    }
    err.flush();
    return status;
}

}  // namespace

void writeHelp(Writer& out, std::string_view invocationName) {
    out.put(text::kHelpBanner);
    out.putUserBytes(invocationName);
    out.put(text::kUsageSuffix);
    out.put(text::kHelpOptions);
}

PreparedRun prepareRun(int argc, const char* const* argv, ByteSource& input, WorkingStorage& storage) {
    PreparedRun run;
    scanCommandLine(argc, argv, run.settings, storage.patternText);
    if (run.settings.showHelp || run.settings.showVersion) {
        return run;
    }
    if (storage.patternText[0] == '\0') {
        readPatternLine(input, storage.patternText);
    }
    run.patternText = storage.patternText;
    run.pattern = parsePattern(run.patternText, storage.patternSlots, run.error);
    return run;
}

PredictionBuffers predictionBuffers(const WorkingStorage& storage) {
    return {storage.pairCounts, storage.normalTally, storage.fixedTally, &storage.scratch->prediction};
}

int runProgram(int argc, const char* const* argv, RunEnvironment& environment) {
    AllocateFn allocate = environment.allocate != nullptr ? environment.allocate : defaultAllocate;
    ReleaseFn release = environment.release != nullptr ? environment.release : defaultRelease;
    // A process may be started with no arguments at all; it still has a name
    // to put in front of its diagnostics, if an empty one.
    const std::string_view name = argc > 0 && argv[0] != nullptr ? argv[0] : "";

    char errorBuffer[kErrorBufferSize];
    Writer err(environment.error, environment.lineEnds, errorBuffer, sizeof errorBuffer, environment.errorForm);

    WorkingStorage storage;
    if (!acquireStorage(storage, allocate, release)) {
        err.putUserBytes(name);
        err.put(text::kOutOfMemorySuffix);
        return finish(nullptr, err, name, kExitFailure);
    }
    Writer out(environment.output, environment.lineEnds, storage.scratch->output, sizeof storage.scratch->output,
               environment.outputForm);

    // A terminal's user is told what to type before the program waits for
    // it; the prompt goes out only if the line is read at all (not for help,
    // not when the command line held the pattern).
    OnFirstRead prompting(environment.input, [&err] {
        err.put(text::kPatternPrompt);
        err.flush();
    });
    ByteSource& input = environment.promptForPattern ? static_cast<ByteSource&>(prompting) : environment.input;
    const PreparedRun run = prepareRun(argc, argv, input, storage);
    int status = kExitSuccess;
    if (run.settings.showVersion) {
        out.put(text::kVersionLine);
    } else if (run.settings.showHelp) {
        writeHelp(out, name);
    } else if (!run.pattern) {
        writePatternDiagnostic(err, name, run.patternText, run.error);
        status = kExitFailure;
    } else {
        writePatternEcho(out, *run.pattern);
        writePrediction(out, run.settings, *run.pattern, predictionBuffers(storage));
    }

    // The output buffer is part of the storage: flushed before it goes.
    status = finish(&out, err, name, status);
    releaseStorage(storage, release);
    return status;
}

}  // namespace skirmcast
