// One run of the program, from the argument vector to the exit status, with
// its streams and memory supplied by the caller: main() hands in the real
// ones, tests, fuzz targets and the browser page their own.
#pragma once

#include <optional>
#include <string_view>

#include "app/input.hpp"
#include "app/settings.hpp"
#include "app/storage.hpp"
#include "model/encounter_pattern.hpp"
#include "text/writer.hpp"

namespace skirmcast {

struct RunEnvironment {
    ByteSource& input;
    ByteSink& output;
    ByteSink& error;
    LineEnds lineEnds = LineEnds::kLf;
    AllocateFn allocate = nullptr;  // nullptr: std::calloc
    ReleaseFn release = nullptr;    // nullptr: std::free
    // The program's texts as each stream's device shows them.
    TextForm outputForm = TextForm::kShiftJis;
    TextForm errorForm = TextForm::kShiftJis;
    // Input is a person at a terminal: before the pattern line is read, a
    // prompt on standard error says what to type.
    bool promptForPattern = false;
};

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;

int runProgram(int argc, const char* const* argv, RunEnvironment& environment);

void writeHelp(Writer& out, std::string_view invocationName);

// The stages of a run before anything is written: the command line, the
// pattern line from input when the command line holds none, and the parse.
// A front end that shows the prediction its own way starts from here.
struct PreparedRun {
    Settings settings;
    std::string_view patternText;             // in the storage's pattern text
    std::optional<EncounterPattern> pattern;  // empty for help, the version or a malformed text
    PatternError error;                       // where the malformed text went wrong
};

// Storage must be freshly acquired (zeroed). Input is not read when help or
// the version is asked for.
PreparedRun prepareRun(int argc, const char* const* argv, ByteSource& input, WorkingStorage& storage);

PredictionBuffers predictionBuffers(const WorkingStorage& storage);

}  // namespace skirmcast
