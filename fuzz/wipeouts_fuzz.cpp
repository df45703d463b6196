// Runs with wipe-outs: a record of parts, each replayed from the initial
// position, answered as the page and the companion answer it (from its
// text), sanitizers watching, and held against the literal stages worked
// out from the parts as this target made them: the candidates, the glance,
// what the candidates agree on, the plan to each stretch, the tap check of
// the last battle, and the slips (found on the record whether or not
// anything fits, and as the answer shows them when nothing does).
//
// Input: a header byte, then the record.
//   flags   bit 0: the parts are drawn from the sequence (else the bytes are
//           the record's slots and marks); bit 1: option a (the pair
//           forecast) on; bits 2-4: its minimum (0 to 6; 7 keeps the
//           default); bits 5-6: the statistics' battles (the default, 0, 3
//           or the most); bit 7: a group still open at the end, with the
//           letters of the low four bits of the last byte.
//   drawn   two bytes: the initial position (little-endian); a byte: the
//           number of parts (1 to 16); a byte for each: its battles (0 to
//           63), the formations drawn from the initial position on; then
//           three bytes for each battle rewritten: which (two bytes, among
//           all) and its new slot (see slotFrom).
//   slots   each byte a wipe-out (17 modulo 18; past 16 parts none), or
//           else a battle's slot (see slotFrom).
// Records hold at most kMaxBattles battles, so that the literal stages,
// which follow every position battle by battle, stay quick.
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_support.hpp"
#include "model/battle_random.hpp"
#include "model/encounter_pattern.hpp"
#include "model/run_record.hpp"
#include "predict/answer.hpp"
#include "predict/candidate_search.hpp"
#include "predict/literal.hpp"
#include "predict/report.hpp"
#include "predict/slip_finder.hpp"

using namespace skirmcast;

namespace {

constexpr std::int32_t kMaxBattles = 96;
constexpr std::size_t kMaxParts = 16;

// The literal glance follows every candidate to each stretch, battle by
// battle: a few milliseconds for a few hundred candidates, a tenth of a
// second or more for tens of thousands (a short record, or one of open
// slots). Beyond kFewCandidates it is worked out for one input in
// kGlanceEvery, picked by a hash of the bytes so that a failing input fails
// again; on the others the glance is held to the same definitions, each
// stretch's distances read from a table of them (see Distances).
constexpr std::int32_t kFewCandidates = 256;
constexpr std::uint32_t kGlanceEvery = 64;

// The literal slip finder follows every position until its third mismatch,
// twice: up to 65536 x the record's battles steps on a record of open
// slots. Past kFewBattles it is worked out for one input in kSlipsEvery.
constexpr std::int32_t kFewBattles = 32;
constexpr std::uint32_t kSlipsEvery = 8;

std::uint32_t hashOf(const std::uint8_t* data, std::size_t size) {
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) {
        hash = (hash ^ data[i]) * 16777619u;
    }
    return hash;
}

// In the slots form, a byte that stands for a wipe-out (modulo 18).
constexpr int kWipeOutByte = 17;

// Modulo 17: 0 to 15 a set of formations (0, none, written "[]"; 15, all
// four, written as a group), 16 a slot that admits everything (".").
PatternSlot slotFrom(std::uint8_t byte) {
    const int kind = byte % 17;
    return kind == 16 ? kAnyFormation : kind;
}

// The record as this target made it: its parts' slots, and its text.
struct Made {
    std::vector<std::vector<PatternSlot>> parts{1};
    std::int32_t battles = 0;
    bool groupOpen = false;
    std::int32_t openLetters = 0;
    std::string text;  // with the open group, if any
    std::size_t answeredBytes = 0;
};

void writeSlot(std::string& text, PatternSlot slot) {
    if (slot == kAnyFormation) {
        text += '.';
        return;
    }
    const int bits = slot & kFormationBits;
    if (bits == 1 || bits == 2 || bits == 4 || bits == 8) {
        text += static_cast<char>('A' + (bits == 1 ? 0 : bits == 2 ? 1 : bits == 4 ? 2 : 3));
        return;
    }
    text += '[';
    for (int f = 0; f < kNormalFormations; ++f) {
        if ((bits >> f) & 1) {
            text += static_cast<char>('A' + f);
        }
    }
    text += ']';
}

