// Prediction: which positions of the battle random sequence fit the observed
// battles, what the next battles bring over all of them, and how far away
// the six-battle stretches with a given number of two-enemy formations are.
//
// Each stage has a literal form, the loop as a player would reason it out,
// and the fast form the program runs; tests hold the two against each other.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "model/battle_random.hpp"
#include "model/encounter_pattern.hpp"
#include "model/position_set.hpp"
#include "predict/options.hpp"
#include "text/writer.hpp"

namespace skirmcast {

// An initial position that fits the pattern; the next battle draws at current.
struct Candidate {
    std::int32_t initial = 0;
    std::int32_t current = 0;  // initial + n, unreduced
};

// --- Candidate search ------------------------------------------------------

// The literal match: every slot admits the formation drawn at initial + j.
bool matchesAt(const EncounterPattern& pattern, std::int32_t initial);

// Every initial position at which the pattern matches.
void findCandidates(const EncounterPattern& pattern, PositionSet& found);

// --- Upcoming-battle statistics -------------------------------------------

using Bits256 = std::array<std::uint64_t, 4>;

// The correlation's working sets (some 38 KiB): part of a run's storage, so
// that the tally needs next to no stack.
struct CorrelationScratch {
    std::array<Bits256, 256> columns;  // bit h of column l: a candidate at 256h + l
    std::array<Bits256, 256> lowShifted;
    std::array<Bits256, 256> highShifted;
    std::array<std::array<std::int32_t, 256>, 4> totals;
    std::array<std::uint32_t, 256> accumulatedLow;
    std::array<std::uint32_t, 256> accumulatedHigh;
};

// Row t counts the formations of the battle t places after the current
// position: normal[4t + f] for normal A..D, fixed[2t + f] for fixed A, B.
struct FormationTally {
    std::int32_t* normal = nullptr;  // 65536 rows of 4
    std::int32_t* fixed = nullptr;   // 65536 rows of 2
    std::int32_t rows = 0;           // forecastBattles
    CorrelationScratch* scratch = nullptr;
};

// The literal tally of one candidate's next battles, added to the rows.
void tallyLiteral(FormationTally& tally, std::int32_t current);

// Fills the rows for every candidate at once: current positions are the
// initials shifted by offset. Whatever the rows held is replaced, so that
// asking twice gives the same rows. Picks the literal loop or one of the two
// below by the amount of work.
void tallyCandidates(FormationTally& tally, const PositionSet& initials, std::int32_t offset);

// The same rows from the formations' position sets, 64 candidates a step:
// for many candidates and few rows.
void tallyBySets(FormationTally& tally, const PositionSet& initials, std::int32_t offset);

// The same rows by correlation, at a cost independent of the number of
// candidates. Uses tally.scratch, and the fixed rows as scratch until the end.
void tallyByCorrelation(FormationTally& tally, const PositionSet& initials, std::int32_t offset);

// "今後の敵出現予測:" with its header and one line per row.
void writeStatisticsTable(Writer& out, const FormationTally& tally);

// --- The listing -------------------------------------------------------------

// One stretch line of a listed candidate: the six-battle stretch that begins
// `distance` battles on, where it begins (reduced) and its six fixed
// formations (bit q set when the draw at position + q brings B).
struct ShownStretch {
    std::int32_t distance = 0;
    std::int32_t position = 0;
    std::int32_t bits = 0;
};

struct ListedStretch {
    std::int32_t pairs = 0;  // two-enemy formations in the stretch
    ShownStretch ahead;      // from the current position
    bool wipeSooner = false;  // the wipe-out alternative is shown
    ShownStretch afterWipe;   // from the initial position; set when wipeSooner
};

// Everything a listed candidate shows, in the report and on the page alike:
// its number, both positions (reduced), and with option a its forecast block.
struct ListedCandidate {
    std::int32_t number = 0;  // 1 for the first candidate the scan finds
    std::int32_t initial = 0;
    std::int32_t current = 0;
    bool forecast = false;           // the block is shown, closed by an empty line
    std::int32_t stretchCount = 0;  // pair counts pairMinimum to 6
    std::array<ListedStretch, kPairWindow + 1> stretches{};
};

// The summary's rules, for any front end: how many candidates are listed,
// whether the over-limit line is written, and how many rows the statistics
// table shows (0: no table).
std::int32_t listedCount(const PredictionOptions& options, std::int32_t candidates);
bool listingCutShort(const PredictionOptions& options, std::int32_t candidates);
std::int32_t statisticsRows(const PredictionOptions& options, std::int32_t candidates);

// --- Pair forecast ---------------------------------------------------------

// The literal search: battles from `from` until a stretch with `count` pair
// formations begins, or 0 if no position has that count.
std::int32_t pairDistanceLiteral(const std::int32_t* pairCountTable, std::int32_t from, std::int32_t count);

// The distances of listed candidates. Candidates must come in increasing
// order (as the scan finds them): each search then resumes where the
// previous one for the same count stopped, so the whole run's searches cost
// one sweep of the ring per count. The first few forecasts count pairs as
// they go; the PairCountTable is built only once enough blocks are asked for
// to repay its quarter MiB, so a typical run never touches it. Without a
// table (nullptr) it always counts as it goes.
class PairForecaster {
public:
    PairForecaster(std::int32_t* pairCountTable, std::int32_t pairMinimum)
        : table_(pairCountTable), pairMinimum_(pairMinimum) {}

