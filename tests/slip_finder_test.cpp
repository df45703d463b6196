// The slip finder against its literal twin, and its answers against exact
// scans made with the candidate search: leaving a named battle open must
// bring positions back, and correcting a battle as a group says must bring
// back exactly the group's positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "predict/prediction.hpp"

namespace skirmcast {
namespace {

std::int32_t formationAt(std::int32_t position) {
    return normalFormation(drawValue(position));
}

struct Record {
    std::string label;
    std::vector<PatternSlot> slots;
    EncounterPattern pattern() const { return {slots.data(), static_cast<std::int32_t>(slots.size())}; }
};

// The formations the sequence brought from a position: a record that fits
// there, and most likely nowhere else once it is a few dozen battles long.
Record observed(std::int32_t from, std::int32_t length) {
    Record record{"observed from " + std::to_string(from) + ", " + std::to_string(length) + " battles", {}};
    for (std::int32_t j = 0; j < length; ++j) {
        record.slots.push_back(PatternSlot{1} << formationAt(from + j));
    }
    return record;
}

// Battle k (1-based) written as another letter than the one drawn.
Record slipped(Record record, std::int32_t battle, std::int32_t by = 1) {
    PatternSlot& slot = record.slots[static_cast<std::size_t>(battle - 1)];
    slot = PatternSlot{1} << ((countTrailingZeros(static_cast<std::uint64_t>(slot)) + by) % kNormalFormations);
    record.label += ", battle " + std::to_string(battle) + " slipped";
    return record;
}

Record withSlot(Record record, std::int32_t battle, PatternSlot slot, const std::string& what) {
    record.slots[static_cast<std::size_t>(battle - 1)] = slot;
    record.label += ", battle " + std::to_string(battle) + " " + what;
    return record;
}

Record parsed(const std::string& text) {
    Record record{"\"" + (text.size() > 40 ? text.substr(0, 40) + "..." : text) + "\"",
                  std::vector<PatternSlot>(text.size() + 1, 0)};
    PatternError error;
    const auto pattern = parsePattern(text, record.slots.data(), error);
    EXPECT_TRUE(pattern.has_value()) << text;
    record.slots.resize(pattern ? static_cast<std::size_t>(pattern->size) : 0);
    return record;
}

Record repeated(PatternSlot slot, std::int32_t times, std::string label) {
    return {std::move(label), std::vector<PatternSlot>(static_cast<std::size_t>(times), slot)};
}

Record joined(std::vector<Record> parts) {
    Record whole;
    for (const Record& part : parts) {
        whole.label += (whole.label.empty() ? "" : " + ") + part.label;
        whole.slots.insert(whole.slots.end(), part.slots.begin(), part.slots.end());
    }
    return whole;
}

std::vector<Record> records() {
    const Record longRing = observed(0, kMaxPatternLength);
    return {
        // True records with one slipped battle: first, middle, last, across the wrap.
        slipped(observed(0x1234, 150), 40),
        slipped(observed(0x0000, 150), 1),
        slipped(observed(0x7777, 150), 150, 3),
        slipped(observed(0xFFC0, 150), 100, 2),
        slipped(observed(0x3A5F, 1000), 500),
        slipped(longRing, 30000),
        slipped(observed(0xFFFF, kMaxPatternLength), kMaxPatternLength),
        // Two slipped battles: both early, early and late, both late.
        slipped(slipped(observed(0x0ABC, 150), 2), 5),
        slipped(slipped(observed(0x4321, 1000), 10, 2), 900),
        slipped(slipped(observed(0x9999, 150), 120), 140, 3),
        slipped(slipped(observed(0xFFF0, 300), 7), 250),
        slipped(slipped(longRing, 3), 65000),
        // Three slipped battles: nothing is that near.
        slipped(slipped(slipped(observed(0x5151, 150), 20), 60), 100),
        // Records that still fit, short and less short.
        observed(0x2000, 30),
        observed(0x0B8D, 12),
        parsed("A"),
        parsed("AB"),
        parsed("DDDD"),
        parsed("DCBA"),
        parsed("[AB]C"),
        parsed("aabac.[bc]a"),
        // Slots that admit nothing, or everything.
        parsed("[]"),
        parsed("[][]"),
        parsed("[][][]"),
        parsed("A[]B"),
        parsed("."),
        parsed(""),
        parsed("...."),
        withSlot(observed(0x6000, 150), 75, 0, "written []"),
        withSlot(slipped(observed(0x6100, 150), 20), 75, kAnyFormation, "left open"),
        joined({repeated(kAnyFormation, 300, "300 ."), parsed("[]"), repeated(kAnyFormation, 300, "300 .")}),
        joined({parsed("[][]"), repeated(7, 20, "20 [ABC]")}),
        // Groups that admit all but the rare formation: many near fits in
        // many groups, more than are kept.
        repeated(7, 40, "40 [ABC]"),
        repeated(7, 80, "80 [ABC]"),
        repeated(7, 100, "100 [ABC]"),
        repeated(7, 120, "120 [ABC]"),
        repeated(7, 300, "300 [ABC]"),
        withSlot(slipped(observed(0x8080, 150), 30), 31, 6, "written [BC]"),
    };
}

// Every other battle left open, and one slipped.
Record sparse() {
    Record record = slipped(observed(0x5555, 400), 202);
    for (std::size_t j = 0; j < record.slots.size(); j += 2) {
        record.slots[j] = kAnyFormation;
    }
    record.label += ", every other battle open";
    return record;
}

void expectSameFinding(const SlipFinding& fast, const SlipFinding& literal, const std::string& label) {
    EXPECT_EQ(fast.mismatches, literal.mismatches) << label;
    EXPECT_EQ(fast.positions, literal.positions) << label;
    EXPECT_EQ(fast.fitting, literal.fitting) << label;
    EXPECT_EQ(fast.groupTotal, literal.groupTotal) << label;
    ASSERT_EQ(fast.groupCount, literal.groupCount) << label;
    for (std::size_t g = 0; g < static_cast<std::size_t>(fast.groupCount); ++g) {
        const SlipGroup& a = fast.groups[g];
        const SlipGroup& b = literal.groups[g];
        EXPECT_TRUE(a.battles == b.battles && a.parts == b.parts && a.inPart == b.inPart && a.brought == b.brought &&
                    a.count == b.count && a.initial == b.initial && a.current == b.current)
            << label << ": group " << g << " fast battle " << a.battles[0] << "/" << a.battles[1] << " brought "
            << a.brought[0] << "/" << a.brought[1] << " count " << a.count << " at " << a.initial
            << ", literal battle " << b.battles[0] << "/" << b.battles[1] << " brought " << b.brought[0] << "/"
            << b.brought[1] << " count " << b.count << " at " << b.initial;
    }
    EXPECT_EQ(fast.battles.words, literal.battles.words) << label;
}

// The candidates of the record with some battles changed.
PositionSet candidatesWith(const Record& record, const std::vector<std::pair<std::int32_t, PatternSlot>>& changes) {
    std::vector<PatternSlot> slots = record.slots;
    for (const auto& [battle, slot] : changes) {
        slots[static_cast<std::size_t>(battle - 1)] = slot;
    }
    PositionSet found;
    findCandidates({slots.data(), static_cast<std::int32_t>(slots.size())}, found);
    return found;
}

std::int32_t firstOf(const PositionSet& set) {
    std::int32_t first = -1;
    set.forEach([&](std::int32_t p) { first = first < 0 ? p : first; });
    return first;
}

// The finding against exact scans: battle k is listed exactly when leaving
// it open brings positions beyond those that fit already; a group's
// correction brings back exactly its positions.
void expectExactScansAgree(const Record& record, const SlipFinding& finding) {
    const std::int32_t n = record.pattern().size;
    for (std::int32_t k = 1; k <= n; ++k) {
        const bool opens = candidatesWith(record, {{k, kAnyFormation}}).count() > finding.fitting;
        ASSERT_EQ(finding.battles.contains(k - 1), opens) << record.label << ": battle " << k;
    }
    std::int32_t inGroups = 0;
    for (std::size_t g = 0; g < static_cast<std::size_t>(finding.groupCount); ++g) {
        const SlipGroup& group = finding.groups[g];
        std::vector<std::pair<std::int32_t, PatternSlot>> corrections;
        for (std::size_t d = 0; d < static_cast<std::size_t>(finding.mismatches); ++d) {
            corrections.emplace_back(group.battles[d], PatternSlot{1} << group.brought[d]);
        }
        const PositionSet corrected = candidatesWith(record, corrections);
        EXPECT_EQ(group.count, corrected.count()) << record.label << ": group " << g;
        EXPECT_EQ(group.initial, firstOf(corrected)) << record.label << ": group " << g;
        EXPECT_EQ(group.current, group.initial + n) << record.label << ": group " << g;
        inGroups += group.count;
    }
    if (finding.groupTotal == finding.groupCount) {
        EXPECT_EQ(inGroups, finding.positions) << record.label;
    }
}

// A position the record is to fit in every battle but the ones named.
struct Designed {
    std::int32_t initial;
    std::vector<std::int32_t> differing;  // 1-based battles
};

// The record whose battle j admits the formations drawn there from every
// designed position meant to fit it, and none of the others. Long enough,
// it leaves every other position at least three battles off.
Record designed(const std::vector<Designed>& positions, std::int32_t length) {
    Record record{"designed near fits", std::vector<PatternSlot>(static_cast<std::size_t>(length), 0)};
    for (std::int32_t battle = 1; battle <= length; ++battle) {
        PatternSlot fitting = 0;
        PatternSlot differing = 0;
        for (const Designed& position : positions) {
            const PatternSlot drawn = PatternSlot{1} << formationAt(position.initial + battle - 1);
            const auto& named = position.differing;
            (std::find(named.begin(), named.end(), battle) != named.end() ? differing : fitting) |= drawn;
        }
        EXPECT_EQ(fitting & differing, 0) << "battle " << battle << " cannot both fit and differ";
        record.slots[static_cast<std::size_t>(battle - 1)] = fitting;
    }
    return record;
}

struct ExpectedGroup {
    std::array<std::int32_t, 2> battles;  // the second 0 for one battle off
    const char* brought;                  // letters, one a battle
    std::int32_t count;
    std::int32_t initial;
};

// Both finders must give exactly these groups, in this order, and nothing else.
void expectGroups(const Record& record, std::int32_t mismatches, const std::vector<ExpectedGroup>& expected) {
    auto scratch = std::make_unique<SlipScratch>();
    auto fast = std::make_unique<SlipFinding>();
    auto literal = std::make_unique<SlipFinding>();
    findSlips(record.pattern(), *scratch, *fast);
    findSlipsLiteral(record.pattern(), *literal);
    for (const SlipFinding* finding : {fast.get(), literal.get()}) {
        const char* which = finding == fast.get() ? "fast" : "literal";
        EXPECT_EQ(finding->mismatches, mismatches) << which;
        EXPECT_EQ(finding->fitting, 0) << which;
        ASSERT_EQ(finding->groupTotal, static_cast<std::int32_t>(expected.size())) << which;
        ASSERT_EQ(finding->groupCount, finding->groupTotal) << which;
        std::int32_t positions = 0;
        PositionSet battles;
        for (std::size_t g = 0; g < expected.size(); ++g) {
            const ExpectedGroup& want = expected[g];
            std::array<std::int32_t, 2> brought{};
            for (std::size_t d = 0; want.brought[d] != 0; ++d) {
                brought[d] = want.brought[d] - 'A';
            }
            const SlipGroup& group = finding->groups[g];
            EXPECT_EQ(group.battles, want.battles) << which << ": group " << g;
            EXPECT_EQ(group.brought, brought) << which << ": group " << g;
            EXPECT_EQ(group.count, want.count) << which << ": group " << g;
            EXPECT_EQ(group.initial, want.initial) << which << ": group " << g;
            EXPECT_EQ(group.current, want.initial + record.pattern().size) << which << ": group " << g;
            positions += want.count;
            if (mismatches == 1) {
                battles.insert(want.battles[0] - 1);
            }
        }
        EXPECT_EQ(finding->positions, positions) << which;
        EXPECT_EQ(finding->battles.words, battles.words) << which;
    }
}

TEST(SlipFinder, RanksOneBattleOffByCountThenTheLaterBattleThenTheLetter) {
    // Five positions, each one battle off a 600-battle record (every other
    // position is three or more off). In battle 9, 0A00h and 4B00h both draw
    // B (values 148 and 107), which the record does not admit: one group of
    // two, first for its count although its battle is early. 3000h and
    // B200h differ in battle 30, drawing A (66) and D (240): the latest
    // battle comes next, A before D. 2800h differs in battle 12 (D, 246):
    // one position like those of battle 30, but an earlier battle, so last.
    const Record record = designed({{0x0A00, {9}}, {0x4B00, {9}}, {0x3000, {30}}, {0xB200, {30}}, {0x2800, {12}}}, 600);
    expectGroups(record, 1,
                 {
                     {{9, 0}, "B", 2, 0x0A00},
                     {{30, 0}, "A", 1, 0x3000},
                     {{30, 0}, "D", 1, 0xB200},
                     {{12, 0}, "D", 1, 0x2800},
                 });
}

TEST(SlipFinder, RanksTwoBattlesOffByTheLaterBattleThenTheEarlierThenTheLetters) {
    // Four positions, each two battles off a 600-battle record, and none
    // nearer: one group each. BC00h differs in battles 5 and 50, the latest
    // later battle, so it leads. 0700h (20 and 40) comes before 5200h and
    // 4500h (10 and 40): the later battles tie, its earlier one is later.
    // 5200h draws C and D (173, 255) there, 4500h B and C (130, 212): the
    // letters of the earlier battle decide, B before C, so 4500h first.
    const Record record =
        designed({{0xBC00, {5, 50}}, {0x0700, {20, 40}}, {0x5200, {10, 40}}, {0x4500, {10, 40}}}, 600);
    expectGroups(record, 2,
                 {
                     {{5, 50}, "AB", 1, 0xBC00},
                     {{20, 40}, "CA", 1, 0x0700},
                     {{10, 40}, "BC", 1, 0x4500},
                     {{10, 40}, "CD", 1, 0x5200},
                 });
}

TEST(SlipFinder, AgreesWithTheLiteralFinderAndWithExactScans) {
    // One scratch for every record, as a page reuses it tap after tap: a
    // finding must not depend on what the previous one left behind.
    auto scratch = std::make_unique<SlipScratch>();
    auto fast = std::make_unique<SlipFinding>();
    auto literal = std::make_unique<SlipFinding>();
    std::vector<Record> all = records();
    all.push_back(sparse());
    for (const Record& record : all) {
        findSlips(record.pattern(), *scratch, *fast);
        findSlipsLiteral(record.pattern(), *literal);
        expectSameFinding(*fast, *literal, record.label);
        if (record.slots.size() <= 1000) {
            expectExactScansAgree(record, *fast);
        }
    }
}

TEST(SlipFinder, NamesTheChangedBattleOfAKnownRecord) {
    // CBCDADBCBAAB fits once, at 0B8Dh. Written wrong in any one battle, the
    // finder must name that battle and the letter drawn there, and the
    // group that puts it back is 0B8Dh alone.
    const Record known = parsed("CBCDADBCBAAB");
    PositionSet found;
    findCandidates(known.pattern(), found);
    ASSERT_EQ(found.count(), 1);
    ASSERT_TRUE(found.contains(0x0B8D));

    auto scratch = std::make_unique<SlipScratch>();
    auto finding = std::make_unique<SlipFinding>();
    for (std::int32_t battle = 1; battle <= 12; ++battle) {
        const std::int32_t drawn = formationAt(0x0B8D + battle - 1);
        for (std::int32_t by = 1; by < kNormalFormations; ++by) {
            const Record changed = slipped(known, battle, by);
            findSlips(changed.pattern(), *scratch, *finding);
            EXPECT_EQ(finding->mismatches, 1) << changed.label;
            EXPECT_TRUE(finding->battles.contains(battle - 1)) << changed.label;
            const auto end = finding->groups.begin() + finding->groupCount;
            const auto named = std::find_if(finding->groups.begin(), end, [&](const SlipGroup& g) {
                return g.battles[0] == battle && g.brought[0] == drawn;
            });
            ASSERT_NE(named, end) << changed.label;
            EXPECT_EQ(named->count, 1) << changed.label;
            EXPECT_EQ(named->initial, 0x0B8D) << changed.label;
            EXPECT_EQ(named->current, 0x0B8D + 12) << changed.label;
        }
    }
}

TEST(SlipFinder, TwoSlipsAreNamedTogether) {
    // Forty battles leave no position one battle off; the true start is two off.
    const std::int32_t from = 0x2E6A;
    const Record record = slipped(slipped(observed(from, 40), 9, 2), 33);
    auto scratch = std::make_unique<SlipScratch>();
    auto finding = std::make_unique<SlipFinding>();
    findSlips(record.pattern(), *scratch, *finding);
    ASSERT_EQ(finding->mismatches, 2);
    EXPECT_EQ(finding->battles.count(), 0);
    const auto end = finding->groups.begin() + finding->groupCount;
    const auto named = std::find_if(finding->groups.begin(), end, [&](const SlipGroup& g) {
        return g.battles == std::array<std::int32_t, 2>{9, 33} &&
               g.brought == std::array<std::int32_t, 2>{formationAt(from + 8), formationAt(from + 32)};
    });
    ASSERT_NE(named, end);
    EXPECT_EQ(named->initial, from);
}

TEST(SlipFinder, SlotsThatAdmitNothingOrEverything) {
    auto scratch = std::make_unique<SlipScratch>();
    auto finding = std::make_unique<SlipFinding>();

    // "[]" differs everywhere in its one battle: four groups, one per
    // formation drawn, A, B and C with 80 draw values each and D with 16;
    // equal counts in A-to-D order. Positions 0 to 4 draw A, C, D, A, B.
    findSlips(parsed("[]").pattern(), *scratch, *finding);
    EXPECT_EQ(finding->mismatches, 1);
    EXPECT_EQ(finding->positions, kSequenceLength);
    EXPECT_EQ(finding->fitting, 0);
    ASSERT_EQ(finding->groupCount, 4);
    const std::int32_t counts[] = {80 * 256, 80 * 256, 80 * 256, 16 * 256};
    const std::int32_t firsts[] = {0, 4, 1, 2};
    for (std::size_t f = 0; f < 4; ++f) {
        EXPECT_EQ(finding->groups[f].battles[0], 1) << f;
        EXPECT_EQ(finding->groups[f].brought[0], static_cast<std::int32_t>(f)) << f;
        EXPECT_EQ(finding->groups[f].count, counts[f]) << f;
        EXPECT_EQ(finding->groups[f].initial, firsts[f]) << f;
    }
    EXPECT_EQ(finding->battles.count(), 1);
    EXPECT_TRUE(finding->battles.contains(0));

    // Two such battles: every position two off, in 16 groups.
    findSlips(parsed("[][]").pattern(), *scratch, *finding);
    EXPECT_EQ(finding->mismatches, 2);
    EXPECT_EQ(finding->positions, kSequenceLength);
    EXPECT_EQ(finding->groupTotal, 16);
    EXPECT_EQ(finding->battles.count(), 0);

    // Three: nothing is near.
    findSlips(parsed("[][][]").pattern(), *scratch, *finding);
    EXPECT_EQ(finding->mismatches, 0);
    EXPECT_EQ(finding->positions, 0);
    EXPECT_EQ(finding->groupCount, 0);

    // Battles that admit everything: every position fits, none is near.
    for (const char* text : {"", ".", "...", "[ABCD]"}) {
        findSlips(parsed(text).pattern(), *scratch, *finding);
        EXPECT_EQ(finding->fitting, kSequenceLength) << text;
        EXPECT_EQ(finding->mismatches, 0) << text;
        EXPECT_EQ(finding->groupCount, 0) << text;
    }
}

// --- Records with wipe-outs ---------------------------------------------------

// A run's record made of parts: the battles one after another with where
// each part begins, for the fast finder, and each part as a pattern of its
// own, for the literal one.
class PartedRecord {
public:
    explicit PartedRecord(std::vector<Record> parts) : parts_(std::move(parts)) {
        for (const Record& part : parts_) {
            label_ += (label_.empty() ? "" : " / ") + part.label;
            starts_.push_back(static_cast<PartStart>(slots_.size()));
            slots_.insert(slots_.end(), part.slots.begin(), part.slots.end());
            patterns_.push_back(part.pattern());
        }
    }
    PartedRecord(const PartedRecord&) = delete;