// Decoding the bytes is not what the fuzzer explores: its branches are kept
// out of the coverage.
[[clang::no_sanitize("coverage")]] Made recordFrom(const std::uint8_t* data, std::size_t size) {
    Made made;
    const std::uint8_t flags = size > 0 ? data[0] : 0;
    made.groupOpen = (flags & 0x80) != 0;
    made.openLetters = made.groupOpen && size > 1 ? data[size - 1] & kFormationBits : 0;
    if ((flags & 1) != 0 && size >= 4) {
        const std::int32_t from = data[1] | data[2] << 8;
        const std::size_t partCount = 1 + data[3] % kMaxParts;
        made.parts.assign(partCount, {});
        std::size_t at = 4;
        for (auto& part : made.parts) {
            const std::int32_t length = at < size ? data[at++] % 64 : 0;
            for (std::int32_t j = 0; j < length && made.battles < kMaxBattles; ++j, ++made.battles) {
                part.push_back(PatternSlot{1} << normalFormation(drawValue(from + j)));
            }
        }
        for (; at + 2 < size && made.battles > 0; at += 3) {
            std::int32_t battle = (data[at] | data[at + 1] << 8) % made.battles;
            for (auto& part : made.parts) {
                if (battle < static_cast<std::int32_t>(part.size())) {
                    part[static_cast<std::size_t>(battle)] = slotFrom(data[at + 2]);
                    break;
                }
                battle -= static_cast<std::int32_t>(part.size());
            }
        }
    } else {
        for (std::size_t at = 1; at < size && made.battles < kMaxBattles; ++at) {
            if (data[at] % (kWipeOutByte + 1) == kWipeOutByte) {
                if (made.parts.size() < kMaxParts) {
                    made.parts.emplace_back();
                }
            } else {
                made.parts.back().push_back(slotFrom(data[at]));
                ++made.battles;
            }
        }
    }
    for (std::size_t p = 0; p < made.parts.size(); ++p) {
        if (p > 0) {
            made.text += kWipeOutMark;
        }
        for (const PatternSlot slot : made.parts[p]) {
            writeSlot(made.text, slot);
        }
    }
    made.answeredBytes = made.text.size();
    if (made.groupOpen) {
        made.text += '[';
        for (int f = 0; f < kNormalFormations; ++f) {
            if ((made.openLetters >> f) & 1) {
                made.text += static_cast<char>('a' + f);
            }
        }
    }
    return made;
}

PredictionOptions optionsFrom(std::uint8_t flags) {
    PredictionOptions options;
    options.showPairForecast = (flags & 2) != 0;
    const int minimum = flags >> 2 & 7;
    if (minimum <= PredictionOptions::kMaxPairMinimum) {
        options.pairMinimum = minimum;
        options.pairMinimumOrigin = OptionOrigin::kGiven;
    }
    static constexpr std::int32_t kBattles[] = {PredictionOptions::kDefaultForecastBattles, 0, 3,
                                                PredictionOptions::kMaxForecastBattles};
    options.forecastBattles = kBattles[flags >> 5 & 3];
    return options;
}

std::vector<EncounterPattern> patternsOf(const std::vector<std::vector<PatternSlot>>& parts) {
    std::vector<EncounterPattern> patterns;
    for (const auto& part : parts) {
        patterns.push_back({part.data(), static_cast<std::int32_t>(part.size())});
    }
    return patterns;
}

std::int32_t sixDrawBits(std::int32_t position) {
    std::int32_t bits = 0;
    for (std::int32_t q = 0; q < kPairWindow; ++q) {
        bits |= fixedFormation(drawValue(position + q)) << q;
    }
    return bits;
}

