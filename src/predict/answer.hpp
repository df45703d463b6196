// The one answer that every view lays out. For a run's record (its parts
// between wipe-outs) and the options as the command line understood them, it
// holds everything the page and the console companion show: the count and
// what the listing holds, the glance, what the candidates agree or differ
// on, the plan to each stretch, whether the battle just entered was the one
// every candidate foretold, and, when nothing fits, the likeliest slips.
// Views choose only how much fits and how to say it; no rule about the
// sequence, the listing or the options is theirs.
//
// The limits a front end needs: kMaxRecordLength (the longest record text,
// in bytes), kMaxSlipGroups, kGlanceBattles and kPairWindow.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "model/encounter_pattern.hpp"
#include "model/run_record.hpp"
#include "predict/prediction.hpp"

namespace skirmcast {

enum class AnswerStatus : std::int32_t {
    kReady = 0,        // the record was read and answered
    kInvalid = 1,      // the record is malformed at errorIndex
    kHelp = 2,         // the command line asked for the help text instead
    kOutOfMemory = 3,  // the storage could not be had
    kTooLong = 4,      // the record is longer than kMaxRecordLength bytes
};

// The record as read. A group still open at the end is being entered: it
// is no battle yet, and the answer is the record's before it.
struct RecordShape {
    std::int32_t parts = 0;          // wipe-outs + 1
    std::int32_t battles = 0;        // battles answered, in all parts
    std::int32_t sinceWipe = 0;      // in the last part: the current position lies this far past the initial one
    bool groupOpen = false;          // a group is being entered at the end
    std::int32_t openLetters = 0;    // its letters so far (bit 0 A to bit 3 D)
    std::int32_t answeredBytes = 0;  // the record's text up to the open group
    // The bytes [reportBegin, reportEnd) of the record that the program's
    // report can be run on: the whole answered record when it holds no
    // wipe-out; else only the battles since the last one (reportSinceWipe),
    // for which the program gives the true current positions, though it
    // cannot see the earlier parts, so it may find more candidates than
    // the record has. For a malformed record (kInvalid), the part that holds
    // the offending byte, to the end: the program's diagnostic on it marks
    // errorIndex - reportBegin.
    std::int32_t reportBegin = 0;
    std::int32_t reportEnd = 0;
    bool reportSinceWipe = false;
};

// Why the statistics table is there or not.
enum class StatisticsTable : std::int32_t {
    kShown = 0,
    kNoCandidates = 1,  // nothing fits
    kSwitchedOff = 2,   // -b 0, whatever the count
};

// What the candidates agree or differ on, for the line beside the count.
struct Standing {
    // 1-based: the first of the next battles summed up at which the
    // candidates bring different formations; 0 when they agree on all.
    std::int32_t firstSplit = 0;
    // The lowest pair count whose stretch lies at different distances for
    // different candidates; -1 when every stretch is equally far for all
    // (0 is a pair count, with -a0).
    std::int32_t firstDifferingPairs = -1;
};

// The nearest stretch of one pair count, as a plan: the glance's distances,
// and with one candidate left where it begins and its six fixed formations.
struct PlannedStretch {
    std::int32_t pairs = 0;
    DistanceRange ahead;      // battles until it begins, over every candidate
    bool begins = false;      // for every candidate the very next battle begins it
    // Every candidate is inside a stretch with this count, begun this many
    // battles ago (1 to 5) since the last wipe-out: "in the stretch, 3 of 6
    // behind". 0 otherwise.
    std::int32_t underway = 0;
    std::int32_t position = -1;  // one candidate: where it begins (reduced); else -1
    std::int32_t bits = -1;      // one candidate: bit q set when its battle q brings B; else -1
    // The wipe-out alternative, for the candidates whose stretch it brings
    // strictly sooner (none: wipeCandidates 0).
    std::int32_t wipeCandidates = 0;
    DistanceRange afterWipe;
    std::int32_t wipePosition = -1;
    std::int32_t wipeBits = -1;
};

// Whether the last battle entered was what every candidate foretold. It
// applies only when the last part has a battle (not right after a
// wipe-out), the record before that battle had candidates and they all
// brought the same formation there.
struct TapCheck {
    bool applies = false;
    std::int32_t battle = 0;     // 1-based among all battles, the last battle
    std::int32_t part = 0;       // its part (0 before the first wipe-out)
    std::int32_t inPart = 0;     // its 1-based number there: the battles since the last wipe-out
    std::int32_t expected = -1;  // the formation they all brought (0 A to 3 D)
    bool matches = false;        // the battle as entered admits it
};

struct Answer {
    AnswerStatus status = AnswerStatus::kReady;
    std::int32_t errorIndex = 0;  // kInvalid: the offending byte of the record
    PredictionOptions options;    // as the command line set them, with how each came about
    RecordShape record;

    // The count, and the listing and table as the report has them.
    std::int32_t count = 0;
    std::int32_t listedCount = 0;
    bool cutShort = false;
    std::int32_t statisticsRows = 0;
    StatisticsTable statisticsTable = StatisticsTable::kNoCandidates;

    Glance glance;
    Standing standing;
    std::int32_t planCount = 0;  // pair counts glance.pairFrom to 6; 0 when nothing fits
    std::array<PlannedStretch, kPairWindow + 1> plan{};
    TapCheck check;

    // Nothing fits a record that has a battle: the likeliest slips are
    // worth showing. slips points into the storage, valid until the next
    // answer; null unless showSlips.
    bool showSlips = false;
    const SlipFinding* slips = nullptr;
};

// What an answer works in besides the prediction buffers (some 650 KiB):
// the record's slots and part table, its parts merged into the one pattern
// the candidates fit, and the candidates of the record before its last
// battle.
struct AnswerScratch {
    std::array<PatternSlot, kMaxRecordLength> slots;
    std::array<PartStart, kMaxRecordLength + 1> partStarts;
    std::array<PatternSlot, kMaxRecordLength> merged;
    PositionSet before;
};

// Answers the record text (the pattern language with the wipe-out mark
// between parts, a group still open at the end allowed) under the options.
// The candidates stay in buffers.scratch->candidates for the listing and the
// table, whose current positions lie answer.record.sinceWipe past their
// initial ones.
void answerRecord(std::string_view text, const PredictionOptions& options, const PredictionBuffers& buffers,
                  AnswerScratch& scratch, Answer& answer);

}  // namespace skirmcast
