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

struct Storage {
    std::vector<std::int32_t> pairCounts = std::vector<std::int32_t>(kSequenceLength);
    std::vector<std::int32_t> normal = std::vector<std::int32_t>(kSequenceLength * 4);
    std::vector<std::int32_t> fixed = std::vector<std::int32_t>(kSequenceLength * 2);
    std::unique_ptr<PredictionScratch> scratch = std::make_unique<PredictionScratch>();
    std::unique_ptr<AnswerScratch> answerScratch = std::make_unique<AnswerScratch>();
    PredictionBuffers buffers() { return {pairCounts.data(), normal.data(), fixed.data(), scratch.get()}; }
};

// The letters the sequence brings from a position: a record that fits there.
std::string lettersFrom(std::int32_t from, std::int32_t length) {
    std::string text;
    for (std::int32_t j = 0; j < length; ++j) {
        text += static_cast<char>('A' + normalFormation(drawValue(from + j)));
    }
    return text;
}

std::vector<PatternSlot> slotsOf(const std::string& text) {
    std::vector<PatternSlot> slots(text.size() + 1, 0);
    PatternError error;
    const auto pattern = parsePattern(text, slots.data(), error);
    EXPECT_TRUE(pattern.has_value()) << text;
    slots.resize(pattern ? static_cast<std::size_t>(pattern->size) : 0);
    return slots;
}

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

std::int32_t literalSixBits(std::int32_t position) {
    std::int32_t bits = 0;
    for (std::int32_t q = 0; q < kPairWindow; ++q) {
        bits |= fixedFormation(drawValue(position + q)) << q;
    }
    return bits;
}

std::int32_t literalDistance(std::int32_t from, std::int32_t pairs) {
    for (std::int32_t k = 0; k < kSequenceLength; ++k) {
        if (popcount64(static_cast<std::uint64_t>(literalSixBits(from + k))) == pairs) {
            return k;
        }
    }
    return 0;
}

void expectMatchesLiteral(const std::string& text, const PredictionOptions& options, Storage& storage) {
    SCOPED_TRACE(text.size() > 60 ? text.substr(0, 60) + "..." : text);
    Answer answer;
    answerRecord(text, options, storage.buffers(), *storage.answerScratch, answer);
    ASSERT_EQ(answer.status, AnswerStatus::kReady);
    const std::string answered = text.substr(0, static_cast<std::size_t>(answer.record.answeredBytes));
    const std::vector<PatternSlot> slots = slotsOf(answered);
    const auto n = static_cast<std::int32_t>(slots.size());
    EXPECT_EQ(answer.record.battles, n);
    EXPECT_EQ(answer.record.sinceWipe, n);

    const std::vector<std::int32_t> candidates = literalCandidates(slots);
    const auto count = static_cast<std::int32_t>(candidates.size());
    EXPECT_EQ(answer.count, count);
    EXPECT_EQ(answer.glance, summarizeCandidatesLiteral({slots.data(), n}, options));

    // The standing: the first split battle and the first pair count whose
    // distance differs, from the glance's own figures.
    std::int32_t firstSplit = 0;
    for (std::int32_t t = answer.glance.battles - 1; t >= 0; --t) {
        std::int32_t first = -1;
        for (std::int32_t i : candidates) {
            const std::int32_t f = normalFormation(drawValue(i + n + t));
            firstSplit = first >= 0 && f != first ? t + 1 : firstSplit;
            first = f;
        }
    }
    EXPECT_EQ(answer.standing.firstSplit, firstSplit);

    // The plan: with one candidate, where each stretch begins and its letters.
    ASSERT_EQ(answer.planCount, count > 0 ? kPairWindow + 1 - answer.glance.pairFrom : 0);
    for (std::int32_t s = 0; s < answer.planCount; ++s) {
        const PlannedStretch& plan = answer.plan[static_cast<std::size_t>(s)];
        EXPECT_EQ(plan.begins, plan.ahead.max == 0);
        if (count != 1) {
            EXPECT_EQ(plan.position, -1);
            EXPECT_EQ(plan.bits, -1);
            continue;
        }
        const std::int32_t initial = candidates[0];
        const std::int32_t ahead = literalDistance(initial + n, plan.pairs);
        const std::int32_t afterWipe = literalDistance(initial, plan.pairs);
        EXPECT_EQ(plan.ahead, (DistanceRange{ahead, ahead}));
        EXPECT_EQ(plan.position, (initial + n + ahead) % kSequenceLength);
        EXPECT_EQ(plan.bits, literalSixBits(initial + n + ahead));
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
    if (n > 0) {
        const std::vector<PatternSlot> before(slots.begin(), slots.end() - 1);
        for (std::int32_t i : literalCandidates(before)) {
            const std::int32_t f = normalFormation(drawValue(i + n - 1));
            expected = expected == -2 || expected == f ? f : -1;
        }
    }
    EXPECT_EQ(answer.check.applies, expected >= 0);
    if (expected >= 0) {
        EXPECT_EQ(answer.check.battle, n);
        EXPECT_EQ(answer.check.expected, expected);
        EXPECT_EQ(answer.check.matches, ((slots.back() >> expected) & 1) != 0);
    }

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
            expectMatchesLiteral(fits + (next == "A" ? "B" : "A"), options, storage);
        }
    }
    for (const char* text : {"aabac.[bc]a", "[]", "....", "CBCDADBCBAAB", "CBCDADBCBAABC", "CBCDADBCBAABB",
                              "CBCDADBCBAAB.", "CBCDADBCBAAB[AB]", "aabac.[bc]a[b", "CBCDADBCBAAB[c"}) {
        expectMatchesLiteral(text, options, storage);
        expectMatchesLiteral(text, allPairs, storage);
    }
}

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

}  // namespace
}  // namespace skirmcast