bool sameFinding(const SlipFinding& a, const SlipFinding& b) {
    if (a.mismatches != b.mismatches || a.positions != b.positions || a.fitting != b.fitting ||
        a.groupTotal != b.groupTotal || a.groupCount != b.groupCount || a.battles.words != b.battles.words) {
        return false;
    }
    for (std::size_t g = 0; g < static_cast<std::size_t>(a.groupCount); ++g) {
        const SlipGroup& x = a.groups[g];
        const SlipGroup& y = b.groups[g];
        if (x.battles != y.battles || x.parts != y.parts || x.inPart != y.inPart || x.brought != y.brought ||
            x.count != y.count || x.initial != y.initial || x.current != y.current) {
            return false;
        }
    }
    return true;
}

void show(const char* label, const SlipFinding& finding) {
    std::fprintf(stderr, "%s: mismatches %d, positions %d, fitting %d, groups %d (kept %d), battles %d\n", label,
                 finding.mismatches, finding.positions, finding.fitting, finding.groupTotal, finding.groupCount,
                 finding.battles.count());
    for (std::size_t g = 0; g < static_cast<std::size_t>(finding.groupCount); ++g) {
        const SlipGroup& group = finding.groups[g];
        std::fprintf(stderr, "  battles %d %d parts %d %d in part %d %d brought %d %d count %d initial %d current %d\n",
                     group.battles[0], group.battles[1], group.parts[0], group.parts[1], group.inPart[0],
                     group.inPart[1], group.brought[0], group.brought[1], group.count, group.initial, group.current);
    }
}

bool sameOrShown(const char* label, const SlipFinding& found, const SlipFinding& expected) {
    if (sameFinding(found, expected)) {
        return true;
    }
    show(label, found);
    show("literal", expected);
    return false;
}

// The judge's own loops, over every position or every candidate, are kept
// out of the coverage: their branches say nothing about what is judged, and
// tracing their comparisons cost a third of the target's time.

// Every position at which every part fits, slot j of each drawn at
// initial + j.
[[clang::no_sanitize("coverage")]] std::vector<std::int32_t> literalCandidates(
    const std::vector<EncounterPattern>& parts) {
    std::vector<std::int32_t> candidates;
    for (std::int32_t i = 0; i < kSequenceLength; ++i) {
        if (recordMatchesAt(parts, i)) {
            candidates.push_back(i);
        }
    }
    return candidates;
}

[[clang::no_sanitize("coverage")]] bool sameMembers(const PositionSet& set, const std::vector<std::int32_t>& members) {
    std::size_t next = 0;
    bool same = true;
    set.forEach([&](std::int32_t i) {
        same = same && next < members.size() && members[next] == i;
        ++next;
    });
    return same && next == members.size();
}

// How many candidates bring each formation `ahead` battles past their
// initial positions.
[[clang::no_sanitize("coverage")]] std::array<std::int32_t, kNormalFormations> brought(
    const std::vector<std::int32_t>& candidates, std::int32_t ahead) {
    std::array<std::int32_t, kNormalFormations> counts{};
    for (const std::int32_t i : candidates) {
        ++counts[static_cast<std::size_t>(normalFormation(drawValue(i + ahead)))];
    }
    return counts;
}

// For each pair count, the battles from every position until a stretch
// with that count begins (0 when no position has it), searched literally
// once: a walk back round the ring from each stretch.
class Distances {
public:
    Distances() {
        std::vector<std::int32_t> pairsAt(kSequenceLength);
        for (std::int32_t p = 0; p < kSequenceLength; ++p) {
            for (std::int32_t q = 0; q < kPairWindow; ++q) {
                pairsAt[static_cast<std::size_t>(p)] += fixedFormation(drawValue(p + q));
            }
        }
        for (std::int32_t pairs = 0; pairs <= kPairWindow; ++pairs) {
            auto& to = distances_[static_cast<std::size_t>(pairs)];
            to.assign(kSequenceLength, 0);
            std::int32_t next = -1;  // the nearest stretch at or after p, unreduced
            for (std::int32_t p = 2 * kSequenceLength - 1; p >= 0; --p) {
                if (pairsAt[static_cast<std::size_t>(p % kSequenceLength)] == pairs) {
                    next = p;
                }
                if (p < kSequenceLength && next >= 0) {
                    to[static_cast<std::size_t>(p)] = next - p;
                }
            }
        }
        pairsAt_ = std::move(pairsAt);
    }
    std::int32_t ahead(std::int32_t from, std::int32_t pairs) const {
        return distances_[static_cast<std::size_t>(pairs)][static_cast<std::size_t>(from % kSequenceLength)];
    }
    std::int32_t pairsAt(std::int32_t position) const {
        return pairsAt_[static_cast<std::size_t>(position % kSequenceLength)];
    }

private:
    std::array<std::vector<std::int32_t>, kPairWindow + 1> distances_;
    std::vector<std::int32_t> pairsAt_;
};

