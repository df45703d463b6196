// The run companion: the program kept open beside the game, one battle a
// key, with the glance redrawn after every one and the record kept between
// runs. Started by `--live` (no letter of which is an option letter, so a
// one-shot run takes it for nothing), and on Windows by a double-click
// from Explorer, in place of the one-shot prompt.
#pragma once

namespace skirmcast::live {

// Whether this invocation is the companion's: `--live` (or, on Windows, a
// console window of its own), standard input and output both a terminal,
// no pattern on the command line and neither help nor the version asked
// for. Every other run is the one-shot program, byte for byte.
bool companionWanted(int argc, const char* const* argv);

// Runs the companion to its end and returns the exit status, or -1 if the
// terminal could not be taken over (the one-shot run goes ahead then).
int runCompanion(int argc, const char* const* argv);

}  // namespace skirmcast::live
