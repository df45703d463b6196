// Each literal form spells out its own loop from the draws alone
// (drawValue, normalFormation, fixedFormation) and shares no helper with
// the fast stage it checks, not even a small one: a fault in a shared helper
// would hide in both. So positions are reduced here by a plain % 65536, not
// by the program's reducedPosition.
#include "predict/literal.hpp"

#include <algorithm>
#include <map>
#include <vector>

#include "model/battle_random.hpp"
#include "predict/candidate_search.hpp"

namespace skirmcast {

// Fits when, for each slot j, the formation drawn at initial + j is among those the slot's bits
// allow (bit f for formation f); an empty pattern fits everywhere.
bool matchesAt(const EncounterPattern& pattern, std::int32_t initial) {
    for (std::int32_t j = 0; j < pattern.size; ++j) {
        const std::int32_t formation = normalFormation(drawValue(initial + j));
        if (((pattern.slots[j] >> formation) & 1) == 0) {
            return false;
        }
    }
    return true;
}

// Every part is checked from the same initial position, so each part's battles start again at
// initial; the first draw any part's slots reject ends the check.
bool recordMatchesAt(std::span<const EncounterPattern> parts, std::int32_t initial) {
    for (const EncounterPattern& part : parts) {
        for (std::int32_t j = 0; j < part.size; ++j) {
            const std::int32_t formation = normalFormation(drawValue(initial + j));
            if (((part.slots[j] >> formation) & 1) == 0) {
                return false;
            }
        }
    }
    return true;
}

// Adds one candidate to the rows on top of whatever they hold, row t from the draw at current + t;
// each draw counts once among the four normal formations and once among the two fixed ones.
void tallyLiteral(FormationTally& tally, std::int32_t current) {
    for (std::int32_t t = 0; t < tally.rows; ++t) {
        const std::int32_t value = drawValue(current + t);
        ++tally.normal[t * 4 + normalFormation(value)];
        ++tally.fixed[t * 2 + fixedFormation(value)];
    }
}

namespace {

// How many of the six draws from this position bring fixed formation B.
std::int32_t sixDrawPairs(std::int32_t position) {
    std::int32_t pairs = 0;
    for (std::int32_t q = 0; q < kPairWindow; ++q) {
        pairs += fixedFormation(drawValue(position + q)) == 1 ? 1 : 0;
    }
    return pairs;
}

}  // namespace

// Scans one lap forward from `from` for the first six-draw stretch with `count` fixed B draws; k
// is the distance in battles, so a stretch beginning at `from` itself gives 0.
std::int32_t pairDistanceLiteral(std::int32_t from, std::int32_t count) {
    for (std::int32_t k = 0; k < kSequenceLength; ++k) {
        if (sixDrawPairs(from + k) == count) {
            return k;
        }
    }
    // No position on the ring has that count: 0, the value the fast sweep also gives.
    return 0;
}

Glance summarizeCandidatesLiteral(const EncounterPattern& pattern, const PredictionOptions& options) {
    return summarizeRecordLiteral({&pattern, 1}, options);
}

Glance summarizeRecordLiteral(std::span<const EncounterPattern> parts, const PredictionOptions& options) {
    // The battles since the last wipe-out.
    const std::int32_t sinceWipe = parts.back().size;
    // Every ring position is tried as the initial one; a fitting position's current one lies
    // sinceWipe further on and is left unreduced here.
    std::vector<Candidate> candidates;
    for (std::int32_t i = 0; i < kSequenceLength; ++i) {
        if (recordMatchesAt(parts, i)) {
            candidates.push_back({i, i + sinceWipe});
        }
    }

    Glance glance;
    glance.count = static_cast<std::int32_t>(candidates.size());
    // The stretches from option a's minimum, or from the default one when
    // the report shows none.
    glance.pairFrom = options.showPairForecast ? options.pairMinimum : PredictionOptions::kDefaultPairMinimum;
    // Nothing fits: count 0, pairFrom set, every other field at its default.
    if (candidates.empty()) {
        return glance;
    }
    if (candidates.size() == 1) {
        glance.sole = true;
        glance.soleInitial = candidates[0].initial;
        // Only the current position needs reducing; the initial one comes from the loop and is
        // already below kSequenceLength.
        glance.soleCurrent = candidates[0].current % kSequenceLength;
    }
    glance.agree = true;

    // As many battles as the statistics table has, but never more than
    // kGlanceBattles, and kGlanceBattles without a table.
    glance.battles = options.forecastBattles > 0 ? std::min(options.forecastBattles, kGlanceBattles) : kGlanceBattles;
    for (std::int32_t t = 0; t < glance.battles; ++t) {
        const auto at = static_cast<std::size_t>(t);
        // The first candidate's formation stands as the shared letter until any candidate brings
        // another one, which sets it to -1 and clears agree.
        glance.letters[at] = normalFormation(drawValue(candidates[0].current + t));
        for (const Candidate& candidate : candidates) {
            const std::int32_t formation = normalFormation(drawValue(candidate.current + t));
            ++glance.next[at][static_cast<std::size_t>(formation)];
            if (formation != glance.letters[at]) {
                glance.letters[at] = -1;
                glance.agree = false;
            }
        }
    }

    // The same search as pairDistanceLiteral, each position's pairs counted
    // once beforehand: with every position a candidate, counting them afresh
    // at every step would take most of a minute under the sanitizers.
    std::vector<std::int32_t> pairsAt(kSequenceLength);
    for (std::int32_t p = 0; p < kSequenceLength; ++p) {
        pairsAt[static_cast<std::size_t>(p)] = sixDrawPairs(p);
    }
    auto distance = [&](std::int32_t from, std::int32_t count) {
        for (std::int32_t k = 0; k < kSequenceLength; ++k) {
            // Wraps from + k by hand, so starting points past the ring's end read the right
            // counts.
            if (pairsAt[static_cast<std::size_t>((from + k) % kSequenceLength)] == count) {
                return k;
            }
        }
        return 0;
    };
    // One stretch entry per pair count from pairFrom to kPairWindow: pairFrom 4 gives the counts
    // 4, 5 and 6.
    glance.stretchCount = kPairWindow + 1 - glance.pairFrom;
    for (std::int32_t s = 0; s < glance.stretchCount; ++s) {
        GlanceStretch& stretch = glance.stretches[static_cast<std::size_t>(s)];
        stretch.pairs = glance.pairFrom + s;
        for (std::size_t k = 0; k < candidates.size(); ++k) {
            const std::int32_t ahead = distance(candidates[k].current, stretch.pairs);
            // Measured from the initial position, the one each of the record's parts begins at.
            const std::int32_t afterWipe = distance(candidates[k].initial, stretch.pairs);
            if (k == 0) {
                stretch.ahead = {ahead, ahead};
            }
            stretch.ahead = {std::min(stretch.ahead.min, ahead), std::max(stretch.ahead.max, ahead)};
            // Only a strictly nearer stretch counts as the wipe-out alternative; afterWipe keeps
            // its range over just those candidates and stays {0, 0} when none has one.
            if (afterWipe < ahead) {
                if (stretch.wipeSooner == 0) {
                    stretch.afterWipe = {afterWipe, afterWipe};
                }
                stretch.afterWipe = {std::min(stretch.afterWipe.min, afterWipe), std::max(stretch.afterWipe.max, afterWipe)};
                ++stretch.wipeSooner;
            }
        }
        // Inside a stretch: each candidate's earliest stretch with this
        // count that began 1 to 5 battles ago, after the last wipe-out.
        // Only when every candidate is the same number of battles in.
        for (std::size_t k = 0; k < candidates.size(); ++k) {
            std::int32_t behind = 0;
            // Counting b down from the furthest look-back (at most 5, and never further back than
            // sinceWipe) and stopping at the first hit gives the earliest such stretch: with
            // sinceWipe 3 and stretches with the count beginning 3 and 1 battles back, behind is
            // 3.
            for (std::int32_t b = std::min(kPairWindow - 1, sinceWipe); b >= 1 && behind == 0; --b) {
                // current - b is never below the initial position, because b never exceeds
                // sinceWipe, so the remainder is a ring index.
                if (pairsAt[static_cast<std::size_t>((candidates[k].current - b) % kSequenceLength)] == stretch.pairs) {
                    behind = b;
                }
            }
            if (k == 0) {
                stretch.underway = behind;
            } else if (behind != stretch.underway) {
                stretch.underway = 0;
                break;
            }
        }
        // Candidates at different distances to any stretch mean no agreement, even when every
        // letter matched.
        if (stretch.ahead.min != stretch.ahead.max) {
            glance.agree = false;
        }
    }
    return glance;
}

void findSlipsLiteral(const EncounterPattern& pattern, SlipFinding& finding) {
    findSlipsLiteral({&pattern, 1}, finding);
}

void findSlipsLiteral(std::span<const EncounterPattern> parts, SlipFinding& finding) {
    // Starts from an empty finding, so nothing from an earlier call remains.
    finding = SlipFinding{};
    struct Differing {
        std::int32_t mismatches = 0;  // up to 3
        std::array<std::int32_t, 2> battles{};
        std::array<std::int32_t, 2> parts{};
        std::array<std::int32_t, 2> inPart{};
        std::array<std::int32_t, 2> brought{};
    };
    auto differing = [&](std::int32_t initial) {
        Differing d;
        std::int32_t battle = 0;  // among all battles, 1-based once counted
        // Counting stops at the third mismatch, so 3 stands for three or more; as in
        // recordMatchesAt, each part is read from initial again, while battle numbers run on
        // across parts.
        for (std::size_t p = 0; p < parts.size() && d.mismatches < 3; ++p) {
            const EncounterPattern& part = parts[p];
            for (std::int32_t j = 0; j < part.size && d.mismatches < 3; ++j) {
                ++battle;
                const std::int32_t formation = normalFormation(drawValue(initial + j));
                if (((part.slots[j] >> formation) & 1) == 0) {
                    // Only the first two mismatches are recorded; a third only raises the count.
                    if (d.mismatches < 2) {
                        const auto at = static_cast<std::size_t>(d.mismatches);
                        d.battles[at] = battle;
                        d.parts[at] = static_cast<std::int32_t>(p);
                        d.inPart[at] = j + 1;
                        d.brought[at] = formation;
                    }
                    ++d.mismatches;
                }
            }
        }
        return d;
    };

    std::array<std::int32_t, 4> byMismatches{};
    for (std::int32_t i = 0; i < kSequenceLength; ++i) {
        // First pass: how many positions miss by 0, 1, 2, and 3 or more battles.
        ++byMismatches[static_cast<std::size_t>(differing(i).mismatches)];
    }
    finding.fitting = byMismatches[0];
    // The closest miss wins: 1 if any position misses a single battle, else 2; positions missing
    // three or more are never offered. With neither, only fitting is set.
    finding.mismatches = byMismatches[1] > 0 ? 1 : byMismatches[2] > 0 ? 2 : 0;
    if (finding.mismatches == 0) {
        return;
    }
    finding.positions = byMismatches[static_cast<std::size_t>(finding.mismatches)];

    std::map<std::array<std::int32_t, 4>, SlipGroup> groups;
    for (std::int32_t i = 0; i < kSequenceLength; ++i) {
        const Differing d = differing(i);
        if (d.mismatches != finding.mismatches) {
            continue;
        }
        // Positions that miss the same battles with the same formations share a group; its first
        // member, the lowest position, supplies the shown details. With one mismatch, the second
        // battle and formation stay 0 in the key.
        SlipGroup& group = groups[{d.battles[0], d.battles[1], d.brought[0], d.brought[1]}];
        if (group.count++ == 0) {
            group.battles = d.battles;
            group.parts = d.parts;
            group.inPart = d.inPart;
            group.brought = d.brought;
            group.initial = i;
            group.current = i + parts.back().size;
        }
        if (finding.mismatches == 1) {
            // With single mismatches: the zero-based index of each battle that some position
            // misses.
            finding.battles.insert(d.battles[0] - 1);
        }
    }

    std::vector<SlipGroup> ranked;
    for (const auto& entry : groups) {
        ranked.push_back(entry.second);
    }
    // The index of the last recorded mismatch: 0 with one mismatch, 1 with two.
    const auto later = static_cast<std::size_t>(finding.mismatches - 1);
    // Larger groups first, then the later last mismatch, then the later first one, then the
    // brought formations in ascending order; these fields make up each distinct map key, so no two
    // groups tie fully.
    std::sort(ranked.begin(), ranked.end(), [&](const SlipGroup& a, const SlipGroup& b) {
        if (a.count != b.count) {
            return a.count > b.count;
        }
        if (a.battles[later] != b.battles[later]) {
            return a.battles[later] > b.battles[later];
        }
        if (a.battles[0] != b.battles[0]) {
            return a.battles[0] > b.battles[0];
        }
        return a.brought < b.brought;
    });
    // groupTotal keeps the number of groups found, while only the first kMaxSlipGroups of the
    // ranking are copied out.
    finding.groupTotal = static_cast<std::int32_t>(ranked.size());
    finding.groupCount = std::min(finding.groupTotal, kMaxSlipGroups);
    std::copy_n(ranked.begin(), finding.groupCount, finding.groups.begin());
}

}  // namespace skirmcast