    RunRecord record() const {
        return {slots_.data(), static_cast<std::int32_t>(slots_.size()), starts_.data(),
                static_cast<std::int32_t>(starts_.size())};
    }
    const std::vector<EncounterPattern>& patterns() const { return patterns_; }
    const std::string& label() const { return label_; }

    // The candidates with some battles (1-based among all) changed.
    PositionSet candidatesWith(const std::vector<std::pair<std::int32_t, PatternSlot>>& changes) const {
        std::vector<PatternSlot> slots = slots_;
        for (const auto& [battle, slot] : changes) {
            slots[static_cast<std::size_t>(battle - 1)] = slot;
        }
        RunRecord changed = record();
        changed.slots = slots.data();
        std::vector<PatternSlot> merged(slots.size() + 1);
        PositionSet found;
        findRecordCandidates(changed, merged.data(), found);
        return found;
    }

private:
    std::string label_;
    std::vector<Record> parts_;
    std::vector<PatternSlot> slots_;
    std::vector<PartStart> starts_;
    std::vector<EncounterPattern> patterns_;
};

Record none() {
    return {"(empty)", {}};
}

// The true replay of a run from `from`: each part the formations drawn
// from there, some with a battle written wrong; and records that fit less.
std::vector<std::unique_ptr<PartedRecord>> partedRecords() {
    std::vector<std::unique_ptr<PartedRecord>> records;
    auto add = [&](std::vector<Record> parts) { records.push_back(std::make_unique<PartedRecord>(std::move(parts))); };
    add({slipped(observed(0x1234, 150), 40), observed(0x1234, 60)});
    add({observed(0x1234, 150), slipped(observed(0x1234, 60), 20)});
    add({observed(0x1234, 150), slipped(observed(0x1234, 60), 40)});  // the battle that part 0 has right
    add({none(), slipped(observed(0x0B00, 100), 50), none()});
    add({observed(0xFFC0, 80), none(), none(), slipped(observed(0xFFC0, 120), 100, 2)});
    add({slipped(observed(0x0ABC, 60), 5), slipped(observed(0x0ABC, 40), 30)});
    add({slipped(observed(0x9999, 50), 10), observed(0x9999, 20), slipped(observed(0x9999, 70), 65, 3)});
    add({slipped(observed(0x5151, 40), 20), slipped(observed(0x5151, 40), 20)});  // the same slip twice: two off
    add({observed(0x2000, 30), observed(0x2000, 12)});  // still fits
    add({observed(0x1000, 40), observed(0x2000, 40)});  // parts from different positions
    add({parsed("[]"), parsed("A")});
    add({repeated(7, 60, "60 [ABC]"), repeated(7, 70, "70 [ABC]")});
    // Many short parts: the same battles again and again, which the finder
    // passes over once they cannot bring a near fit.
    std::vector<Record> manyA(12, parsed("A"));
    manyA.push_back(parsed("B"));
    add(std::move(manyA));
    std::vector<Record> replays(8, observed(0x4000, 3));
    replays.push_back(slipped(observed(0x4000, 3), 2));
    replays.push_back(observed(0x4000, 3));
    replays.push_back(observed(0x4000, 3));
    add(std::move(replays));
    // A third repeat still counts: the positions that draw C are three off
    // (A, A, A), those that draw A two off (C, [BCD]).
    add({parsed("A"), parsed("A"), parsed("A"), parsed("C"), parsed("[BCD]")});
    std::vector<Record> twoOff(9, repeated(7, 2, "[ABC][ABC]"));
    twoOff.push_back(parsed("DD"));
    add(std::move(twoOff));
    std::vector<Record> ten;
    const std::int32_t lengths[] = {60, 140, 90, 110, 100, 75, 125, 100, 95, 105};
    for (std::size_t p = 0; p < 10; ++p) {
        ten.push_back(p == 6 ? slipped(observed(0x3A5F, lengths[p]), 77) : observed(0x3A5F, lengths[p]));
    }
    add(std::move(ten));
    return records;
}

TEST(SlipFinder, RecordsWithWipeOutsAgreeWithTheLiteralFinderAndWithExactScans) {
    auto scratch = std::make_unique<SlipScratch>();
    auto fast = std::make_unique<SlipFinding>();
    auto literal = std::make_unique<SlipFinding>();
    for (const auto& parted : partedRecords()) {
        findSlips(parted->record(), *scratch, *fast);
        findSlipsLiteral(parted->patterns(), *literal);
        expectSameFinding(*fast, *literal, parted->label());

        // A group's correction brings back exactly its positions, whose
        // current positions lie the last part's length past them; battle k
        // is named where it stands among the parts.
        const RunRecord record = parted->record();
        for (std::size_t g = 0; g < static_cast<std::size_t>(fast->groupCount); ++g) {
            const SlipGroup& group = fast->groups[g];
            std::vector<std::pair<std::int32_t, PatternSlot>> corrections;
            for (std::size_t d = 0; d < static_cast<std::size_t>(fast->mismatches); ++d) {
                corrections.emplace_back(group.battles[d], PatternSlot{1} << group.brought[d]);
                const EncounterPattern part = record.part(group.parts[d]);
                EXPECT_EQ(part.slots + group.inPart[d] - 1, record.slots + group.battles[d] - 1)
                    << parted->label() << ": group " << g;
            }
            const PositionSet corrected = parted->candidatesWith(corrections);
            EXPECT_EQ(group.count, corrected.count()) << parted->label() << ": group " << g;
            EXPECT_EQ(group.initial, firstOf(corrected)) << parted->label() << ": group " << g;
            EXPECT_EQ(group.current, group.initial + record.sinceWipe()) << parted->label() << ": group " << g;
        }
        // Battle k is listed exactly when leaving it open brings positions.
        if (fast->mismatches == 1) {
            for (std::int32_t k = 1; k <= record.battles; ++k) {
                const bool opens = parted->candidatesWith({{k, kAnyFormation}}).count() > fast->fitting;
                ASSERT_EQ(fast->battles.contains(k - 1), opens) << parted->label() << ": battle " << k;
            }
        }
    }
}

TEST(SlipFinder, NamesTheSlipByPartAndBattle) {
    auto scratch = std::make_unique<SlipScratch>();
    auto finding = std::make_unique<SlipFinding>();
    const struct {
        std::int32_t slipPart, slipBattle;
    } cases[] = {{0, 40}, {1, 20}, {1, 1}, {2, 60}};
    for (const auto& c : cases) {
        // 150 battles, a wipe-out, 60, another, 70; one of them written wrong.
        const std::int32_t from = 0x3A5F;
        const std::int32_t lengths[] = {150, 60, 70};
        std::vector<Record> parts;
        std::int32_t before = 0;
        for (std::int32_t p = 0; p < 3; ++p) {
            Record part = observed(from, lengths[p]);
            parts.push_back(p == c.slipPart ? slipped(part, c.slipBattle) : part);
            before += p < c.slipPart ? lengths[p] : 0;
        }
        const PartedRecord parted(std::move(parts));
        findSlips(parted.record(), *scratch, *finding);
        ASSERT_EQ(finding->mismatches, 1) << parted.label();
        ASSERT_GE(finding->groupCount, 1) << parted.label();
        const SlipGroup& first = finding->groups[0];
        EXPECT_EQ(first.parts[0], c.slipPart) << parted.label();
        EXPECT_EQ(first.inPart[0], c.slipBattle) << parted.label();
        EXPECT_EQ(first.battles[0], before + c.slipBattle) << parted.label();
        EXPECT_EQ(first.brought[0], formationAt(from + c.slipBattle - 1)) << parted.label();
        EXPECT_EQ(first.initial, from) << parted.label();
        EXPECT_EQ(first.current, from + 70) << parted.label();
    }
}

}  // namespace
}  // namespace skirmcast