// A glance's stretch of this pair count for these candidates, whose current
// positions lie sinceWipe past their initial ones: how far it is from each
// current position, how far after a wipe-out for those it comes strictly
// sooner for, and whether all are inside one that began the same number of
// battles ago (1 to 5, since the last wipe-out; the earliest such).
[[clang::no_sanitize("coverage")]] GlanceStretch stretchOf(const std::vector<std::int32_t>& candidates,
                                                           std::int32_t sinceWipe, std::int32_t pairs,
                                                           const Distances& distances) {
    GlanceStretch stretch;
    stretch.pairs = pairs;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        const std::int32_t initial = candidates[k];
        const std::int32_t current = initial + sinceWipe;
        const std::int32_t ahead = distances.ahead(current, pairs);
        const std::int32_t afterWipe = distances.ahead(initial, pairs);
        stretch.ahead = k == 0 ? DistanceRange{ahead, ahead}
                               : DistanceRange{std::min(stretch.ahead.min, ahead), std::max(stretch.ahead.max, ahead)};
        if (afterWipe < ahead) {
            stretch.afterWipe = stretch.wipeSooner == 0 ? DistanceRange{afterWipe, afterWipe}
                                                        : DistanceRange{std::min(stretch.afterWipe.min, afterWipe),
                                                                        std::max(stretch.afterWipe.max, afterWipe)};
            ++stretch.wipeSooner;
        }
    }
    std::int32_t underway = -1;
    for (const std::int32_t initial : candidates) {
        std::int32_t behind = 0;
        for (std::int32_t b = std::min(kPairWindow - 1, sinceWipe); b >= 1 && behind == 0; --b) {
            behind = distances.pairsAt(initial + sinceWipe - b) == pairs ? b : 0;
        }
        underway = underway < 0 || underway == behind ? behind : 0;
    }
    stretch.underway = std::max(underway, 0);
    return stretch;
}

// What an answer works in, acquired once.
struct Work {
    PredictionScratch prediction;
    AnswerScratch answer;
    SlipScratch slips;
    SlipFinding fast;
    SlipFinding literal;
    Answer made;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto work = std::make_unique<Work>();
    const Made made = recordFrom(data, size);
    const PredictionOptions options = optionsFrom(size > 0 ? data[0] : 0);
    const std::vector<EncounterPattern> parts = patternsOf(made.parts);
    const auto partCount = static_cast<std::int32_t>(parts.size());
    const std::int32_t sinceWipe = parts.back().size;

    // The record read from its text (the open group left out) holds the
    // parts as made.
    std::vector<PatternSlot> slots(made.answeredBytes + 1, 0);
    std::vector<PartStart> starts(made.answeredBytes + 2, 0);
    PatternError error;
    const auto parsed =
        parseRunRecord(std::string_view(made.text).substr(0, made.answeredBytes), slots.data(), starts.data(), error);
    FUZZ_CHECK(parsed.has_value());
    const RunRecord record = *parsed;
    FUZZ_CHECK(record.parts == partCount && record.battles == made.battles && record.sinceWipe() == sinceWipe);
    for (std::int32_t p = 0; p < partCount; ++p) {
        const EncounterPattern part = record.part(p);
        FUZZ_CHECK(part.size == parts[static_cast<std::size_t>(p)].size);
        for (std::int32_t j = 0; j < part.size; ++j) {
            FUZZ_CHECK(part.slots[j] == parts[static_cast<std::size_t>(p)].slots[j]);
        }
    }