    // The stretches of pair counts pairMinimum to 6 into listed.
    void forecast(const Candidate& candidate, ListedCandidate& listed);

    struct Distances {
        std::int32_t ahead = 0;      // from the current position
        std::int32_t afterWipe = 0;  // from the initial position
        // A wipe-out takes the sequence back to the initial position; worth
        // telling only when the stretch comes sooner from there.
        bool wipeIsSooner() const { return afterWipe < ahead; }
    };
    Distances distancesFor(const Candidate& candidate, std::int32_t count);

private:
    struct Cursor {
        std::int64_t found = -1;  // the unreduced position last found
    };
    std::int32_t distance(Cursor& cursor, std::int32_t from, std::int32_t count);

    std::int32_t countAt(std::int64_t position) const;

    static constexpr std::int32_t kBlocksBeforeTable = 16;

    std::int32_t* table_;
    std::int32_t pairMinimum_;
    std::int32_t blocks_ = 0;
    bool built_ = false;
    std::array<Cursor, kPairWindow + 1> ahead_{};
    std::array<Cursor, kPairWindow + 1> afterWipe_{};
};

// Writes the six fixed formations of a stretch (pairWindowBits) as "A, B, ...".
void writePairLetters(Writer& out, std::int32_t bits);

// The forecast block of a listed candidate: its stretch lines and an empty line.
void writeForecastBlock(Writer& out, const ListedCandidate& listed);

// Hands out the listed candidates of a window of numbers, as the report
// lists them. One listing per window: its forecaster resumes its searches.
class CandidateListing {
public:
    CandidateListing(const PredictionOptions& options, std::int32_t slotCount, std::int32_t* pairCountTable)
        : options_(options), slotCount_(slotCount), forecaster_(pairCountTable, options.pairMinimum) {}

    // Calls visit(const ListedCandidate&) for candidates number first + 1 to
    // first + count of the found set, in order, never past the list limit.
    template <typename Visit>
    void list(const PositionSet& found, std::int32_t first, std::int32_t count, Visit&& visit) {
        const std::int64_t end = std::min<std::int64_t>(std::int64_t{first} + count, options_.listLimit);
        if (first < 0 || first >= end) {
            return;
        }
        std::int32_t index = 0;
        found.forEach([&](std::int32_t initial) {
            const std::int32_t at = index++;
            if (at >= first && at < end) {
                fill(at + 1, initial);
                visit(static_cast<const ListedCandidate&>(listed_));
            }
        });
    }

private:
    void fill(std::int32_t number, std::int32_t initial);

