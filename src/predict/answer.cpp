#include "predict/answer.hpp"

namespace skirmcast {

namespace {

// Where a group was opened and never closed, or npos. Only meaningful once
// the parse has said the text ends inside a group.
std::size_t openGroupAt(std::string_view text) {
    const std::size_t open = text.rfind('[');
    const std::size_t close = text.rfind(']');
    return open != std::string_view::npos && (close == std::string_view::npos || close < open)
               ? open
               : std::string_view::npos;
}

std::int32_t groupLetters(std::string_view letters) {
    std::int32_t bits = 0;
    for (char c : letters) {
        const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper >= 'A' && upper <= 'D') {
            bits |= 1 << (upper - 'A');
        }
    }
    return bits;
}

// Parses the record, taking a group still open at the very end as being
// entered. False with answer.errorIndex set for a malformed record.
bool readRecord(std::string_view text, PatternSlot* slots, EncounterPattern& pattern, RecordShape& shape,
                std::int32_t& errorIndex) {
    std::fill(slots, slots + text.size(), PatternSlot{0});
    PatternError error;
    if (auto parsed = parsePattern(text, slots, error)) {
        pattern = *parsed;
        shape.answeredBytes = static_cast<std::int32_t>(text.size());
        return true;
    }
    const std::size_t open = openGroupAt(text);
    if (static_cast<std::size_t>(error.index) != text.size() || open == std::string_view::npos) {
        errorIndex = error.index;
        return false;
    }
    // Everything before the end parsed, the open group's letters included.
    std::fill(slots, slots + text.size(), PatternSlot{0});
    pattern = *parsePattern(text.substr(0, open), slots, error);
    shape.groupOpen = true;
    shape.openLetters = groupLetters(text.substr(open + 1));
    shape.answeredBytes = static_cast<std::int32_t>(open);
    return true;
}

Standing standingOf(const Glance& glance) {
    Standing standing;
    for (std::int32_t t = 0; t < glance.battles && standing.firstSplit == 0; ++t) {
        if (glance.letters[static_cast<std::size_t>(t)] < 0) {
            standing.firstSplit = t + 1;
        }
    }
    for (std::int32_t s = 0; s < glance.stretchCount && standing.firstDifferingPairs == 0; ++s) {
        const GlanceStretch& stretch = glance.stretches[static_cast<std::size_t>(s)];
        if (stretch.ahead.min != stretch.ahead.max) {
            standing.firstDifferingPairs = stretch.pairs;
        }
    }
    return standing;
}

void planStretches(const Glance& glance, Answer& answer) {
    answer.planCount = glance.stretchCount;
    for (std::int32_t s = 0; s < glance.stretchCount; ++s) {
        const GlanceStretch& stretch = glance.stretches[static_cast<std::size_t>(s)];
        PlannedStretch& plan = answer.plan[static_cast<std::size_t>(s)];
        plan.pairs = stretch.pairs;
        plan.ahead = stretch.ahead;
        plan.begins = stretch.ahead.max == 0;
        plan.wipeCandidates = stretch.wipeSooner;
        plan.afterWipe = stretch.afterWipe;
        if (glance.sole) {
            plan.position = reducedPosition(glance.soleCurrent + stretch.ahead.min);
            plan.bits = pairWindowBits(plan.position);
            if (stretch.wipeSooner > 0) {
                plan.wipePosition = reducedPosition(glance.soleInitial + stretch.afterWipe.min);
                plan.wipeBits = pairWindowBits(plan.wipePosition);
            }
        }
    }
}

// Did every candidate of the record before its last battle bring the same
// formation there, and does the battle as entered admit it?
TapCheck checkLastBattle(const EncounterPattern& pattern, PositionSet& before) {
    TapCheck check;
    if (pattern.size == 0) {
        return check;
    }
    const std::int32_t last = pattern.size - 1;
    findCandidates({pattern.slots, last}, before);
    const std::int32_t count = before.count();
    if (count == 0) {
        return check;
    }
    for (std::int32_t f = 0; f < kNormalFormations; ++f) {
        if (countShiftedMembers(before, kNormalFormationSets[static_cast<std::size_t>(f)], last) == count) {
            check.applies = true;
            check.battle = pattern.size;
            check.expected = f;
            check.matches = ((pattern.slots[last] >> f) & 1) != 0;
        }
    }
    return check;
}

}  // namespace

void answerRecord(std::string_view record, const PredictionOptions& options, const PredictionBuffers& buffers,
                  AnswerScratch& scratch, Answer& answer) {
    answer = Answer{};
    answer.options = options;
    EncounterPattern pattern;
    if (!readRecord(record, scratch.slots.data(), pattern, answer.record, answer.errorIndex)) {
        answer.status = AnswerStatus::kInvalid;
        return;
    }
    answer.record.battles = pattern.size;
    answer.record.sinceWipe = pattern.size;

    PredictionScratch& work = *buffers.scratch;
    findCandidates(pattern, work.candidates);
    answer.count = work.candidates.count();
    answer.listedCount = listedCount(options, answer.count);
    answer.cutShort = listingCutShort(options, answer.count);
    answer.statisticsRows = statisticsRows(options, answer.count);

    answer.glance = summarizeCandidates(work.candidates, answer.record.sinceWipe, options, work.glance);
    answer.standing = standingOf(answer.glance);
    planStretches(answer.glance, answer);
    answer.check = checkLastBattle(pattern, scratch.before);

    answer.showSlips = answer.count == 0 && pattern.size > 0;
    if (answer.showSlips) {
        findSlips(pattern, work.slipWork, work.slip);
        answer.slips = &work.slip;
    }
}

}  // namespace skirmcast
