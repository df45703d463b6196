// Each kernel beside its literal counterpart, so that the ratio is read off
// one run. The literal forms of the worst cases take seconds per iteration.
//
//   build/bench/bench/skirmcast_bench --benchmark_min_time=0.2
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "predict/answer.hpp"
#include "predict/prediction.hpp"
#include "text/messages.hpp"

namespace skirmcast {
namespace {

// A sink that only counts, so that formatting is measured and not the device.
class CountingSink final : public ByteSink {
public:
    // Each write only adds its size to the count and reports success, so the writer never takes
    // its failure path and the time is spent on formatting alone.
    bool write(const char*, std::size_t size) override {
        bytes += size;
        return true;
    }
    // The total runs across all iterations, because each benchmark makes its sink once before its
    // loop; SetBytesProcessed reads it after the loop to report throughput.
    std::size_t bytes = 0;
};

// The pattern of a text known to be valid, with the slots it points into.
struct ParsedPattern {
    // The pattern points into slots, so slots is declared first and built first, with one slot
    // more than the text has characters, and it lives as long as the pattern.
    explicit ParsedPattern(const std::string& text) : slots(text.size() + 1, 0) {
        PatternError error;
        // The parse result is dereferenced without a look at error, so every text given here must
        // parse.
        pattern = *parsePattern(text, slots.data(), error);
    }
    std::vector<PatternSlot> slots;
    EncounterPattern pattern;
};

const std::string kTypical = "aabac.[bc]a";
// 65,536 characters of a single kind, the longest text the match and slip benchmarks use.
const std::string kLongest(65536, '.');

// --- match ---------------------------------------------------------------

void matchFast(benchmark::State& state, const std::string& text) {
    // Parsing stays outside the timed loop, so both forms time only the search.
    const ParsedPattern parsed(text);
    for (auto _ : state) {
        // A fresh set in each iteration, so every search starts empty and its construction is
        // timed as well.
        PositionSet found;
        findCandidates(parsed.pattern, found);
        // Passing the set's data to DoNotOptimize keeps the compiler from discarding a search
        // whose result is otherwise unused.
        benchmark::DoNotOptimize(found.words.data());
    }
}

void matchLiteral(benchmark::State& state, const std::string& text) {
    const ParsedPattern parsed(text);
    for (auto _ : state) {
        std::int32_t count = 0;
        // The literal form asks matchesAt at every one of the kSequenceLength positions, one call
        // per position.
        for (std::int32_t i = 0; i < kSequenceLength; ++i) {
            count += matchesAt(parsed.pattern, i) ? 1 : 0;
        }
        benchmark::DoNotOptimize(count);
    }
}

BENCHMARK_CAPTURE(matchFast, typical, kTypical)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(matchLiteral, typical, kTypical)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(matchFast, longest, kLongest)->Unit(benchmark::kMillisecond);
// A single iteration: the literal form on the longest text is the slow case, and one pass gives
// its time.
BENCHMARK_CAPTURE(matchLiteral, longest, kLongest)->Unit(benchmark::kMillisecond)->Iterations(1);

// --- tally ---------------------------------------------------------------

// state.range(0) candidates spread over the ring, state.range(1) rows.
PositionSet spreadSet(std::int32_t count) {
    PositionSet set;
    for (std::int32_t k = 0; k < count; ++k) {
        // Position k is floor(k × kSequenceLength / count), which is always below kSequenceLength
        // since k < count; the 64-bit product keeps it from overflowing. With count equal to
        // kSequenceLength every position is taken once.
        set.insert(static_cast<std::int32_t>((std::int64_t{k} * kSequenceLength) / count));
    }
    return set;
}

template <typename TallyAll>
void runTally(benchmark::State& state, TallyAll&& tallyAll) {
    // The set is built before the timed loop, and both tally forms get the same one.
    const PositionSet set = spreadSet(static_cast<std::int32_t>(state.range(0)));
    const auto rows = static_cast<std::int32_t>(state.range(1));
    // Four counters per sequence position in normal and two in fixed, the sizes FormationTally is
    // handed.
    std::vector<std::int32_t> normal(kSequenceLength * 4), fixed(kSequenceLength * 2);
    // One scratch for all iterations, so its allocation is not timed.
    auto scratch = std::make_unique<CorrelationScratch>();
    for (auto _ : state) {
        // Both buffers are cleared on every iteration, so each tally starts from zero and both
        // forms pay the same clearing cost.
        std::fill(normal.begin(), normal.end(), 0);
        std::fill(fixed.begin(), fixed.end(), 0);
        FormationTally tally{normal.data(), fixed.data(), rows, scratch.get()};
        tallyAll(tally, set);
        benchmark::DoNotOptimize(normal.data());
    }
}

void tallyFast(benchmark::State& state) {
    // The fast form gets the offset 8 with the whole set; the literal form below adds the same 8
    // to each position, so both tally the same positions.
    runTally(state, [](FormationTally& tally, const PositionSet& set) { tallyCandidates(tally, set, 8); });
}

void tallyLiteralLoop(benchmark::State& state) {
    runTally(state, [](FormationTally& tally, const PositionSet& set) {
        set.forEach([&](std::int32_t i) { tallyLiteral(tally, i + 8); });
    });
}

// Each Args pair is {candidates, rows}: 19 or 65,536 spread positions, over 10 or 65,536 rows.
BENCHMARK(tallyFast)->Args({19, 10})->Args({65536, 10})->Args({65536, 65536})->Unit(benchmark::kMillisecond);
BENCHMARK(tallyLiteralLoop)->Args({19, 10})->Args({65536, 10})->Unit(benchmark::kMillisecond);
BENCHMARK(tallyLiteralLoop)->Args({65536, 65536})->Unit(benchmark::kMillisecond)->Iterations(1);

// --- pair forecast ---------------------------------------------------------

void forecastFast(benchmark::State& state) {
    std::vector<std::int32_t> table(kSequenceLength);
    for (auto _ : state) {
        // The forecaster is built in each iteration over the zeroed table, so its construction is
        // timed too.
        PairForecaster forecaster(table.data(), 0);
        std::int32_t sum = 0;
        for (std::int32_t i = 0; i < kSequenceLength; ++i) {
            // j runs from 0 to kPairWindow inclusive, kPairWindow + 1 steps per position, in both
            // forms.
            for (std::int32_t j = 0; j <= kPairWindow; ++j) {
                const auto d = forecaster.distancesFor({i, i}, j);
                sum += d.ahead + d.afterWipe;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}

void forecastLiteral(benchmark::State& state) {
    for (auto _ : state) {
        std::int32_t sum = 0;
        for (std::int32_t i = 0; i < kSequenceLength; ++i) {
            for (std::int32_t j = 0; j <= kPairWindow; ++j) {
                // The literal distance is counted twice to stand beside the fast form's sum of its
                // two fields, ahead and afterWipe.
                sum += 2 * pairDistanceLiteral(i, j);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(forecastFast)->Unit(benchmark::kMillisecond);
BENCHMARK(forecastLiteral)->Unit(benchmark::kMillisecond);

// --- slip finder -------------------------------------------------------------

// The formations drawn from 1234h, with one battle in the middle written as
// the next letter: no position fits, one fits all but that battle.
std::string slippedRecord(std::int32_t length) {
    std::string text;
    for (std::int32_t j = 0; j < length; ++j) {
        std::int32_t formation = normalFormation(drawValue(0x1234 + j));
        if (j == length / 2) {
            // Only the middle battle changes, to the next formation, wrapping to 0 after the last;
            // for a length of 150 that is battle 75.
            formation = (formation + 1) % kNormalFormations;
        }
        text += static_cast<char>('A' + formation);
    }
    return text;
}

// These records are built during static initialization, before any benchmark runs, so their cost
// is never timed.
const std::string kSlipped150 = slippedRecord(150);
const std::string kSlipped1000 = slippedRecord(1000);
const std::string kSlipped65536 = slippedRecord(65536);
// Every position one battle off: the most near fits there can be.
const std::string kNothingAdmitted = "[]";

void slipFast(benchmark::State& state, const std::string& text) {
    const ParsedPattern parsed(text);
    // Scratch and finding are made once and refilled by every call; only the literal form runs
    // without scratch.
    auto scratch = std::make_unique<SlipScratch>();
    auto finding = std::make_unique<SlipFinding>();
    for (auto _ : state) {
        findSlips(parsed.pattern, *scratch, *finding);
        benchmark::DoNotOptimize(finding->groups.data());
    }
}

void slipLiteral(benchmark::State& state, const std::string& text) {
    const ParsedPattern parsed(text);
    auto finding = std::make_unique<SlipFinding>();
    for (auto _ : state) {
        findSlipsLiteral(parsed.pattern, *finding);
        benchmark::DoNotOptimize(finding->groups.data());
    }
}

BENCHMARK_CAPTURE(slipFast, slipped150, kSlipped150)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(slipLiteral, slipped150, kSlipped150)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(slipFast, slipped1000, kSlipped1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(slipLiteral, slipped1000, kSlipped1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(slipFast, slipped65536, kSlipped65536)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(slipLiteral, slipped65536, kSlipped65536)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(slipFast, nothingAdmitted, kNothingAdmitted)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(slipLiteral, nothingAdmitted, kNothingAdmitted)->Unit(benchmark::kMicrosecond);

// --- glance ----------------------------------------------------------------

// Every pair count (-a0): the glance's heaviest form, over every position as
// a candidate (the empty record) and over a typical record's 19.
PredictionOptions everyPairCount() {
    PredictionOptions options;
    options.showPairForecast = true;
    options.pairMinimum = 0;
    return options;
}

void glanceFast(benchmark::State& state, const std::string& text) {
    const ParsedPattern parsed(text);
    PositionSet found;
    // The candidates are found once before the loop, so glanceFast times the summary alone, while
    // glanceLiteral takes the pattern and does its own search inside its timed loop.
    findCandidates(parsed.pattern, found);
    const auto scratch = std::make_unique<GlanceScratch>();
    for (auto _ : state) {
        const Glance glance = summarizeCandidates(found, parsed.pattern.size, everyPairCount(), *scratch);
        benchmark::DoNotOptimize(glance.stretches.data());
    }
}

void glanceLiteral(benchmark::State& state, const std::string& text) {
    const ParsedPattern parsed(text);
    for (auto _ : state) {
        const Glance glance = summarizeCandidatesLiteral(parsed.pattern, everyPairCount());
        benchmark::DoNotOptimize(glance.stretches.data());
    }
}

BENCHMARK_CAPTURE(glanceFast, typical, kTypical)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(glanceLiteral, typical, kTypical)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(glanceFast, aab, std::string("aab"))->Unit(benchmark::kMillisecond);
// The empty text, which every position fits: the heaviest glance, per the comment above.
BENCHMARK_CAPTURE(glanceFast, every, std::string())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(glanceLiteral, every, std::string())->Unit(benchmark::kMillisecond);

// --- the structured answer ---------------------------------------------------

// A tap's whole answer: the record read, its candidates, the glance, the
// plan, the check of the last battle and, when nothing fits, the slips.
// Records read off the sequence from 1234h, so one candidate is left.
std::string trueRecord(std::int32_t length) {
    std::string text;
    for (std::int32_t j = 0; j < length; ++j) {
        text += static_cast<char>('A' + normalFormation(drawValue(0x1234 + j)));
    }
    return text;
}

void answerFast(benchmark::State& state, const std::string& record, std::int32_t candidates = 1) {
    // Buffer sizes follow the tally benchmark: one pair count per position, four normal and two
    // fixed counters.
    std::vector<std::int32_t> pairCounts(kSequenceLength), normal(kSequenceLength * 4), fixed(kSequenceLength * 2);
    const auto scratch = std::make_unique<PredictionScratch>();
    const auto answerScratch = std::make_unique<AnswerScratch>();
    // The buffers borrow the vectors and the scratch declared above, all of which outlive the
    // loop.
    const PredictionBuffers buffers{pairCounts.data(), normal.data(), fixed.data(), scratch.get()};
    const auto answer = std::make_unique<Answer>();
    for (auto _ : state) {
        answerRecord(record, PredictionOptions{}, buffers, *answerScratch, *answer);
        benchmark::DoNotOptimize(answer->count);
    }
    // Checked once after the loop and outside timing, so a record answered with the wrong number
    // of candidates fails the benchmark instead of being timed silently.
    if (answer->status != AnswerStatus::kReady || answer->count != candidates) {
        state.SkipWithError("the record is not answered with the candidates expected");
    }
}

// A run of 1,000 battles cut by nine wipe-outs: every part replays the
// sequence from 1234h, the parts of different lengths. Slipped, battle 41 of
// its seventh part is written wrong: no candidate, and the slips worked out
// on every tap.
std::string trueRun(bool slipped) {
    std::string text;
    std::int32_t part = 0;
    // The ten lengths add up to 1,000 battles: 60 + 140 + 90 + 110 + 100 + 75 + 125 + 100 + 95 +
    // 105.
    for (std::int32_t length : {60, 140, 90, 110, 100, 75, 125, 100, 95, 105}) {
        std::string letters = trueRecord(length);
        // part only counts when slipped is true, since && stops early; index 6 is the seventh
        // part, and letters[40] is its 41st battle, swapped between A and B.
        if (slipped && part++ == 6) {
            letters[40] = letters[40] == 'A' ? 'B' : 'A';
        }
        // A '/' goes before every part but the first: nine of them for ten parts.
        text += (text.empty() ? "" : "/") + letters;
    }
    return text;
}

const std::string kTrue150 = trueRecord(150);
const std::string kTrue1000 = trueRecord(1000);
const std::string kTrueRun1000 = trueRun(false);
const std::string kSlippedRun1000 = trueRun(true);
const std::string kTrue65536 = trueRecord(65536);
// The longest record of the shortest parts: "A/A/.../A/B". Every position
// that draws A is one battle off; the finder must not take a pass for each
// of the 32767 replays.
std::string manyShortParts() {
    std::string text;
    // Pairs are added while three more characters still fit below kMaxRecordLength; with a limit
    // of 65,536 this stops at 32,767 pairs, or 65,534 characters, and the final B makes 65,535.
    while (text.size() + 3 < kMaxRecordLength) {
        text += "A/";
    }
    return text + "B";
}
const std::string kManyShortParts = manyShortParts();

BENCHMARK_CAPTURE(answerFast, true150, kTrue150)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(answerFast, true1000, kTrue1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(answerFast, run1000inTenParts, kTrueRun1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(answerFast, slippedRun1000inTenParts, kSlippedRun1000, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(answerFast, true65536, kTrue65536)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(answerFast, manyShortParts, kManyShortParts, 0)->Unit(benchmark::kMicrosecond);

// --- report formatting -----------------------------------------------------

// The same lines in either form of the texts: Shift_JIS for pipes and files,
// UTF-8 for a terminal that shows it.
void formatWriterIn(benchmark::State& state, TextForm form) {
    CountingSink sink;
    for (auto _ : state) {
        // The writer is made inside the timed loop, so its setup counts toward each iteration, as
        // the printf form has none.
        HeapWriter writer(sink, LineEnds::kLf, form);
        Writer& out = *writer;
        for (std::int32_t i = 0; i < kSequenceLength; ++i) {
            out.put(text::kCandidateNumber);
            out.putDecimal(i + 1);
            out.put(text::kCandidateCurrent);
            out.putPosition(i + 12);
            out.put(text::kCandidateInitial);
            out.putPosition(i);
            out.put(text::kCandidateEnd);
            out.put(text::kPairAheadPrefix);
            out.putDecimal(3);
            out.put(text::kPairAheadMiddle);
            // A width of 4, beside the printf form's %4d for the same number.
            out.putDecimal(i % 2216, 4);
            out.put(text::kPairDistanceSuffix);
            out.put(text::kPairPosition);
            out.putPosition(i + 40);
            out.put(text::kPairLetters);
            writePairLetters(out, pairWindowBits(i + 40));
            out.put('\n');
        }
        // The flush moves the held bytes to the sink within the iteration, so the byte count and
        // the timing include them.
        out.flush();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(sink.bytes));
}

void formatWriter(benchmark::State& state) {
    formatWriterIn(state, TextForm::kShiftJis);
}

void formatWriterUtf8(benchmark::State& state) {
    formatWriterIn(state, TextForm::kUtf8);
}

void formatPrintf(benchmark::State& state) {
    CountingSink sink;
    // The texts are copied into strings once, outside the timed loop, so the loop only formats.
    const std::string number(text::kCandidateNumber), current(text::kCandidateCurrent),
        initial(text::kCandidateInitial), end(text::kCandidateEnd), ahead(text::kPairAheadPrefix),
        middle(text::kPairAheadMiddle), distance(text::kPairDistanceSuffix), position(text::kPairPosition),
        letters(text::kPairLetters);
    char line[512];
    for (auto _ : state) {
        for (std::int32_t i = 0; i < kSequenceLength; ++i) {
            // Positions go out as %04X masked to 16 bits, the printf counterpart of putPosition.
            int n = std::snprintf(line, sizeof line, "%s%d%s%04X%s%04X%s", number.c_str(), i + 1, current.c_str(),
                                  (i + 12) & 0xFFFF, initial.c_str(), i, end.c_str());
            sink.write(line, static_cast<std::size_t>(n));
            n = std::snprintf(line, sizeof line, "%s%d%s%4d%s%s%04X%s", ahead.c_str(), 3, middle.c_str(), i % 2216,
                              distance.c_str(), position.c_str(), (i + 40) & 0xFFFF, letters.c_str());
            sink.write(line, static_cast<std::size_t>(n));
            for (std::int32_t q = 0; q < kPairWindow; ++q) {
                // kPairWindow letters, the first bare and each later one after ", ", each B where
                // fixedFormation gives 1 and A otherwise.
                n = std::snprintf(line, sizeof line, q == 0 ? "%c" : ", %c",
                                  fixedFormation(drawValue(i + 40 + q)) == 1 ? 'B' : 'A');
                sink.write(line, static_cast<std::size_t>(n));
            }
            sink.write("\n", 1);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(sink.bytes));
}

BENCHMARK(formatWriter)->Unit(benchmark::kMillisecond);
BENCHMARK(formatWriterUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(formatPrintf)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace skirmcast

// Supplies main, which runs every benchmark registered above, in the order of registration.
BENCHMARK_MAIN();
