#include "predict/answer.hpp"

#include <algorithm>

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
// entered. False with errorIndex set for a malformed record. The text is
// at most kMaxRecordLength bytes.
bool readRecord(std::string_view text, AnswerScratch& scratch, RunRecord& record, RecordShape& shape,
                std::int32_t& errorIndex) {
    PatternSlot* slots = scratch.slots.data();
    std::fill(slots, slots + text.size(), PatternSlot{0});
    PatternError error;
    if (auto parsed = parseRunRecord(text, slots, scratch.partStarts.data(), error)) {
        record = *parsed;
        shape.answeredBytes = static_cast<std::int32_t>(text.size());
    } else {
        // A wipe-out mark inside a group stops the parse there, so a parse
        // that reached the end stopped in a group of the last part.
        const std::size_t open = openGroupAt(text);
        if (static_cast<std::size_t>(error.index) != text.size() || open == std::string_view::npos) {
            errorIndex = error.index;
            return false;
        }
        // Everything before the end parsed, the open group's letters included.
        std::fill(slots, slots + text.size(), PatternSlot{0});
        record = *parseRunRecord(text.substr(0, open), slots, scratch.partStarts.data(), error);
        shape.groupOpen = true;
        shape.openLetters = groupLetters(text.substr(open + 1));
        shape.answeredBytes = static_cast<std::int32_t>(open);
    }
    shape.parts = record.parts;
    shape.battles = record.battles;
    shape.sinceWipe = record.sinceWipe();
    const std::string_view answered = text.substr(0, static_cast<std::size_t>(shape.answeredBytes));
    const std::size_t lastWipe = answered.rfind(kWipeOutMark);
    shape.reportSinceWipe = lastWipe != std::string_view::npos;
    shape.reportBegin = shape.reportSinceWipe ? static_cast<std::int32_t>(lastWipe + 1) : 0;
    shape.reportEnd = shape.answeredBytes;
    return true;
}

Standing standingOf(const Glance& glance) {
    Standing standing;
    for (std::int32_t t = 0; t < glance.battles && standing.firstSplit == 0; ++t) {
        if (glance.letters[static_cast<std::size_t>(t)] < 0) {
            standing.firstSplit = t + 1;
        }
    }
    for (std::int32_t s = 0; s < glance.stretchCount && standing.firstDifferingPairs < 0; ++s) {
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
        plan.underway = stretch.underway;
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

// Did every candidate of the record before its last battle (before: their
// set) bring the same formation there, and does the battle as entered
// admit it? Right after a wipe-out there is no last battle to check.
TapCheck checkLastBattle(const RunRecord& record, const PositionSet& before) {
    TapCheck check;
    const std::int32_t sinceWipe = record.sinceWipe();
    const std::int32_t count = sinceWipe > 0 ? before.count() : 0;
    if (count == 0) {
        return check;
    }
    // Drawn at the initial position plus its place in the last part.
    const std::int32_t offset = sinceWipe - 1;
    const PatternSlot last = record.slots[record.battles - 1];
    for (std::int32_t f = 0; f < kNormalFormations; ++f) {
        if (countShiftedMembers(before, kNormalFormationSets[static_cast<std::size_t>(f)], offset) == count) {
            check.applies = true;
            check.battle = record.battles;
            check.part = record.parts - 1;
            check.inPart = sinceWipe;
            check.expected = f;
            check.matches = ((last >> f) & 1) != 0;
        }
    }
    return check;
}

StatisticsTable statisticsTableOf(const PredictionOptions& options, std::int32_t count) {
    if (options.forecastBattles == 0) {
        return StatisticsTable::kSwitchedOff;
    }
    return count == 0 ? StatisticsTable::kNoCandidates : StatisticsTable::kShown;
}

}  // namespace

void answerRecord(std::string_view text, const PredictionOptions& options, const PredictionBuffers& buffers,
                  AnswerScratch& scratch, Answer& answer) {
    answer = Answer{};
    answer.options = options;
    if (text.size() > static_cast<std::size_t>(kMaxRecordLength)) {
        answer.status = AnswerStatus::kTooLong;
        return;
    }
    RunRecord record;
    if (!readRecord(text, scratch, record, answer.record, answer.errorIndex)) {
        answer.status = AnswerStatus::kInvalid;
        // The program's diagnostic, run on the part that holds the
        // offending byte (every byte before it is a pattern character or a
        // wipe-out mark), marks the same byte.
        const std::size_t lastWipe = text.substr(0, static_cast<std::size_t>(answer.errorIndex)).rfind(kWipeOutMark);
        answer.record.reportBegin = lastWipe != std::string_view::npos ? static_cast<std::int32_t>(lastWipe + 1) : 0;
        answer.record.reportEnd = static_cast<std::int32_t>(text.size());
        return;
    }

    PredictionScratch& work = *buffers.scratch;
    if (record.sinceWipe() > 0) {
        RunRecord withoutLast = record;
        --withoutLast.battles;
        findRecordCandidates(withoutLast, scratch.merged.data(), scratch.before);
    }
    findRecordCandidates(record, scratch.merged.data(), work.candidates);
    answer.count = work.candidates.count();
    answer.listedCount = listedCount(options, answer.count);
    answer.cutShort = listingCutShort(options, answer.count);
    answer.statisticsRows = statisticsRows(options, answer.count);
    answer.statisticsTable = statisticsTableOf(options, answer.count);

    answer.glance = summarizeCandidates(work.candidates, answer.record.sinceWipe, options, work.glance);
    answer.standing = standingOf(answer.glance);
    planStretches(answer.glance, answer);
    answer.check = checkLastBattle(record, scratch.before);

    answer.showSlips = answer.count == 0 && record.battles > 0;
    if (answer.showSlips) {
        findSlips(record, work.slipWork, work.slip);
        answer.slips = &work.slip;
    }
}

}  // namespace skirmcast
