// The slip finding worked out another way than the finder's, for judging it
// on records of any length: exact, and cheap enough to run on every input.
//
// The literal twin follows each position slot by slot until its third
// mismatch; where many positions stay near for long (a record of mostly
// open battles) that is the record's length times 65536 steps, seconds for
// one record. The reference follows 64 positions at a time, passes over the
// slots that admit everything, and leaves a word as soon as all its
// positions are three off.
//
// Built without the fuzzer's coverage, whose branches in the judge would
// only steer the search away from the judged, and without the sanitizers,
// which would make the judge cost thrice the judged: it is plain code over
// fixed-size arrays.
#pragma once

#include <cstdint>

#include "model/encounter_pattern.hpp"
#include "predict/slip_finder.hpp"

namespace skirmcast::fuzzing {

// Fills finding as findSlips would, and returns the steps (slots looked
// at, over both its passes) the literal twin would take on the record.
// Keeps its working sets (some 4 MiB) between calls.
std::int64_t findSlipsReference(const EncounterPattern& pattern, SlipFinding& finding);

}  // namespace skirmcast::fuzzing