    // The answer, as the front ends make it from the text.
    Answer& answer = work->made;
    const PredictionBuffers buffers{nullptr, nullptr, nullptr, &work->prediction};
    answerRecord(made.text, options, buffers, work->answer, answer);
    FUZZ_CHECK(answer.status == AnswerStatus::kReady);
    FUZZ_CHECK(answer.record.parts == partCount && answer.record.battles == made.battles &&
               answer.record.sinceWipe == sinceWipe);
    FUZZ_CHECK(answer.record.groupOpen == made.groupOpen && answer.record.openLetters == made.openLetters);
    FUZZ_CHECK(answer.record.answeredBytes == static_cast<std::int32_t>(made.answeredBytes));
    const std::size_t lastMark = made.text.rfind(kWipeOutMark, made.answeredBytes);
    const bool hasMark = partCount > 1;
    FUZZ_CHECK(answer.record.reportSinceWipe == hasMark);
    FUZZ_CHECK(answer.record.reportBegin == (hasMark ? static_cast<std::int32_t>(lastMark + 1) : 0));
    FUZZ_CHECK(answer.record.reportEnd == answer.record.answeredBytes);

    // The candidates: every position at which every part fits, slot j of
    // each drawn at initial + j.
    const std::vector<std::int32_t> candidates = literalCandidates(parts);
    const auto count = static_cast<std::int32_t>(candidates.size());
    FUZZ_CHECK(answer.count == count);
    FUZZ_CHECK(sameMembers(work->prediction.candidates, candidates));

    // The glance, what the candidates agree on, and the plan. Where the
    // literal glance is not worked out, the next battles are, and the rest
    // is taken from the answer's glance, so that the standing and the plan
    // are still held to it.
    Glance glance;
    static const Distances distances;
    const std::uint32_t hash = hashOf(data, size);
    if (count <= kFewCandidates || hash % kGlanceEvery == 0) {
        glance = summarizeRecordLiteral(parts, options);
        FUZZ_CHECK(answer.glance == glance);
        // The table the other inputs are judged by says the same.
        for (std::int32_t s = 0; s < glance.stretchCount; ++s) {
            FUZZ_CHECK(glance.stretches[static_cast<std::size_t>(s)] ==
                       stretchOf(candidates, sinceWipe, glance.pairFrom + s, distances));
        }
    } else {
        glance = answer.glance;
        // As many next battles as the statistics table has, at most
        // kGlanceBattles; the stretches from option a's minimum, else the
        // default one.
        const std::int32_t battles = options.forecastBattles > 0 ? std::min(options.forecastBattles, kGlanceBattles)
                                                                 : kGlanceBattles;
        const std::int32_t pairFrom =
            options.showPairForecast ? options.pairMinimum : PredictionOptions::kDefaultPairMinimum;
        FUZZ_CHECK(glance.count == count && !glance.sole && glance.battles == battles && glance.pairFrom == pairFrom &&
                   glance.stretchCount == kPairWindow + 1 - pairFrom);
        bool agree = true;
        for (std::int32_t t = 0; t < glance.battles; ++t) {
            const std::array<std::int32_t, kNormalFormations> next = brought(candidates, sinceWipe + t);
            const auto at = static_cast<std::size_t>(t);
            FUZZ_CHECK(glance.next[at] == next);
            const auto all = std::find(next.begin(), next.end(), count);
            const std::int32_t letter = all == next.end() ? -1 : static_cast<std::int32_t>(all - next.begin());
            FUZZ_CHECK(glance.letters[at] == letter);
            agree = agree && letter >= 0;
        }
        for (std::int32_t s = 0; s < glance.stretchCount; ++s) {
            const GlanceStretch& stretch = glance.stretches[static_cast<std::size_t>(s)];
            FUZZ_CHECK(stretch == stretchOf(candidates, sinceWipe, pairFrom + s, distances));
            agree = agree && stretch.ahead.min == stretch.ahead.max;
        }
        FUZZ_CHECK(glance.agree == agree);
    }
    std::int32_t firstSplit = 0;
    for (std::int32_t t = glance.battles - 1; t >= 0; --t) {
        firstSplit = glance.letters[static_cast<std::size_t>(t)] < 0 ? t + 1 : firstSplit;
    }
    FUZZ_CHECK(answer.standing.firstSplit == firstSplit);
    std::int32_t firstDiffering = -1;  // none; 0 is a pair count
    for (std::int32_t s = glance.stretchCount - 1; s >= 0; --s) {
        const GlanceStretch& stretch = glance.stretches[static_cast<std::size_t>(s)];
        firstDiffering = stretch.ahead.min != stretch.ahead.max ? stretch.pairs : firstDiffering;
    }
    FUZZ_CHECK(answer.standing.firstDifferingPairs == firstDiffering);
    FUZZ_CHECK(answer.planCount == (count > 0 ? kPairWindow + 1 - glance.pairFrom : 0));
    for (std::int32_t s = 0; s < answer.planCount; ++s) {
        const PlannedStretch& plan = answer.plan[static_cast<std::size_t>(s)];
        const GlanceStretch& stretch = glance.stretches[static_cast<std::size_t>(s)];
        FUZZ_CHECK(plan.pairs == stretch.pairs && plan.ahead == stretch.ahead &&
                   plan.begins == (stretch.ahead.max == 0) && plan.underway == stretch.underway &&
                   plan.wipeCandidates == stretch.wipeSooner && plan.afterWipe == stretch.afterWipe);
        if (count == 1) {
            const std::int32_t position = (candidates[0] + sinceWipe + stretch.ahead.min) % kSequenceLength;
            FUZZ_CHECK(plan.position == position && plan.bits == sixDrawBits(position));
            const bool wipe = stretch.wipeSooner > 0;
            const std::int32_t wipePosition = (candidates[0] + stretch.afterWipe.min) % kSequenceLength;
            FUZZ_CHECK(plan.wipePosition == (wipe ? wipePosition : -1));
            FUZZ_CHECK(plan.wipeBits == (wipe ? sixDrawBits(wipePosition) : -1));
        } else {
            FUZZ_CHECK(plan.position == -1 && plan.bits == -1 && plan.wipePosition == -1 && plan.wipeBits == -1);
        }
    }

