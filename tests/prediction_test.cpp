// The fast stages against their literal forms, over generated inputs that
// reach the edges: empty pattern, empty group, wrap past 65535, the longest
// pattern, every candidate, every row.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "predict/prediction.hpp"

namespace skirmcast {
namespace {

constexpr PatternSlot kFormationMasks[] = {1, 2, 4, 8, 3, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, kAnyFormation};

PositionSet literalCandidates(const EncounterPattern& pattern) {
    PositionSet set;
    for (std::int32_t i = 0; i < kSequenceLength; ++i) {
        if (matchesAt(pattern, i)) {
            set.insert(i);
        }
    }
    return set;
}

void expectSameCandidates(const std::vector<PatternSlot>& slots, const std::string& label) {
    const EncounterPattern pattern{slots.data(), static_cast<std::int32_t>(slots.size())};
    PositionSet fast;
    findCandidates(pattern, fast);
    const PositionSet literal = literalCandidates(pattern);
    EXPECT_EQ(fast.words, literal.words) << label << " (fast " << fast.count() << ", literal " << literal.count() << ")";
}

// The normal formations from a position, one slot each: a pattern that is
// sure to match there and (most likely) nowhere else.
std::vector<PatternSlot> observed(std::int32_t from, std::int32_t length) {
    std::vector<PatternSlot> slots;
    for (std::int32_t j = 0; j < length; ++j) {
        slots.push_back(PatternSlot{1} << normalFormation(drawValue(from + j)));
    }
    return slots;
}

TEST(FindCandidates, WorkedExamples) {
    // aabac.[bc]a: 19 candidates, the first at 14B8h.
    const std::vector<PatternSlot> slots{1, 1, 2, 1, 4, kAnyFormation, 6, 1};
    PositionSet found;
    findCandidates({slots.data(), 8}, found);
    EXPECT_EQ(found.count(), 19);
    EXPECT_TRUE(found.contains(0x14B8) && found.contains(0x1FB8) && found.contains(0x2AB8));

    // ACCCACACACDA: four candidates, the last wrapping to 0004h.
    const std::vector<PatternSlot> wrap{1, 4, 4, 4, 1, 4, 1, 4, 1, 4, 8, 1};
    findCandidates({wrap.data(), 12}, found);
    std::vector<std::int32_t> initials;
    found.forEach([&](std::int32_t i) { initials.push_back(i); });
    EXPECT_EQ(initials, (std::vector<std::int32_t>{0x4DF8, 0xA6F8, 0xF4F8, 0xFFF8}));
}

TEST(FindCandidates, EdgesAgreeWithTheLiteralMatch) {
    expectSameCandidates({}, "empty pattern");
    expectSameCandidates({0}, "empty group");
    expectSameCandidates({kAnyFormation, 15, 0, kAnyFormation}, "empty group behind wildcards");
    expectSameCandidates(observed(0xFFF0, 40), "observed across the wrap");
    expectSameCandidates(observed(0x1234, 200), "long observation");

    // Wildcards with a few restrictive slots far in: shifts past one word,
    // past the ring, and the survivors finished one by one.
    std::vector<PatternSlot> sparse(kMaxPatternLength, kAnyFormation);
    sparse[63] = 1;
    sparse[64] = 6;
    sparse[1000] = 8;
    sparse[65535] = 7;
    expectSameCandidates(sparse, "sparse over 65536 slots");

    // The longest pattern: the sequence's own formations from position 0
    // for the whole ring, or slots that admit everything (which the literal
    // match would take 2^32 steps to confirm everywhere).
    expectSameCandidates(observed(0, kMaxPatternLength), "the whole ring");
    for (PatternSlot any : {kAnyFormation, PatternSlot{15}}) {
        const std::vector<PatternSlot> slots(kMaxPatternLength, any);
        PositionSet found;
        findCandidates({slots.data(), kMaxPatternLength}, found);
        EXPECT_EQ(found.count(), kSequenceLength) << any;
    }
}

TEST(FindCandidates, GeneratedPatternsAgreeWithTheLiteralMatch) {
    std::mt19937 random(20261211);
    for (int round = 0; round < 300; ++round) {
        const auto length = std::uniform_int_distribution<std::int32_t>(1, round < 250 ? 14 : 120)(random);
        // Some rounds favour permissive slots so that many positions survive long.
        const bool permissive = round % 3 == 0;
        std::vector<PatternSlot> slots;
        for (std::int32_t j = 0; j < length; ++j) {
            auto pick = std::uniform_int_distribution<std::size_t>(permissive ? 7 : 0, 15)(random);
            slots.push_back(kFormationMasks[pick]);
        }
        if (round % 10 == 0) {
            // Start from a real stretch of the sequence, then blur it.
            const auto from = std::uniform_int_distribution<std::int32_t>(0, kSequenceLength - 1)(random);
            slots = observed(from, length);
            slots[static_cast<std::size_t>(length / 2)] = kAnyFormation;
        }
        expectSameCandidates(slots, "round " + std::to_string(round));
    }
}

struct TallyBuffers {
    std::vector<std::int32_t> normal = std::vector<std::int32_t>(kSequenceLength * 4, 0);
    std::vector<std::int32_t> fixed = std::vector<std::int32_t>(kSequenceLength * 2, 0);
    std::unique_ptr<CorrelationScratch> scratch = std::make_unique<CorrelationScratch>();
    FormationTally tally(std::int32_t rows) { return {normal.data(), fixed.data(), rows, scratch.get()}; }
};

void expectSameTally(const PositionSet& initials, std::int32_t offset, std::int32_t rows, const std::string& label) {
    TallyBuffers literal;
    FormationTally expected = literal.tally(rows);
    initials.forEach([&](std::int32_t i) { tallyLiteral(expected, i + offset); });

    TallyBuffers correlated;
    FormationTally fast = correlated.tally(rows);
    tallyByCorrelation(fast, initials, offset);

    TallyBuffers bySets;
    FormationTally fromSets = bySets.tally(rows);
    tallyBySets(fromSets, initials, offset);

    // Asked twice: the rows are replaced, not added to.
    TallyBuffers chosen;
    FormationTally dispatched = chosen.tally(rows);
    tallyCandidates(dispatched, initials, offset);
    tallyCandidates(dispatched, initials, offset);

    const auto normalRows = static_cast<std::ptrdiff_t>(rows) * 4;
    const auto fixedRows = static_cast<std::ptrdiff_t>(rows) * 2;
    EXPECT_TRUE(std::equal(literal.normal.begin(), literal.normal.begin() + normalRows, correlated.normal.begin())) << label;
    EXPECT_TRUE(std::equal(literal.fixed.begin(), literal.fixed.begin() + fixedRows, correlated.fixed.begin())) << label;
    EXPECT_TRUE(std::equal(literal.normal.begin(), literal.normal.begin() + normalRows, bySets.normal.begin())) << label;
    EXPECT_TRUE(std::equal(literal.fixed.begin(), literal.fixed.begin() + fixedRows, bySets.fixed.begin())) << label;
    EXPECT_TRUE(std::equal(literal.normal.begin(), literal.normal.begin() + normalRows, chosen.normal.begin())) << label;
    EXPECT_TRUE(std::equal(literal.fixed.begin(), literal.fixed.begin() + fixedRows, chosen.fixed.begin())) << label;
}

TEST(Tally, CorrelationAgreesWithTheLiteralTally) {
    std::mt19937 random(65536);
    const struct {
        std::int32_t size, offset, rows;
    } cases[] = {
        {1, 0, 65536},    {1, 65535, 300},  {7, 12, 1},        {200, 65536, 65536},
        {1000, 3, 257},   {1000, 40000, 255}, {5000, 1, 4096}, {30000, 8, 10},
    };
    for (const auto& c : cases) {
        PositionSet initials;
        while (initials.count() < c.size) {
            initials.insert(std::uniform_int_distribution<std::int32_t>(0, kSequenceLength - 1)(random));
        }
        expectSameTally(initials, c.offset, c.rows,
                        std::to_string(c.size) + " candidates, offset " + std::to_string(c.offset) + ", " +
                            std::to_string(c.rows) + " rows");
    }
}

TEST(Tally, EveryPositionAsCandidateCountsEveryDrawValue) {
    PositionSet all;
    all.words.fill(~std::uint64_t{0});
    TallyBuffers buffers;
    FormationTally tally = buffers.tally(kSequenceLength);
    tallyCandidates(tally, all, 5);
    for (std::size_t t = 0; t < kSequenceLength; t += 4099) {
        EXPECT_EQ(buffers.normal[t * 4 + 0], 80 * 256);
        EXPECT_EQ(buffers.normal[t * 4 + 1], 80 * 256);
        EXPECT_EQ(buffers.normal[t * 4 + 2], 80 * 256);
        EXPECT_EQ(buffers.normal[t * 4 + 3], 16 * 256);
        EXPECT_EQ(buffers.fixed[t * 2 + 0], 192 * 256);
        EXPECT_EQ(buffers.fixed[t * 2 + 1], 64 * 256);
    }
    // Against the literal tally on the last rows, where the rows wrap.
    PositionSet few;
    for (std::int32_t p = 0; p < 40; ++p) {
        few.insert(p * 1637);
    }
    expectSameTally(few, 65530, 65536, "40 spread candidates");
}

TEST(PairForecast, ResumedSearchesAgreeWithTheLiteralSearch) {
    std::vector<std::int32_t> table(kSequenceLength);
    std::mt19937 random(6);
    for (std::int32_t n : {0, 12, 65536}) {
        // Blocks are filled too: after the first few the forecaster moves
        // from counting as it goes to its table, and both must agree.
        PairForecaster forecaster(table.data(), 0);
        ListedCandidate listed;
        std::int32_t initial = 0;
        while (initial < kSequenceLength) {
            const Candidate candidate{initial, initial + n};
            forecaster.forecast(candidate, listed);
            ASSERT_EQ(listed.stretchCount, kPairWindow + 1);
            for (std::int32_t count = 0; count <= kPairWindow; ++count) {
                const auto d = forecaster.distancesFor(candidate, count);
                const std::int32_t ahead = pairDistanceLiteral(candidate.current, count);
                const std::int32_t afterWipe = pairDistanceLiteral(candidate.initial, count);
                ASSERT_EQ(d.ahead, ahead) << initial << " " << n << " " << count;
                ASSERT_EQ(d.afterWipe, afterWipe) << initial << " " << n << " " << count;

                const ListedStretch& shown = listed.stretches[static_cast<std::size_t>(count)];
                ASSERT_EQ(shown.pairs, count);
                ASSERT_EQ(shown.ahead.distance, ahead);
                ASSERT_EQ(shown.ahead.position, (candidate.current + ahead) & 0xFFFF);
                ASSERT_EQ(shown.ahead.bits, pairWindowBits(candidate.current + ahead));
                ASSERT_EQ(shown.wipeSooner, afterWipe < ahead) << initial << " " << n << " " << count;
                if (shown.wipeSooner) {
                    ASSERT_EQ(shown.afterWipe.distance, afterWipe);
                    ASSERT_EQ(shown.afterWipe.position, (candidate.initial + afterWipe) & 0xFFFF);
                    ASSERT_EQ(shown.afterWipe.bits, pairWindowBits(candidate.initial + afterWipe));
                }
            }
            initial += std::uniform_int_distribution<std::int32_t>(1, 700)(random);
        }
    }
    // The forecaster built the table it was handed, once it went over to it.
    std::vector<std::int32_t> built(kSequenceLength);
    buildPairCountTable(built.data());
    EXPECT_EQ(table, built);
}

PredictionOptions glanceOptions(std::int32_t battles, std::int32_t pairMinimum) {
    PredictionOptions options;
    options.forecastBattles = battles;
    options.showPairForecast = pairMinimum >= 0;
    if (pairMinimum >= 0) {
        options.pairMinimum = pairMinimum;
    }
    return options;
}

std::string describe(const Glance& g) {
    std::ostringstream text;
    text << "count " << g.count << (g.agree ? " agree" : "") << " next";
    for (std::int32_t t = 0; t < g.battles; ++t) {
        text << ' ' << g.letters[static_cast<std::size_t>(t)];
    }
    for (std::int32_t s = 0; s < g.stretchCount; ++s) {
        const GlanceStretch& st = g.stretches[static_cast<std::size_t>(s)];
        text << " | " << st.pairs << ": " << st.ahead.min << '-' << st.ahead.max << " wipe " << st.wipeSooner << ' '
             << st.afterWipe.min << '-' << st.afterWipe.max << " in " << st.underway;
    }
    return text.str();
}

Glance expectSameGlance(const std::vector<PatternSlot>& slots, const PredictionOptions& options, const std::string& label) {
    const EncounterPattern pattern{slots.data(), static_cast<std::int32_t>(slots.size())};
    PositionSet found;
    findCandidates(pattern, found);
    const auto scratch = std::make_unique<GlanceScratch>();
    const Glance fast = summarizeCandidates(found, pattern.size, options, *scratch);
    const Glance literal = summarizeCandidatesLiteral(pattern, options);
    EXPECT_EQ(fast, literal) << label << "\n fast:    " << describe(fast) << "\n literal: " << describe(literal);
    return fast;
}

TEST(Glance, AgreesWithTheLiteralGlance) {
    const struct {
        std::vector<PatternSlot> slots;
        const char* what;
    } patterns[] = {
        {{0}, "none fits"},
        {{4, 2, 4, 8, 1, 8, 2, 4, 2, 1, 1, 2}, "one candidate (CBCDADBCBAAB)"},
        {{1, 1, 2, 1, 4, kAnyFormation, 6, 1}, "19 candidates (aabac.[bc]a)"},
        {{1, 4, 4, 4, 1, 4, 1, 4, 1, 4, 8, 1}, "the last current position wraps (ACCCACACACDA)"},
        {{1, 1, 2}, "2265 candidates (aab)"},
        {{kAnyFormation, 4}, "some 20000 candidates (.c)"},
        {observed(0xFFF0, 20), "observed across the wrap"},
        {{}, "all 65536"},
    };
    const PredictionOptions optionSets[] = {
        glanceOptions(10, -1), glanceOptions(3, -1), glanceOptions(0, 0), glanceOptions(65536, 6), glanceOptions(9, 4),
    };
    for (const auto& p : patterns) {
        for (const PredictionOptions& options : optionSets) {
            std::ostringstream label;
            label << p.what << ", -b " << options.forecastBattles;
            if (options.showPairForecast) {
                label << ", -a " << options.pairMinimum;
            }
            expectSameGlance(p.slots, options, label.str());
        }
    }

    // Short true records leave a few candidates, which sometimes agree on
    // everything the glance shows and sometimes do not: both must be met.
    std::mt19937 random(15);
    std::int32_t severalAgree = 0;
    std::int32_t severalDisagree = 0;
    for (int round = 0; round < 60; ++round) {
        const auto from = std::uniform_int_distribution<std::int32_t>(0, kSequenceLength - 1)(random);
        const auto length = std::uniform_int_distribution<std::int32_t>(9, 16)(random);
        const Glance g = expectSameGlance(observed(from, length), glanceOptions(10, -1), "round " + std::to_string(round));
        severalAgree += g.count > 1 && g.agree ? 1 : 0;
        severalDisagree += g.count > 1 && !g.agree ? 1 : 0;
    }
    EXPECT_GT(severalAgree, 0);
    EXPECT_GT(severalDisagree, 0);
}

TEST(Glance, WorkedExample) {
    // CBCDADBCBAAB, -a -b 3: one candidate, current 0B99h, initial 0B8Dh; the
    // next three battles bring C, B, B; stretches 28 (wipe-out 1), 66
    // (wipe-out 0), 129 and 729.
    const std::vector<PatternSlot> slots{4, 2, 4, 8, 1, 8, 2, 4, 2, 1, 1, 2};
    PositionSet found;
    findCandidates({slots.data(), 12}, found);
    const auto scratch = std::make_unique<GlanceScratch>();
    const Glance g = summarizeCandidates(found, 12, glanceOptions(3, 3), *scratch);
    EXPECT_TRUE(g.sole && g.agree);
    EXPECT_EQ(g.soleCurrent, 0x0B99);
    EXPECT_EQ(g.soleInitial, 0x0B8D);
    ASSERT_EQ(g.battles, 3);
    EXPECT_EQ((std::vector<std::int32_t>(g.letters.begin(), g.letters.begin() + 3)), (std::vector<std::int32_t>{2, 1, 1}));
    ASSERT_EQ(g.stretchCount, 4);
    const std::int32_t ahead[] = {28, 66, 129, 729};
    const std::int32_t wipe[] = {1, 0, -1, -1};
    for (std::size_t s = 0; s < 4; ++s) {
        EXPECT_EQ(g.stretches[s].ahead, (DistanceRange{ahead[s], ahead[s]})) << s;
        EXPECT_EQ(g.stretches[s].wipeSooner, wipe[s] >= 0 ? 1 : 0) << s;
        if (wipe[s] >= 0) {
            EXPECT_EQ(g.stretches[s].afterWipe, (DistanceRange{wipe[s], wipe[s]})) << s;
        }
    }
}

// --- Records with wipe-outs ---------------------------------------------------

// A run's record made of parts, each a list of slots: the slots one after
// another and where each part begins, for the fast stages, and each part as
// a pattern of its own, for the literal ones.
class PartedRecord {
public:
    PartedRecord(std::string label, std::vector<std::vector<PatternSlot>> parts)
        : label_(std::move(label)), parts_(std::move(parts)) {
        for (const auto& part : parts_) {
            starts_.push_back(static_cast<PartStart>(slots_.size()));
            slots_.insert(slots_.end(), part.begin(), part.end());
            patterns_.push_back({part.data(), static_cast<std::int32_t>(part.size())});
        }
    }
    PartedRecord(const PartedRecord&) = delete;

