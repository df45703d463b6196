// The structured answer against the literal stages: for records read off the
// sequence, with and without a slip, half-entered groups and malformed texts,
// every figure a view shows is worked out again the slow way.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "predict/answer.hpp"

namespace skirmcast {
namespace {

// Owns the buffers and scratch that answerRecord, the listing and tallyFound write into and read
// from. One Storage is reused for every call in a test, so each call overwrites what the previous
// one left. pairCounts holds one entry per sequence position, normal four per position and fixed
// two per position.
struct Storage {
    std::vector<std::int32_t> pairCounts = std::vector<std::int32_t>(kSequenceLength);
    std::vector<std::int32_t> normal = std::vector<std::int32_t>(kSequenceLength * 4);
    std::vector<std::int32_t> fixed = std::vector<std::int32_t>(kSequenceLength * 2);
    std::unique_ptr<PredictionScratch> scratch = std::make_unique<PredictionScratch>();
    std::unique_ptr<AnswerScratch> answerScratch = std::make_unique<AnswerScratch>();
    // The view holds raw pointers into the vectors and scratch objects, so it stays usable only
    // while this Storage lives and its vectors are not resized.
    PredictionBuffers buffers() { return {pairCounts.data(), normal.data(), fixed.data(), scratch.get()}; }
};

// The letters the sequence brings from a position: a record that fits there.
std::string lettersFrom(std::int32_t from, std::int32_t length) {
    // Each draw maps to 'A' plus its normal formation, so formation 0 gives 'A' and formation 2
    // gives 'C'. A text built this way fits at position from by construction.
    std::string text;
    for (std::int32_t j = 0; j < length; ++j) {
        text += static_cast<char>('A' + normalFormation(drawValue(from + j)));
    }
    return text;
}

// Parses with the program's own parsePattern into a buffer one slot longer than the text. The
// EXPECT reports the text if parsing fails. The result is then cut to the parsed battle count, or
// to nothing on failure.
std::vector<PatternSlot> slotsOf(const std::string& text) {
    std::vector<PatternSlot> slots(text.size() + 1, 0);
    PatternError error;
    const auto pattern = parsePattern(text, slots.data(), error);
    EXPECT_TRUE(pattern.has_value()) << text;
    slots.resize(pattern ? static_cast<std::size_t>(pattern->size) : 0);
    return slots;
}

// Brute force over every position: slot j is a bit mask of allowed formations, and position i fits
// when bit normalFormation(drawValue(i + j)) is set for every j. The inner loop stops at the first
// miss. An empty slot list leaves every position a candidate.
std::vector<std::int32_t> literalCandidates(const std::vector<PatternSlot>& slots) {
    std::vector<std::int32_t> found;
    for (std::int32_t i = 0; i < kSequenceLength; ++i) {
        bool fits = true;
        for (std::size_t j = 0; j < slots.size() && fits; ++j) {
            fits = ((slots[j] >> normalFormation(drawValue(i + static_cast<std::int32_t>(j)))) & 1) != 0;
        }
        if (fits) {
            found.push_back(i);
        }
    }
    return found;
}

// Bit q holds fixedFormation of the draw at position + q, for kPairWindow consecutive draws.
std::int32_t literalSixBits(std::int32_t position) {
    std::int32_t bits = 0;
    for (std::int32_t q = 0; q < kPairWindow; ++q) {
        bits |= fixedFormation(drawValue(position + q)) << q;
    }
    return bits;
}

// Counts steps k from `from` until the window of literalSixBits starting at from + k has exactly
// `pairs` set bits. A window that already matches at `from` gives 0. If no window matches within
// one sequence length, the result is also 0.
std::int32_t literalDistance(std::int32_t from, std::int32_t pairs) {
    for (std::int32_t k = 0; k < kSequenceLength; ++k) {
        if (popcount64(static_cast<std::uint64_t>(literalSixBits(from + k))) == pairs) {
            return k;
        }
    }
    return 0;
}

// Runs answerRecord once, then rebuilds each figure the answer reports from the literal helpers
// above and compares. Slots are rebuilt from the first answeredBytes bytes only, so the literal
// stages see exactly the battles the answer counted.
void expectMatchesLiteral(const std::string& text, const PredictionOptions& options, Storage& storage) {
    // Long records of 40 or more letters are cut to 60 characters plus "..." in failure output.
    SCOPED_TRACE(text.size() > 60 ? text.substr(0, 60) + "..." : text);
    Answer answer;
    answerRecord(text, options, storage.buffers(), *storage.answerScratch, answer);
    ASSERT_EQ(answer.status, AnswerStatus::kReady);
    const std::string answered = text.substr(0, static_cast<std::size_t>(answer.record.answeredBytes));
    const std::vector<PatternSlot> slots = slotsOf(answered);
    const auto n = static_cast<std::int32_t>(slots.size());
    // A record without wipe-out marks is one part, so its total battles and its battles since the
    // wipe-out both equal the slot count.
    EXPECT_EQ(answer.record.battles, n);
    EXPECT_EQ(answer.record.sinceWipe, n);

    const std::vector<std::int32_t> candidates = literalCandidates(slots);
    const auto count = static_cast<std::int32_t>(candidates.size());
    EXPECT_EQ(answer.count, count);
    // The whole glance is compared at once against the literal summary for the same slots and
    // options.
    EXPECT_EQ(answer.glance, summarizeCandidatesLiteral({slots.data(), n}, options));

    // The standing: the first split battle and the first pair count whose
    // distance differs, from the glance's own figures.
    std::int32_t firstSplit = 0;
    // Walks the glance battles from last to first and records t + 1 whenever two neighbouring
    // candidates bring different formations at i + n + t. Because t descends, the earliest split
    // is written last. Example: splits at t = 3 and t = 1 give 4, then 2, and t = 0 leaves 2. The
    // result stays 0 when the candidates agree on every battle shown.
    for (std::int32_t t = answer.glance.battles - 1; t >= 0; --t) {
        std::int32_t first = -1;
        for (std::int32_t i : candidates) {
            const std::int32_t f = normalFormation(drawValue(i + n + t));
            firstSplit = first >= 0 && f != first ? t + 1 : firstSplit;
            first = f;
        }
    }
    EXPECT_EQ(answer.standing.firstSplit, firstSplit);
    std::int32_t firstDiffering = -1;
    // Tries pair counts from glance.pairFrom up to kPairWindow. It stops at the first count where
    // any candidate's distance differs from the first candidate's. The count > 0 guard keeps
    // candidates[0] from being read when nothing fits, and a single candidate leaves the result at
    // -1.
    for (std::int32_t pairs = answer.glance.pairFrom; count > 0 && pairs <= kPairWindow && firstDiffering < 0; ++pairs) {
        const std::int32_t first = literalDistance(candidates[0] + n, pairs);
        for (std::size_t c = 1; c < candidates.size() && firstDiffering < 0; ++c) {
            firstDiffering = literalDistance(candidates[c] + n, pairs) != first ? pairs : firstDiffering;
        }
    }
    EXPECT_EQ(answer.standing.firstDifferingPairs, firstDiffering);

    // The plan: with one candidate, where each stretch begins and its letters.
    ASSERT_EQ(answer.planCount, count > 0 ? kPairWindow + 1 - answer.glance.pairFrom : 0);
    for (std::int32_t s = 0; s < answer.planCount; ++s) {
        const PlannedStretch& plan = answer.plan[static_cast<std::size_t>(s)];
        // A stretch begins exactly when its longest distance ahead is 0, meaning the next battle
        // opens it.
        EXPECT_EQ(plan.begins, plan.ahead.max == 0);
        // Position and bits are pinned down only when a single candidate is left. With several
        // candidates, or none, both stay -1.
        if (count != 1) {
            EXPECT_EQ(plan.position, -1);
            EXPECT_EQ(plan.bits, -1);
            continue;
        }
        const std::int32_t initial = candidates[0];
        // The distance ahead counts from the current position, initial + n. The wipe-out
        // alternative counts from the initial position itself, where a wiped-out party restarts.
        const std::int32_t ahead = literalDistance(initial + n, plan.pairs);
        const std::int32_t afterWipe = literalDistance(initial, plan.pairs);
        EXPECT_EQ(plan.ahead, (DistanceRange{ahead, ahead}));
        // The sum can run past the end of the sequence, so it is folded back with the modulo.
        EXPECT_EQ(plan.position, (initial + n + ahead) % kSequenceLength);
        EXPECT_EQ(plan.bits, literalSixBits(initial + n + ahead));
        // The wipe-out route is offered only when it is strictly sooner. At equal distances it is
        // not offered.
        EXPECT_EQ(plan.wipeCandidates, afterWipe < ahead ? 1 : 0);
        if (afterWipe < ahead) {
            EXPECT_EQ(plan.wipePosition, (initial + afterWipe) % kSequenceLength);
            EXPECT_EQ(plan.wipeBits, literalSixBits(initial + afterWipe));
        } else {
            EXPECT_EQ(plan.wipePosition, -1);
        }
    }

    // The check: what the candidates before the last battle all brought.
    std::int32_t expected = -2;
    // expected starts at -2 for "no candidate seen yet". It becomes a formation when every earlier
    // candidate agrees on it, and -1 as soon as two disagree. An empty record has no last battle,
    // so nothing is checked.
    if (n > 0) {
        const std::vector<PatternSlot> before(slots.begin(), slots.end() - 1);
        for (std::int32_t i : literalCandidates(before)) {
            // The record without its last battle is re-run, and each of its candidates is read at
            // battle n - 1, the one just entered.
            const std::int32_t f = normalFormation(drawValue(i + n - 1));
            expected = expected == -2 || expected == f ? f : -1;
        }
    }
    EXPECT_EQ(answer.check.applies, expected >= 0);
    if (expected >= 0) {
        EXPECT_EQ(answer.check.battle, n);
        EXPECT_EQ(answer.check.expected, expected);
        // The entered battle matches when its slot allows the formation every earlier candidate
        // brought.
        EXPECT_EQ(answer.check.matches, ((slots.back() >> expected) & 1) != 0);
    }

    // Slip finding is shown only when a non-empty record has no candidate left. Its three figures
    // are compared with findSlipsLiteral on the same slots. In every other case the slips pointer
    // must be null.
    EXPECT_EQ(answer.showSlips, count == 0 && n > 0);
    if (answer.showSlips) {
        ASSERT_NE(answer.slips, nullptr);
        SlipFinding literal;
        findSlipsLiteral({slots.data(), n}, literal);
        EXPECT_EQ(answer.slips->mismatches, literal.mismatches);
        EXPECT_EQ(answer.slips->positions, literal.positions);
        EXPECT_EQ(answer.slips->groupCount, literal.groupCount);
    } else {
        EXPECT_EQ(answer.slips, nullptr);
    }
}

// Records read straight off the sequence from four start positions at five lengths, including the
// empty record. Each is checked as it stands, then with the true next battle appended under
// all-pair options, then with a wrong one appended.
TEST(AnswerRecord, AgreesWithTheLiteralStagesOnRecordsReadOffTheSequence) {
    Storage storage;
    PredictionOptions options;
    PredictionOptions allPairs;
    allPairs.showPairForecast = true;
    allPairs.pairMinimum = 0;
    allPairs.forecastBattles = 4;
    for (const std::int32_t from : {0x0000, 0x0B8D, 0x4DF8, 0xFFF8}) {
        for (const std::int32_t length : {0, 1, 5, 12, 40}) {
            const std::string fits = lettersFrom(from, length);
            expectMatchesLiteral(fits, options, storage);
            // The next battle as the sequence brings it, and as it does not.
            const std::string next = lettersFrom(from + length, 1);
            expectMatchesLiteral(fits + next, allPairs, storage);
            // The wrong letter is B when the sequence brings A and A otherwise, so it always
            // differs from the true one.
            expectMatchesLiteral(fits + (next == "A" ? "B" : "A"), options, storage);
        }
    }
    // Hand-written texts cover lower case, dots, bracket groups, the empty group, groups left open
    // at the end, and the twelve-letter record of the worked test with each kind of thirteenth
    // entry. Each runs under both option sets.
    for (const char* text : {"aabac.[bc]a", "[]", "....", "CBCDADBCBAAB", "CBCDADBCBAABC", "CBCDADBCBAABB",
                              "CBCDADBCBAAB.", "CBCDADBCBAAB[AB]", "aabac.[bc]a[b", "CBCDADBCBAAB[c"}) {
        expectMatchesLiteral(text, options, storage);
        expectMatchesLiteral(text, allPairs, storage);
    }
}

// Each case gives the expected status. The error index is checked only for invalid texts, and
// battles, groupOpen and openLetters only for ready ones.
TEST(AnswerRecord, ReadsTheRecordAsEntered) {
    Storage storage;
    struct Case {
        const char* text;
        AnswerStatus status;
        std::int32_t errorIndex;
        std::int32_t battles;
        bool groupOpen;
        std::int32_t openLetters;
    };
    // openLetters is a mask over the letters typed so far in an open group, one bit per letter.
    // "aab[bD" sets bits 1 and 3 (0b1010), so upper and lower case count alike. Only closed groups
    // count as battles: "[ab][c" has one battle. The error index is the byte where reading failed,
    // for example 2 at the X of "AAX".
    const Case cases[] = {
        {"", AnswerStatus::kReady, 0, 0, false, 0},
        {"aab[bc]", AnswerStatus::kReady, 0, 4, false, 0},
        {"aab[", AnswerStatus::kReady, 0, 3, true, 0},
        {"aab[bD", AnswerStatus::kReady, 0, 3, true, 0b1010},
        {"[ab][c", AnswerStatus::kReady, 0, 1, true, 0b0100},
        {"AAX", AnswerStatus::kInvalid, 2, 0, false, 0},
        {"aab[x", AnswerStatus::kInvalid, 4, 0, false, 0},
        {"aab[b.", AnswerStatus::kInvalid, 5, 0, false, 0},
        {"A]", AnswerStatus::kInvalid, 1, 0, false, 0},
        {"[[A]]", AnswerStatus::kInvalid, 1, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Answer answer;
        answerRecord(c.text, PredictionOptions{}, storage.buffers(), *storage.answerScratch, answer);
        EXPECT_EQ(answer.status, c.status);
        if (c.status == AnswerStatus::kInvalid) {
            EXPECT_EQ(answer.errorIndex, c.errorIndex);
            continue;
        }
        EXPECT_EQ(answer.record.battles, c.battles);
        EXPECT_EQ(answer.record.groupOpen, c.groupOpen);
        EXPECT_EQ(answer.record.openLetters, c.openLetters);
    }
}

// With listLimit 3 and 19 candidates, three are listed and the list is marked cut short.
// forecastBattles 0 gives no statistics rows and a glance of kGlanceBattles battles. With
// forecastBattles 4, the table has four rows and the glance shows four battles.
TEST(AnswerRecord, SummaryFollowsTheOptionsAsTheReportDoes) {
    Storage storage;
    PredictionOptions options;
    options.listLimit = 3;
    options.forecastBattles = 0;
    Answer answer;
    answerRecord("aabac.[bc]a", options, storage.buffers(), *storage.answerScratch, answer);
    EXPECT_EQ(answer.count, 19);
    EXPECT_EQ(answer.listedCount, 3);
    EXPECT_TRUE(answer.cutShort);
    EXPECT_EQ(answer.statisticsRows, 0);
    EXPECT_EQ(answer.glance.battles, kGlanceBattles);

    options.listLimit = 19;
    options.forecastBattles = 4;
    answerRecord("aabac.[bc]a", options, storage.buffers(), *storage.answerScratch, answer);
    EXPECT_EQ(answer.listedCount, 19);
    EXPECT_FALSE(answer.cutShort);
    EXPECT_EQ(answer.statisticsRows, 4);
    EXPECT_EQ(answer.glance.battles, 4);
}

// --- Records with wipe-outs ---------------------------------------------------

// The record's parts, split at the wipe-out marks here and parsed one by one.
std::vector<std::vector<PatternSlot>> partsOf(const std::string& text) {
    // Splits at every '/', so m marks give m + 1 parts. A leading, doubled or trailing mark yields
    // an empty part: "ab//c" gives "ab", "" and "c". Each part is parsed alone with slotsOf.
    std::vector<std::vector<PatternSlot>> parts;
    std::size_t begin = 0;
    while (true) {
        const std::size_t end = text.find('/', begin);
        parts.push_back(slotsOf(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin)));
        if (end == std::string::npos) {
            return parts;
        }
        begin = end + 1;
    }
}

// Each pattern points into a vector inside parts, so parts must outlive the patterns and stay
// unchanged while they are used.
std::vector<EncounterPattern> patternsOf(const std::vector<std::vector<PatternSlot>>& parts) {
    std::vector<EncounterPattern> patterns;
    for (const auto& part : parts) {
        patterns.push_back({part.data(), static_cast<std::int32_t>(part.size())});
    }
    return patterns;
}

// Every part fits slot by slot from the same initial position.
std::vector<std::int32_t> literalRecordCandidates(const std::vector<std::vector<PatternSlot>>& parts) {
    // Every part is laid against the same initial position i, since each wipe-out restarts the run
    // there. Once one part misses, fits stays false and the remaining parts skip their slots.
    std::vector<std::int32_t> found;
    for (std::int32_t i = 0; i < kSequenceLength; ++i) {
        bool fits = true;
        for (const auto& part : parts) {
            for (std::size_t j = 0; j < part.size() && fits; ++j) {
                fits = ((part[j] >> normalFormation(drawValue(i + static_cast<std::int32_t>(j)))) & 1) != 0;
            }
        }
        if (fits) {
            found.push_back(i);
        }
    }
    return found;
}

// The multi-part counterpart of expectMatchesLiteral. It checks the record's shape, the candidates
// in order, the glance, the plan, the check of the last battle and the slip groups against brute
// force.
void expectRecordMatchesLiteral(const std::string& text, const PredictionOptions& options, Storage& storage) {
    SCOPED_TRACE(text.size() > 60 ? text.substr(0, 60) + "..." : text);
    Answer answer;
    answerRecord(text, options, storage.buffers(), *storage.answerScratch, answer);
    ASSERT_EQ(answer.status, AnswerStatus::kReady);
    const std::string answered = text.substr(0, static_cast<std::size_t>(answer.record.answeredBytes));
    const std::vector<std::vector<PatternSlot>> parts = partsOf(answered);
    const std::vector<EncounterPattern> patterns = patternsOf(parts);
    std::int32_t battles = 0;
    for (const auto& part : parts) {
        battles += static_cast<std::int32_t>(part.size());
    }
    // Battles add up over all parts, while the battles since the wipe-out are the length of the
    // last part alone.
    const auto sinceWipe = static_cast<std::int32_t>(parts.back().size());

    // The shape, and the part of the text the program's report can be run on.
    EXPECT_EQ(answer.record.parts, static_cast<std::int32_t>(parts.size()));
    EXPECT_EQ(answer.record.battles, battles);
    EXPECT_EQ(answer.record.sinceWipe, sinceWipe);
    // The report covers only the text after the last mark, up to the answered end. "ab/c" reports
    // bytes 3 to 4; without a mark it runs from 0.
    const std::size_t lastMark = answered.rfind('/');
    EXPECT_EQ(answer.record.reportSinceWipe, lastMark != std::string::npos);
    EXPECT_EQ(answer.record.reportBegin, lastMark == std::string::npos ? 0 : static_cast<std::int32_t>(lastMark + 1));
    EXPECT_EQ(answer.record.reportEnd, answer.record.answeredBytes);

    const std::vector<std::int32_t> candidates = literalRecordCandidates(parts);
    const auto count = static_cast<std::int32_t>(candidates.size());
    EXPECT_EQ(answer.count, count);
    std::vector<std::int32_t> found;
    // The candidate set answerRecord leaves in the scratch must list the same positions in the
    // same ascending order as the brute-force scan.
    storage.scratch->candidates.forEach([&](std::int32_t i) { found.push_back(i); });
    EXPECT_EQ(found, candidates);
    const Glance literalGlance = summarizeRecordLiteral(patterns, options);
    EXPECT_EQ(answer.glance, literalGlance);

    // The plan from the current position (initial + the battles since the
    // last wipe-out), the wipe-out alternative from the initial one.
    ASSERT_EQ(answer.planCount, count > 0 ? kPairWindow + 1 - answer.glance.pairFrom : 0);
    for (std::int32_t s = 0; s < answer.planCount; ++s) {
        const PlannedStretch& plan = answer.plan[static_cast<std::size_t>(s)];
        // How far each stretch is already under way must agree with the literal glance, stretch by
        // stretch, whatever the candidate count.
        EXPECT_EQ(plan.underway, literalGlance.stretches[static_cast<std::size_t>(s)].underway);
        if (count != 1) {
            continue;
        }
        const std::int32_t initial = candidates[0];
        // The current position is the initial one plus the battles since the last wipe-out, not
        // plus all battles of the record.
        const std::int32_t ahead = literalDistance(initial + sinceWipe, plan.pairs);
        const std::int32_t afterWipe = literalDistance(initial, plan.pairs);
        EXPECT_EQ(plan.ahead, (DistanceRange{ahead, ahead}));
        EXPECT_EQ(plan.position, (initial + sinceWipe + ahead) % kSequenceLength);
        EXPECT_EQ(plan.bits, literalSixBits(initial + sinceWipe + ahead));
        EXPECT_EQ(plan.wipeCandidates, afterWipe < ahead ? 1 : 0);
        if (afterWipe < ahead) {
            EXPECT_EQ(plan.wipePosition, (initial + afterWipe) % kSequenceLength);
        }
    }

    // The check of the last battle of the last part, against what the
    // record without it brought there; none right after a wipe-out.
    std::int32_t expected = -2;
    // A record that ends right at a mark has an empty last part and nothing to check. Otherwise
    // only the last slot of the last part is dropped, and the remaining record is re-run.
    if (sinceWipe > 0) {
        std::vector<std::vector<PatternSlot>> before = parts;
        before.back().pop_back();
        for (std::int32_t i : literalRecordCandidates(before)) {
            // The last part starts at the initial position, so its final battle is the draw at i +
            // sinceWipe - 1.
            const std::int32_t f = normalFormation(drawValue(i + sinceWipe - 1));
            expected = expected == -2 || expected == f ? f : -1;
        }
    }
    EXPECT_EQ(answer.check.applies, expected >= 0);
    if (expected >= 0) {
        // The checked battle is numbered across the whole record, its part from 0, and its place
        // within the part from 1.
        EXPECT_EQ(answer.check.battle, battles);
        EXPECT_EQ(answer.check.part, static_cast<std::int32_t>(parts.size()) - 1);
        EXPECT_EQ(answer.check.inPart, sinceWipe);
        EXPECT_EQ(answer.check.expected, expected);
        EXPECT_EQ(answer.check.matches, ((parts.back().back() >> expected) & 1) != 0);
    }

    EXPECT_EQ(answer.showSlips, count == 0 && battles > 0);
    if (answer.showSlips) {
        ASSERT_NE(answer.slips, nullptr);
        SlipFinding literal;
        findSlipsLiteral(patterns, literal);
        EXPECT_EQ(answer.slips->mismatches, literal.mismatches);
        EXPECT_EQ(answer.slips->positions, literal.positions);
        ASSERT_EQ(answer.slips->groupCount, literal.groupCount);
        // Groups are compared field by field, with the group index named in any failure.
        for (std::size_t g = 0; g < static_cast<std::size_t>(literal.groupCount); ++g) {
            const SlipGroup& a = answer.slips->groups[g];
            const SlipGroup& b = literal.groups[g];
            EXPECT_TRUE(a.battles == b.battles && a.parts == b.parts && a.inPart == b.inPart &&
                        a.brought == b.brought && a.count == b.count && a.initial == b.initial &&
                        a.current == b.current)
                << "group " << g;
        }
    }
}

// A letter other than the one the sequence brings at a position.
std::string wrongAt(std::int32_t position) {
    // B where the sequence brings A, and A otherwise, so the letter never fits that position.
    return lettersFrom(position, 1) == "A" ? "B" : "A";
}

// Each start position gets records with a true replay after the wipe-out, slips before and after
// the mark, empty parts in several places and an open group. Every record runs under both option
// sets. Short hand-written texts follow, and then a thousand-battle run.
TEST(AnswerRecord, RecordsWithWipeOutsAgreeWithTheLiteralStages) {
    Storage storage;
    PredictionOptions options;
    PredictionOptions allPairs;
    allPairs.showPairForecast = true;
    allPairs.pairMinimum = 0;
    allPairs.forecastBattles = 4;
    for (const std::int32_t from : {0x0000, 0x0B8D, 0x4DF8, 0xFFF8}) {
        const std::string first = lettersFrom(from, 40);
        const std::vector<std::string> records = {
            // The true replay after a wipe-out, right after it, and tap by tap.
            first + "/",
            first + "/" + lettersFrom(from, 1),
            first + "/" + lettersFrom(from, 7),
            first + "/" + lettersFrom(from, 7) + wrongAt(from + 7),
            first + "/" + lettersFrom(from, 60),
            // A slip before the wipe-out, and one after it.
            lettersFrom(from, 15) + wrongAt(from + 15) + lettersFrom(from + 16, 24) + "/" + lettersFrom(from, 20),
            first + "/" + lettersFrom(from, 12) + wrongAt(from + 12) + lettersFrom(from + 13, 10),
            // Empty parts: first, in a row, at the end; and an open group.
            "/" + first,
            lettersFrom(from, 10) + "//" + lettersFrom(from, 30) + "/",
            first + "/" + lettersFrom(from, 5) + "[" + lettersFrom(from + 5, 1),
        };
        for (const std::string& record : records) {
            expectRecordMatchesLiteral(record, options, storage);
            expectRecordMatchesLiteral(record, allPairs, storage);
        }
    }
    for (const char* text : {"/", "//", "[]/", "/[]", "..../..", "aabac.[bc]a/aa", "aabac.[bc]a/aab[", "A/B/C/D"}) {
        expectRecordMatchesLiteral(text, options, storage);
    }

    // 1,000 battles in ten parts: the true replay, then a slip in part 7.
    const std::int32_t lengths[] = {60, 140, 90, 110, 100, 75, 125, 100, 95, 105};
    std::string run;
    std::string slipped;
    for (std::size_t p = 0; p < 10; ++p) {
        const std::string mark = p == 0 ? "" : "/";
        run += mark + lettersFrom(0x3A5F, lengths[p]);
        slipped += mark + (p == 6 ? lettersFrom(0x3A5F, 40) + wrongAt(0x3A5F + 40) + lettersFrom(0x3A5F + 41, 84)
                                  : lettersFrom(0x3A5F, lengths[p]));
    }
    expectRecordMatchesLiteral(run, allPairs, storage);
    expectRecordMatchesLiteral(slipped, options, storage);
}

TEST(AnswerRecord, WorkedRunWithAWipeOut) {
    // CBCDADBCBAAB fits once, at 0B8Dh; then the party is wiped out and the
    // run replays it from there.
    Storage storage;
    Answer answer;
    answerRecord("CBCDADBCBAAB/", PredictionOptions{}, storage.buffers(), *storage.answerScratch, answer);
    ASSERT_EQ(answer.count, 1);
    EXPECT_EQ(answer.record.parts, 2);
    EXPECT_EQ(answer.record.battles, 12);
    EXPECT_EQ(answer.record.sinceWipe, 0);
    EXPECT_EQ(answer.glance.soleCurrent, 0x0B8D);
    EXPECT_EQ(answer.glance.letters[0], 2);  // C: the record's first battle again
    EXPECT_FALSE(answer.check.applies);
    // The report covers what follows the wipe-out: nothing yet.
    EXPECT_TRUE(answer.record.reportSinceWipe);
    // The mark sits at byte 12, so the report begins and ends at 13 while nothing follows it.
    EXPECT_EQ(answer.record.reportBegin, 13);
    EXPECT_EQ(answer.record.reportEnd, 13);
    // The stretch of four two-enemy formations begins with the next battle.
    EXPECT_EQ(answer.plan[1].pairs, 4);
    EXPECT_TRUE(answer.plan[1].begins);
    EXPECT_EQ(answer.plan[1].position, 0x0B8D);

    // The first battle again, as foretold: battle 13, the first of part 1.
    answerRecord("CBCDADBCBAAB/C", PredictionOptions{}, storage.buffers(), *storage.answerScratch, answer);
    ASSERT_TRUE(answer.check.applies);
    EXPECT_EQ(answer.check.battle, 13);
    EXPECT_EQ(answer.check.part, 1);
    EXPECT_EQ(answer.check.inPart, 1);
    EXPECT_EQ(answer.check.expected, 2);
    EXPECT_TRUE(answer.check.matches);
    EXPECT_EQ(answer.count, 1);

    // Two battles in: 2 into the stretch of four, 1 into one of three.
    answerRecord("CBCDADBCBAAB/CB", PredictionOptions{}, storage.buffers(), *storage.answerScratch, answer);
    ASSERT_EQ(answer.planCount, 4);
    // Stretches run in pair order from pairFrom, so index 0 is the stretch of three pairs and
    // index 1 the stretch of four.
    const std::int32_t underway[] = {1, 2, 0, 0};
    for (std::size_t s = 0; s < 4; ++s) {
        EXPECT_EQ(answer.plan[s].underway, underway[s]) << s;
    }

    // Entered wrong: the check says so at once, and the slip is named as
    // entered, the first battle after the wipe-out.
    answerRecord("CBCDADBCBAAB/A", PredictionOptions{}, storage.buffers(), *storage.answerScratch, answer);
    ASSERT_TRUE(answer.check.applies);
    EXPECT_FALSE(answer.check.matches);
    EXPECT_EQ(answer.count, 0);
    ASSERT_TRUE(answer.showSlips);
    ASSERT_EQ(answer.slips->mismatches, 1);
    const SlipGroup& slip = answer.slips->groups[0];
    // Slip positions are numbered as entered: battle 13 overall is the first battle of part 1.
    EXPECT_EQ(slip.battles[0], 13);
    EXPECT_EQ(slip.parts[0], 1);
    EXPECT_EQ(slip.inPart[0], 1);
    EXPECT_EQ(slip.brought[0], 2);
    EXPECT_EQ(slip.initial, 0x0B8D);
    // The current position of the slip's candidate is its initial position plus the one battle
    // since the wipe-out.
    EXPECT_EQ(slip.current, 0x0B8D + 1);
}

TEST(AnswerRecord, ReadsRecordsWithWipeOutsAsEntered) {
    Storage storage;
    struct Case {
        std::string text;
        AnswerStatus status;
        std::int32_t errorIndex;
        std::int32_t parts, battles, sinceWipe;
        bool groupOpen;
        std::int32_t reportBegin, reportEnd;
    };
    // A mark inside a group is an error at the mark: "a[b/c]" fails at byte 3. A record of
    // kMaxRecordLength marks gives that many plus one empty parts. One byte over the limit reports
    // kTooLong and is not read.
    const Case cases[] = {
        {"ab/c", AnswerStatus::kReady, 0, 2, 3, 1, false, 3, 4},
        {"ab/[c", AnswerStatus::kReady, 0, 2, 2, 0, true, 3, 3},
        {"ab/c[", AnswerStatus::kReady, 0, 2, 3, 1, true, 3, 4},
        {"[ab]//", AnswerStatus::kReady, 0, 3, 1, 0, false, 6, 6},
        {"abc", AnswerStatus::kReady, 0, 1, 3, 3, false, 0, 3},
        {"abc[d", AnswerStatus::kReady, 0, 1, 3, 3, true, 0, 3},
        {"a[b/c]", AnswerStatus::kInvalid, 3, 0, 0, 0, false, 0, 6},
        {"a[b/", AnswerStatus::kInvalid, 3, 0, 0, 0, false, 0, 4},
        {"ab/x", AnswerStatus::kInvalid, 3, 0, 0, 0, false, 3, 4},
        {"a/b/a[c/d]b", AnswerStatus::kInvalid, 7, 0, 0, 0, false, 4, 11},
        {"a/b/a[c]/ax", AnswerStatus::kInvalid, 10, 0, 0, 0, false, 9, 11},
        {"ab/c]", AnswerStatus::kInvalid, 4, 0, 0, 0, false, 3, 5},
        {std::string(kMaxRecordLength, '/'), AnswerStatus::kReady, 0, kMaxRecordLength + 1, 0, 0, false,
         kMaxRecordLength, kMaxRecordLength},
        {std::string(kMaxRecordLength - 1, 'a') + "/", AnswerStatus::kReady, 0, 2, kMaxRecordLength - 1, 0, false,
         kMaxRecordLength, kMaxRecordLength},
        {std::string(kMaxRecordLength + 1, 'a'), AnswerStatus::kTooLong, 0, 0, 0, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size() > 20 ? c.text.substr(0, 20) + "..." : c.text);
        Answer answer;
        answerRecord(c.text, PredictionOptions{}, storage.buffers(), *storage.answerScratch, answer);
        EXPECT_EQ(answer.status, c.status);
        if (c.status == AnswerStatus::kInvalid) {
            // The program's parser, on the part the report is run on, stops
            // at the same byte.
            EXPECT_EQ(answer.record.reportBegin, c.reportBegin);
            EXPECT_EQ(answer.record.reportEnd, c.reportEnd);
            std::vector<PatternSlot> slots(c.text.size() + 1, 0);
            PatternError error;
            // The program's parser is run on the reported part alone, so its error index is
            // relative to that part. "ab/x" fails at byte 3 overall and at 0 within the part
            // starting at 3.
            const std::string_view part = std::string_view(c.text).substr(
                static_cast<std::size_t>(c.reportBegin), static_cast<std::size_t>(c.reportEnd - c.reportBegin));
            EXPECT_FALSE(parsePattern(part, slots.data(), error));
            EXPECT_EQ(error.index, answer.errorIndex - answer.record.reportBegin);
        }
        if (c.status != AnswerStatus::kReady) {
            EXPECT_EQ(answer.errorIndex, c.errorIndex);
            // Any status other than ready must leave the candidate count at zero.
            EXPECT_EQ(answer.count, 0);
            continue;
        }
        EXPECT_EQ(answer.record.parts, c.parts);
        EXPECT_EQ(answer.record.battles, c.battles);
        EXPECT_EQ(answer.record.sinceWipe, c.sinceWipe);
        EXPECT_EQ(answer.record.groupOpen, c.groupOpen);
        EXPECT_EQ(answer.record.reportBegin, c.reportBegin);
        EXPECT_EQ(answer.record.reportEnd, c.reportEnd);
    }
}

// Each case pairs a record and a forecastBattles value with the reason the answer gives for the
// table. Rows are present only when the table is shown.
TEST(AnswerRecord, SaysWhyTheStatisticsTableIsAbsent) {
    Storage storage;
    const struct {
        const char* text;
        std::int32_t forecastBattles;
        StatisticsTable table;
    } cases[] = {
        {"aabac.[bc]a", 10, StatisticsTable::kShown},
        {"[]", 10, StatisticsTable::kNoCandidates},
        {"aabac.[bc]a", 0, StatisticsTable::kSwitchedOff},
        {"[]", 0, StatisticsTable::kSwitchedOff},  // off whatever the count
    };
    for (const auto& c : cases) {
        PredictionOptions options;
        options.forecastBattles = c.forecastBattles;
        Answer answer;
        answerRecord(c.text, options, storage.buffers(), *storage.answerScratch, answer);
        EXPECT_EQ(answer.statisticsTable, c.table) << c.text << " -b " << c.forecastBattles;
        EXPECT_EQ(answer.statisticsRows > 0, c.table == StatisticsTable::kShown) << c.text;
    }
}

TEST(AnswerRecord, TheListingAndTableCountFromTheBattlesSinceTheLastWipeOut) {
    // A view lists the answer's candidates and tallies their next battles
    // with the answer's offset; both must stand where the run stands.
    Storage storage;
    PredictionOptions options;
    options.showPairForecast = true;
    options.pairMinimum = 0;
    options.forecastBattles = 12;
    // Three records end right after a mark, with parts before and after it, and with an empty part
    // between two marks. In each, the battles since the wipe-out differ from the total.
    for (const std::string& text : {lettersFrom(0x0B8D, 12) + "/" + lettersFrom(0x0B8D, 2),
                                    lettersFrom(0x2E6A, 9) + "/" + lettersFrom(0x2E6A, 4) + "/",
                                    lettersFrom(0xFFF8, 10) + "//" + lettersFrom(0xFFF8, 9)}) {
        SCOPED_TRACE(text);
        Answer answer;
        answerRecord(text, options, storage.buffers(), *storage.answerScratch, answer);
        ASSERT_GT(answer.count, 0);
        const std::vector<std::int32_t> candidates = literalRecordCandidates(partsOf(text));
        const std::int32_t offset = answer.record.sinceWipe;

        // The listing is given the battles since the wipe-out as its offset, so current positions
        // and distances count from where the run now stands.
        CandidateListing listing(options, offset, storage.pairCounts.data());
        std::size_t k = 0;
        // The listing reads storage.scratch->candidates, the set answerRecord has just left there.
        // It must therefore follow answerRecord on the same Storage and visit the candidates in
        // brute-force order.
        listing.list(storage.scratch->candidates, 0, options.listLimit, [&](const ListedCandidate& listed) {
            ASSERT_LT(k, candidates.size());
            const std::int32_t initial = candidates[k++];
            EXPECT_EQ(listed.initial, initial);
            EXPECT_EQ(listed.current, (initial + offset) % kSequenceLength);
            for (std::int32_t s = 0; s < listed.stretchCount; ++s) {
                const ListedStretch& stretch = listed.stretches[static_cast<std::size_t>(s)];
                const std::int32_t ahead = literalDistance(initial + offset, stretch.pairs);
                const std::int32_t afterWipe = literalDistance(initial, stretch.pairs);
                EXPECT_EQ(stretch.ahead.distance, ahead);
                // The wipe-out is marked sooner only when the distance from the initial position
                // is strictly shorter than the distance ahead.
                EXPECT_EQ(stretch.wipeSooner, afterWipe < ahead);
            }
        });
        EXPECT_EQ(k, candidates.size());

        // The tally takes as many rows as the answer reports and the same offset. Row t counts,
        // per normal formation, the candidates whose draw at initial + offset + t brings it.
        const FormationTally tally = tallyFound(storage.buffers(), answer.statisticsRows, offset);
        for (std::int32_t t = 0; t < tally.rows; ++t) {
            std::array<std::int32_t, 4> normal{};
            for (std::int32_t i : candidates) {
                ++normal[static_cast<std::size_t>(normalFormation(drawValue(i + offset + t)))];
            }
            for (std::size_t f = 0; f < 4; ++f) {
                EXPECT_EQ(tally.normal[static_cast<std::size_t>(t) * 4 + f], normal[f]) << "row " << t;
            }
        }
    }
}

}  // namespace
}  // namespace skirmcast