    // The tap check of the last battle: what every candidate of the record
    // without it brought there; none right after a wipe-out.
    std::int32_t expected = -1;  // the formation they all brought, if any
    if (sinceWipe > 0) {
        std::vector<EncounterPattern> before = parts;
        --before.back().size;
        const std::vector<std::int32_t> earlier = literalCandidates(before);
        const std::array<std::int32_t, kNormalFormations> last = brought(earlier, sinceWipe - 1);
        const auto all = std::find(last.begin(), last.end(), static_cast<std::int32_t>(earlier.size()));
        expected = earlier.empty() || all == last.end() ? -1 : static_cast<std::int32_t>(all - last.begin());
    }
    FUZZ_CHECK(answer.check.applies == (expected >= 0));
    if (expected >= 0) {
        FUZZ_CHECK(answer.check.battle == made.battles && answer.check.part == partCount - 1 &&
                   answer.check.inPart == sinceWipe && answer.check.expected == expected);
        FUZZ_CHECK(answer.check.matches == (((parts.back().slots[sinceWipe - 1] >> expected) & 1) != 0));
    }

    // The slips, on the record as read, whether or not anything fits; and
    // as the answer shows them.
    findSlips(record, work->slips, work->fast);
    FUZZ_CHECK(answer.showSlips == (count == 0 && made.battles > 0));
    if (answer.showSlips) {
        FUZZ_CHECK(answer.slips != nullptr && sameOrShown("answer", *answer.slips, work->fast));
    }
    if (made.battles <= kFewBattles || (hash >> 16) % kSlipsEvery == 0) {
        findSlipsLiteral(parts, work->literal);
        FUZZ_CHECK(sameOrShown("findSlips", work->fast, work->literal));
    }
    return 0;
}