    const PredictionOptions& options_;
    std::int32_t slotCount_;
    PairForecaster forecaster_;
    ListedCandidate listed_;
};

// "No.k: ..." and, with option a, the forecast block.
void writeListedCandidate(Writer& out, const ListedCandidate& listed);

// --- Slip finder -------------------------------------------------------------

// When no position fits a record, a battle was most likely written down
// wrong. The near fits are the positions that fit every battle but one, or,
// when there are none, every battle but two; grouped by the battles that
// differ and what the sequence brought there, they say which battle to
// correct and to what.

inline constexpr std::int32_t kMaxSlipGroups = 32;

// Near fits that differ from the record in the same battles, where the
// sequence brought the same formations.
struct SlipGroup {
    std::array<std::int32_t, 2> battles{};  // 1-based, ascending; only the first `mismatches` are used
    std::array<std::int32_t, 2> brought{};  // the normal formation drawn in each of those battles
    std::int32_t count = 0;                 // near fits in the group
    std::int32_t initial = 0;               // the first of them
    std::int32_t current = 0;               // initial + n, unreduced
};

// Positions that fit every battle are candidates, not near fits: with
// candidates about, the finding still names the positions one battle off
// (the record may hold a slip that has not yet left it without
// candidates), and `battles` names the battles whose change brings such
// further positions.
struct SlipFinding {
    std::int32_t mismatches = 0;  // 1 or 2; 0 when no position fits all but two battles
    std::int32_t positions = 0;   // near fits with that many mismatches
    std::int32_t fitting = 0;     // positions that fit every battle
    std::int32_t groupTotal = 0;  // distinct groups among the near fits
    std::int32_t groupCount = 0;  // the likeliest of them kept in groups
    // More positions first; ties the later battle first (for pairs the
    // later, then the earlier), then the formations brought in A-to-D order.
    std::array<SlipGroup, kMaxSlipGroups> groups{};
    // Mismatches 1 only: bit k - 1 for every battle k that is the one
    // differing battle of some near fit, so that with battle k left open
    // ("."), those positions fit. A set of battles, not of positions.
    PositionSet battles;
};

// The fast finder's working sets (some 560 KiB): part of a run's storage.
struct SlipScratch {
    PositionSet low, high;        // bit-sliced mismatch counters, 0 to 3 (3 meaning three or more)
    PositionSet nearOne, nearTwo;  // final mismatches 1 and 2
    PositionSet pendingOne, pendingTwo;  // near fits with mismatches still to locate
    std::array<std::uint16_t, PositionSet::kWords> wordList;
    std::array<std::uint64_t, kSequenceLength> entries;  // per position, then per near fit
};

// The literal finder: every position, slot by slot, its mismatches counted
// up to three. For tests and benchmarks; it allocates as it groups.
void findSlipsLiteral(const EncounterPattern& pattern, SlipFinding& finding);

// The same finding, 64 positions a word while many positions are near, then
// the few left one by one.
void findSlips(const EncounterPattern& pattern, SlipScratch& scratch, SlipFinding& finding);

// --- The glance ----------------------------------------------------------------

// What all candidates say together, for a player in the middle of a run:
// where the sequence stands when one is left, what the next battles bring,
// and how far the six-battle stretches of each pair count are.

inline constexpr std::int32_t kGlanceBattles = 10;  // the most next battles summed up

struct DistanceRange {
    std::int32_t min = 0;
    std::int32_t max = 0;
    bool operator==(const DistanceRange&) const = default;
};

struct GlanceStretch {
    std::int32_t pairs = 0;
    DistanceRange ahead;           // over every candidate, from its current position
    std::int32_t wipeSooner = 0;  // candidates whose wipe-out stretch comes strictly sooner
    DistanceRange afterWipe;       // over those candidates; all 0 when there are none
    bool operator==(const GlanceStretch&) const = default;
};

struct Glance {
    std::int32_t count = 0;
    bool sole = false;  // one candidate, at these positions (reduced)
    std::int32_t soleInitial = 0;
    std::int32_t soleCurrent = 0;
    // Every candidate brings the same normal formation in each battle below
    // and the same distance to every stretch below (and something fits).
    bool agree = false;
    std::int32_t battles = 0;  // next battles summed up; 0 when nothing fits
    std::array<std::int32_t, kGlanceBattles> letters{};  // the formation all bring, or -1
    std::array<std::array<std::int32_t, kNormalFormations>, kGlanceBattles> next{};  // counts A to D
    std::int32_t pairFrom = 0;      // the lowest pair count summed up
    std::int32_t stretchCount = 0;  // pair counts pairFrom to 6; 0 when nothing fits
    std::array<GlanceStretch, kPairWindow + 1> stretches{};
    bool operator==(const Glance&) const = default;
};

// The next battles to sum up: as many as the statistics table has when that
// is fewer than kGlanceBattles, else (and when the table is off) kGlanceBattles.
std::int32_t glanceBattles(const PredictionOptions& options);
// Option a's minimum when it is on, else the default minimum: the glance
// shows the stretches whether or not the report does.
std::int32_t glancePairFrom(const PredictionOptions& options);

// The glance's working sets (192 KiB), kept by the caller between glances.
struct GlanceScratch {
    std::array<std::uint8_t, kSequenceLength> pairCounts;
    std::array<std::uint16_t, kSequenceLength> distances;
};

// The glance over the found set, whose current positions lie slotCount past
// the initial ones. Costs a few sweeps of the ring at most, whatever the
// number of candidates.
Glance summarizeCandidates(const PositionSet& found, std::int32_t slotCount, const PredictionOptions& options,
                           GlanceScratch& scratch);

// The literal glance: every position matched, every candidate's battles and
// stretches searched from scratch.
Glance summarizeCandidatesLiteral(const EncounterPattern& pattern, const PredictionOptions& options);

// --- The report --------------------------------------------------------------

// What the prediction stages work in besides the specified buffers.
struct PredictionScratch {
    PositionSet candidates;
    CorrelationScratch correlation;
    GlanceScratch glance;  // touched only by front ends that show the glance
    SlipScratch slipWork;  // the same for the slip finder
    SlipFinding slip;
};

struct PredictionBuffers {
    std::int32_t* pairCounts = nullptr;   // 65536 entries
    std::int32_t* normalTally = nullptr;  // 65536 rows of 4, zeroed
    std::int32_t* fixedTally = nullptr;   // 65536 rows of 2, zeroed
    PredictionScratch* scratch = nullptr;
};

// The statistics over the candidates found (scratch->candidates), whose
// current positions lie offset past their initial ones: fills (replaces)
// the first rows of the tally buffers.
FormationTally tallyFound(const PredictionBuffers& buffers, std::int32_t rows, std::int32_t offset);

// The candidate lines (with their forecast blocks), the summary lines and
// the statistics table.
void writePrediction(Writer& out, const PredictionOptions& options, const EncounterPattern& pattern,
                     const PredictionBuffers& buffers);

}  // namespace skirmcast