    RunRecord record() const {
        return {slots_.data(), static_cast<std::int32_t>(slots_.size()), starts_.data(),
                static_cast<std::int32_t>(starts_.size())};
    }
    const std::vector<EncounterPattern>& patterns() const { return patterns_; }
    const std::string& label() const { return label_; }
    std::int32_t sinceWipe() const { return static_cast<std::int32_t>(parts_.back().size()); }

private:
    std::string label_;
    std::vector<std::vector<PatternSlot>> parts_;
    std::vector<PatternSlot> slots_;
    std::vector<PartStart> starts_;
    std::vector<EncounterPattern> patterns_;
};

std::vector<PatternSlot> randomSlots(std::mt19937& random, std::int32_t length, bool permissive) {
    std::vector<PatternSlot> slots;
    for (std::int32_t j = 0; j < length; ++j) {
        slots.push_back(kFormationMasks[std::uniform_int_distribution<std::size_t>(permissive ? 7 : 0, 15)(random)]);
    }
    return slots;
}

// Records a run can leave: the true replay after wipe-outs (each part the
// formations drawn from the same position), slips, empty parts, parts that
// contradict each other, and parts loose enough that the merge matters.
std::vector<std::unique_ptr<PartedRecord>> partedRecords() {
    std::vector<std::unique_ptr<PartedRecord>> records;
    auto add = [&](std::string label, std::vector<std::vector<PatternSlot>> parts) {
        records.push_back(std::make_unique<PartedRecord>(std::move(label), std::move(parts)));
    };
    add("true replay, 30 / 12", {observed(0x1234, 30), observed(0x1234, 12)});
    add("true replay, 8 / 20: the later part longer", {observed(0x2E6A, 8), observed(0x2E6A, 20)});
    add("true replay across the wrap, 20 / 3 / 25", {observed(0xFFF0, 20), observed(0xFFF0, 3), observed(0xFFF0, 25)});
    add("a wipe-out at the end", {observed(0x0B8D, 12), {}});
    add("a wipe-out first", {{}, observed(0x0B8D, 12)});
    add("two in a row", {observed(0x4DF8, 6), {}, observed(0x4DF8, 9)});
    add("nothing but wipe-outs", {{}, {}, {}});
    add("short parts, many candidates", {observed(0x0100, 3), observed(0x0100, 2), observed(0x0100, 4)});
    add("parts from different positions", {observed(0x1000, 12), observed(0x2000, 12)});
    add("an empty group in the second part", {observed(0x3000, 5), {kAnyFormation, 0}});
    std::vector<std::vector<PatternSlot>> ten;
    const std::int32_t lengths[] = {60, 140, 90, 110, 100, 75, 125, 100, 95, 105};
    for (std::int32_t length : lengths) {
        ten.push_back(observed(0x3A5F, length));
    }
    add("1000 battles in ten parts", std::move(ten));
    std::mt19937 random(2027);
    for (int round = 0; round < 40; ++round) {
        std::vector<std::vector<PatternSlot>> parts;
        const auto partCount = std::uniform_int_distribution<int>(2, 4)(random);
        for (int p = 0; p < partCount; ++p) {
            parts.push_back(randomSlots(random, std::uniform_int_distribution<std::int32_t>(0, 9)(random), true));
        }
        add("random loose parts, round " + std::to_string(round), std::move(parts));
    }
    return records;
}

TEST(FindRecordCandidates, AgreesWithTheLiteralMatchPartByPart) {
    std::vector<PatternSlot> merged(kMaxRecordLength);
    for (const auto& parted : partedRecords()) {
        PositionSet fast;
        findRecordCandidates(parted->record(), merged.data(), fast);
        PositionSet literal;
        for (std::int32_t i = 0; i < kSequenceLength; ++i) {
            if (recordMatchesAt(parted->patterns(), i)) {
                literal.insert(i);
            }
        }
        EXPECT_EQ(fast.words, literal.words) << parted->label() << " (fast " << fast.count() << ", literal "
                                             << literal.count() << ")";
    }
}

TEST(FindRecordCandidates, TheTrueReplayKeepsTheTruePosition) {
    // However the run was cut by wipe-outs, the replayed parts say no more
    // than the longest of them: the candidates are that part's, the position
    // the run began at among them; a part that is not replayed from there
    // rules it out.
    std::vector<PatternSlot> merged(kMaxRecordLength);
    for (const std::int32_t from : {0x0000, 0x1234, 0xFFF0}) {
        const PartedRecord parted("from " + std::to_string(from),
                                  {observed(from, 40), observed(from, 3), {}, observed(from, 55)});
        PositionSet found;
        findRecordCandidates(parted.record(), merged.data(), found);
        const std::vector<PatternSlot> longest = observed(from, 55);
        PositionSet alone;
        findCandidates({longest.data(), 55}, alone);
        EXPECT_EQ(found.words, alone.words) << parted.label();
        EXPECT_TRUE(found.contains(from)) << parted.label();

        const PartedRecord shifted("shifted", {observed(from, 40), observed(from + 1, 3)});
        findRecordCandidates(shifted.record(), merged.data(), found);
        EXPECT_FALSE(found.contains(from)) << parted.label();
    }
}

TEST(Glance, RecordsWithWipeOutsAgreeWithTheLiteralGlance) {
    std::vector<PatternSlot> merged(kMaxRecordLength);
    const auto scratch = std::make_unique<GlanceScratch>();
    std::int32_t underwaySole = 0;
    std::int32_t underwaySeveral = 0;
    for (const auto& parted : partedRecords()) {
        PositionSet found;
        findRecordCandidates(parted->record(), merged.data(), found);
        for (const PredictionOptions& options : {glanceOptions(10, 0), glanceOptions(4, 5)}) {
            const Glance fast = summarizeCandidates(found, parted->sinceWipe(), options, *scratch);
            const Glance literal = summarizeRecordLiteral(parted->patterns(), options);
            EXPECT_EQ(fast, literal) << parted->label() << "\n fast:    " << describe(fast)
                                     << "\n literal: " << describe(literal);
            for (std::int32_t s = 0; s < fast.stretchCount; ++s) {
                const bool underway = fast.stretches[static_cast<std::size_t>(s)].underway > 0;
                underwaySole += underway && fast.count == 1 ? 1 : 0;
                underwaySeveral += underway && fast.count > 1 ? 1 : 0;
            }
        }
    }
    // The stretch the player is inside is met, for one candidate and for several.
    EXPECT_GT(underwaySole, 0);
    EXPECT_GT(underwaySeveral, 0);
}

TEST(Glance, WorkedExampleAfterAWipeOut) {
    // CBCDADBCBAAB fits once, at 0B8Dh. After a wipe-out the run replays it
    // from there: with "CB" entered again the sequence stands at 0B8Fh. The
    // stretch from 0B8Dh holds four two-enemy formations (B, A, B, B, A, B),
    // the one from 0B8Eh three: the player is 2 battles into the first and
    // 1 into the second.
    const std::vector<PatternSlot> known{4, 2, 4, 8, 1, 8, 2, 4, 2, 1, 1, 2};
    const PartedRecord parted("CBCDADBCBAAB/CB", {known, {4, 2}});
    std::vector<PatternSlot> merged(kMaxRecordLength);
    PositionSet found;
    findRecordCandidates(parted.record(), merged.data(), found);
    const auto scratch = std::make_unique<GlanceScratch>();
    const Glance g = summarizeCandidates(found, 2, glanceOptions(3, 3), *scratch);
    ASSERT_TRUE(g.sole);
    EXPECT_EQ(g.soleInitial, 0x0B8D);
    EXPECT_EQ(g.soleCurrent, 0x0B8F);
    // The next battles are the record's third, fourth and fifth: C, D, A.
    EXPECT_EQ((std::vector<std::int32_t>(g.letters.begin(), g.letters.begin() + 3)), (std::vector<std::int32_t>{2, 3, 0}));
    ASSERT_EQ(g.stretchCount, 4);
    const std::int32_t underway[] = {1, 2, 0, 0};
    for (std::size_t s = 0; s < 4; ++s) {
        EXPECT_EQ(g.stretches[s].underway, underway[s]) << s;
    }

    // Right after the wipe-out: the next battles from the initial position,
    // the stretch of four beginning with the very next battle, and no
    // wipe-out alternative (the player is where a wipe-out would put them).
    const PartedRecord wiped("CBCDADBCBAAB/", {known, {}});
    findRecordCandidates(wiped.record(), merged.data(), found);
    const Glance after = summarizeCandidates(found, 0, glanceOptions(10, 3), *scratch);
    ASSERT_TRUE(after.sole);
    EXPECT_EQ(after.soleCurrent, 0x0B8D);
    for (std::size_t t = 0; t < 10; ++t) {
        EXPECT_EQ(after.letters[t], countTrailingZeros(static_cast<std::uint64_t>(known[t]))) << t;
    }
    EXPECT_EQ(after.stretches[1].ahead, (DistanceRange{0, 0}));
    EXPECT_EQ(after.stretches[0].ahead, (DistanceRange{1, 1}));
    for (std::size_t s = 0; s < 4; ++s) {
        EXPECT_EQ(after.stretches[s].wipeSooner, 0) << s;
        EXPECT_EQ(after.stretches[s].underway, 0) << s;
    }
}

}  // namespace
}  // namespace skirmcast
