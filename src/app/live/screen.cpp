/*
 * Lays out the companion's screens as frames of rows: the main screen from the answer for the
 * record, the session and the state of the record file, and the report screen from a ReportView.
 * The main screen is built as blocks, each with a priority, a count of lines to keep and whether
 * an empty line comes before it. fit then removes lines and whole blocks, highest priority number
 * first, until they fit above the last row, where finish places the help line. fixesOf gives the
 * fixes on offer in the order slipBlock numbers them.
 */
#include "app/live/screen.hpp"

#include <algorithm>
#include <string>

#include "app/live/record_edit.hpp"
#include "model/run_record.hpp"
#include "text/messages.hpp"

namespace skirmcast::live {

namespace {

// Indexes 0 to 3 give the formation letters; as a char array it also ends in a null, which
// enteredText skips.
constexpr char kLetters[] = "ABCD";

// A part of the screen. When the terminal is short, parts go by priority
// (the highest number first): first their lines past `keep`, then whole.
struct Block {
    std::vector<Line> lines;
    // Priority 0 blocks are never removed whole by fit; higher numbers go sooner.
    std::int32_t priority = 0;
    // Lines fit leaves before it gives up on the block and removes it whole; 0 lets every line go.
    std::size_t keep = 1;
    bool gapBefore = false;  // an empty line before it, where there is room
};

// What the layout is working with.
struct Layout {
    TextForm form;
    std::int32_t columns;  // usable: one less than the terminal is wide
    bool compact;
    // A fresh builder in the layout's text form for each call.
    LineBuilder line() const { return LineBuilder(form); }
};

void addWrapped(std::vector<Line>& lines, const Line& line, std::int32_t columns, std::int32_t indent = 0) {
    for (Line& row : wrapped(line, columns, indent)) {
        lines.push_back(std::move(row));
    }
}

// --- The count and where the sequence stands ------------------------------

const text::Message* standingOf(const Answer& answer) {
    // A null result means no phrase follows the count.
    if (answer.record.battles == 0) {
        return nullptr;  // a fresh record: the hint says what to do instead
    }
    if (answer.count == 0) {
        return &text::kLiveNoneFits;
    }
    if (answer.count == 1) {
        // One candidate: no phrase after the count.
        return nullptr;
    }
    if (answer.standing.firstSplit == 0) {
        // With the split not ahead, a negative firstDifferingPairs means all candidates agree;
        // otherwise their stretches differ.
        return answer.standing.firstDifferingPairs < 0 ? &text::kLiveAllAgree : &text::kLiveStretchesDiffer;
    }
    return &text::kLiveNextSplits;
}

void countBlocks(const Layout& layout, const Answer& answer, std::vector<Block>& blocks) {
    LineBuilder count = layout.line();
    count.put(text::kLiveCountPrefix).decimal(answer.count).put(text::kLiveCountSuffix);
    const text::Message* standing = standingOf(answer);
    if (standing != nullptr) {
        LineBuilder said = layout.line();
        said.put(*standing);
        // The standing joins the count after two spaces when both fit; otherwise it wraps on its
        // own lines at priority 3, so a short terminal loses it long before the count, which is
        // priority 0 and stays.
        if (count.width() + 2 + said.width() <= layout.columns) {
            count.spaces(2).append(said.line());
            blocks.push_back({{count.take()}, 0});
        } else {
            blocks.push_back({{clipped(count.line(), layout.columns)}, 0});
            Block block{{}, 3};
            addWrapped(block.lines, said.line(), layout.columns);
            blocks.push_back(std::move(block));
        }
    } else {
        blocks.push_back({{clipped(count.line(), layout.columns)}, 0});
    }
    // A sole candidate's current and initial positions share a line where they fit, and take one
    // line each where they do not.
    if (answer.glance.sole) {
        LineBuilder current = layout.line();
        current.put(text::kLiveCurrent).position(answer.glance.soleCurrent);
        LineBuilder initial = layout.line();
        initial.put(text::kLiveInitial).position(answer.glance.soleInitial);
        Block block{{}, 1};
        if (current.width() + 2 + initial.width() <= layout.columns) {
            current.spaces(2).append(initial.line());
            block.lines.push_back(current.take());
        } else {
            block.lines.push_back(clipped(current.line(), layout.columns));
            block.lines.push_back(clipped(initial.line(), layout.columns));
        }
        blocks.push_back(std::move(block));
    }
}

void hintBlock(const Layout& layout, std::vector<Block>& blocks) {
    // Priority 4 is the highest any block here has, so the hints are the first thing a short
    // terminal loses.
    Block block{{}, 4, 1, true};
    addWrapped(block.lines, layout.line().put(text::kLiveFirstHint).line(), layout.columns);
    addWrapped(block.lines, layout.line().put(text::kLiveGroupHint).line(), layout.columns);
    addWrapped(block.lines, layout.line().put(text::kLiveWipeOutHint).line(), layout.columns);
    blocks.push_back(std::move(block));
}

// Whether the battle just entered was the one every candidate foretold: on
// its own row, since the marks ○ and × take one column or two depending on
// the terminal.
void checkBlock(const Layout& layout, const Answer& answer, const Session& session, std::vector<Block>& blocks) {
    const TapCheck& check = answer.check;
    // Only right after a battle is entered, and only with an expected formation in 0 to 3, the
    // range kLetters can index.
    if (!session.battleEntered() || !check.applies || check.expected < 0 || check.expected >= kNormalFormations) {
        return;
    }
    const std::string_view letter(&kLetters[check.expected], 1);
    LineBuilder line = layout.line();
    if (check.matches) {
        line.put(text::kLiveCheckMatch).ascii(letter);
    } else {
        // A formation other than the foretold one is marked so that it stands out.
        line.marked(true).put(text::kLiveCheckDiffersPrefix).ascii(letter).put(text::kLiveCheckDiffersSuffix);
    }
    blocks.push_back({{clipped(line.line(), layout.columns)}, 1});
}

// --- The next battles ---------------------------------------------------------

void nextBlocks(const Layout& layout, const Answer& answer, std::vector<Block>& blocks) {
    const Glance& glance = answer.glance;
    LineBuilder row = layout.line();
    row.put(text::kLiveNextLabel);
    // One letter and a space each; as many as fit, all of them at 80 columns.
    const std::int32_t room = std::max(1, (layout.columns - row.width()) / 2);
    const std::int32_t shown = std::min(glance.battles, room);
    for (std::int32_t t = 0; t < shown; ++t) {
        const std::int32_t letter = glance.letters[static_cast<std::size_t>(t)];
        // A negative letter is a battle the candidates disagree on: it shows "?" and gets its
        // split in the lines below.
        row.ascii(" ").ascii(std::string_view(letter >= 0 ? &kLetters[letter] : "?", 1));
    }
    blocks.push_back({{clipped(row.line(), layout.columns)}, 0, 1, true});

    // How the candidates split where they do: «3戦先: B 15件、C 4件», the
    // likeliest first, as many to a line as fit.
    Block splits{{}, 3, 1, false};
    LineBuilder packed = layout.line();
    const std::int32_t indent = layout.compact ? 0 : 2;
    packed.spaces(indent);
    for (std::int32_t t = 0; t < shown; ++t) {
        const auto at = static_cast<std::size_t>(t);
        if (glance.letters[at] >= 0) {
            continue;
        }
        LineBuilder piece = layout.line();
        piece.decimal(t + 1).put(text::kLiveBattlesAhead);
        // Formations by count, the most first; stable_sort keeps A-to-D order among ties, so
        // counts {4, 15, 0, 4} list B, then A, then D, and the zero count of C is left out.
        std::array<std::int32_t, kNormalFormations> order{0, 1, 2, 3};
        std::stable_sort(order.begin(), order.end(),
                         [&](std::int32_t a, std::int32_t b) { return glance.next[at][static_cast<std::size_t>(a)] >
                                                                      glance.next[at][static_cast<std::size_t>(b)]; });
        bool first = true;
        for (const std::int32_t f : order) {
            const std::int32_t n = glance.next[at][static_cast<std::size_t>(f)];
            if (n == 0) {
                continue;
            }
            if (!first) {
                piece.put(text::kLiveListSeparator);
            }
            first = false;
            piece.ascii(std::string_view(&kLetters[f], 1)).ascii(" ").decimal(n).put(text::kLiveCountSuffix);
        }
        // A piece that would pass the edge starts a new line, but never on a line with nothing on
        // it yet, so an overlong piece is clipped on a line of its own rather than leaving an
        // empty one.
        if (packed.width() > indent && packed.width() + 2 + piece.width() > layout.columns) {
            splits.lines.push_back(clipped(packed.line(), layout.columns));
            packed = layout.line();
            packed.spaces(indent);
        }
        if (packed.width() > indent) {
            packed.spaces(2);
        }
        packed.append(piece.line());
    }
    if (packed.width() > indent) {
        splits.lines.push_back(clipped(packed.line(), layout.columns));
    }
    if (!splits.lines.empty()) {
        blocks.push_back(std::move(splits));
    }
}

// --- The stretches of two-enemy formations --------------------------------

void distanceText(LineBuilder& out, const DistanceRange& range) {
    // Four wordings: from the next battle, after n, from the next up to n, or after a up to b.
    if (range.min == range.max) {
        if (range.min == 0) {
            out.put(text::kLiveFromNext);
        } else {
            out.put(text::kLiveAfter).decimal(range.min).put(text::kLiveBattles);
        }
    } else if (range.min == 0) {
        out.put(text::kLiveNextTo).decimal(range.max).put(text::kLiveBattles);
    } else {
        out.put(text::kLiveAfter).decimal(range.min).put(text::kLiveRangeTo).decimal(range.max).put(text::kLiveBattles);
    }
}

// With one candidate left: the stretch's six fixed formations and where it
// begins, «BBBABB（0C1Ah）».
void stretchItself(LineBuilder& out, std::int32_t bits, std::int32_t position) {
    // A negative bits or position writes nothing, and the row then has no stretch column.
    if (bits < 0 || position < 0) {
        return;
    }
    // Bit q is the q-th battle of the stretch, low bit first: bits 55, binary 110111, give
    // "BBBABB".
    for (std::int32_t q = 0; q < kPairWindow; ++q) {
        out.ascii((bits >> q & 1) != 0 ? "B" : "A");
    }
    out.put(text::kLiveOpenParen).position(position).put(text::kLiveCloseParen);
}

// One line a pair count, in columns: the distance, the stretch itself, and
// the wipe-out alternative where it is sooner (below, when the line has no
// room for it); below it, while the player is inside such a stretch, how
// far in.
void stretchBlock(const Layout& layout, const Answer& answer, std::vector<Block>& blocks) {
    struct Row {
        Line head, itself, wipe, underway;
    };
    std::vector<Row> rows;
    std::int32_t itselfAt = 0;
    for (std::int32_t s = 0; s < answer.planCount; ++s) {
        const PlannedStretch& stretch = answer.plan[static_cast<std::size_t>(s)];
        LineBuilder head = layout.line();
        // padTo(10) sets every distance at column 10, the same indent the wipe-out and underway
        // lines use below.
        head.put(text::kLivePairs).decimal(stretch.pairs).put(text::kLiveTimes).padTo(10);
        // A stretch that begins with the next battle is marked, so that it
        // cannot be missed.
        head.marked(stretch.begins);
        distanceText(head, stretch.ahead);
        head.marked(false);
        LineBuilder itself = layout.line();
        stretchItself(itself, stretch.bits, stretch.position);
        LineBuilder wipe = layout.line();
        if (stretch.wipeCandidates > 0) {
            wipe.put(text::kLiveIfWiped);
            distanceText(wipe, stretch.afterWipe);
            // The number of cases shows only when fewer than all candidates have the wipe-out
            // route.
            if (stretch.wipeCandidates < answer.count) {
                wipe.put(text::kLiveOpenParen).decimal(stretch.wipeCandidates).put(text::kLiveCasesClose);
            }
            if (stretch.wipeBits >= 0) {
                wipe.spaces(1);
                stretchItself(wipe, stretch.wipeBits, stretch.wipePosition);
            }
        }
        LineBuilder underway = layout.line();
        if (stretch.underway > 0) {
            underway.spaces(10).marked(true).put(text::kLiveUnderwayPrefix).decimal(stretch.underway);
            underway.put(text::kLiveUnderwaySuffix);
        }
        // itselfAt becomes the widest head plus one, so every stretch starts in the same column.
        itselfAt = std::max(itselfAt, head.width() + 1);
        rows.push_back({head.take(), itself.take(), wipe.take(), underway.take()});
    }
    // The wipe-out column is at least 26, and two past the widest head-and-stretch, so the
    // alternatives line up.
    std::int32_t wipeAt = 26;
    for (const Row& row : rows) {
        wipeAt = std::max(wipeAt, (row.itself.empty() ? widthOf(row.head) : itselfAt + widthOf(row.itself)) + 2);
    }
    Block block{{}, 2, 1, true};
    for (Row& row : rows) {
        LineBuilder line = layout.line();
        line.append(row.head);
        if (!row.itself.empty()) {
            line.padTo(itselfAt).append(row.itself);
        }
        if (!row.wipe.empty()) {
            // When the wipe-out text would pass the edge, the row ends here and the wipe-out goes
            // on the next line, 10 columns in under the distances.
            if (wipeAt + widthOf(row.wipe) <= layout.columns) {
                line.padTo(wipeAt).append(row.wipe);
            } else {
                block.lines.push_back(clipped(line.line(), layout.columns));
                line = layout.line();
                line.spaces(10).append(row.wipe);
            }
        }
        block.lines.push_back(clipped(line.line(), layout.columns));
        if (!row.underway.empty()) {
            block.lines.push_back(clipped(row.underway, layout.columns));
        }
    }
    if (!block.lines.empty()) {
        blocks.push_back(std::move(block));
    }
}

// --- The likeliest slips -------------------------------------------------------

// A battle as the player wrote it, the way the page shows it: a letter, ".",
// or a group's letters in A-to-D order.
void enteredText(LineBuilder& out, std::string_view battle) {
    if (battle == ".") {
        out.ascii(".");
        return;
    }
    std::string letters;
    // Scanning kLetters instead of the battle's text puts letters in A-to-D order and drops
    // repeats and brackets: "[CB]" shows as "[BC]" and "[B]" as "B".
    for (const char c : kLetters) {
        if (c != '\0' && battle.find(c) != std::string_view::npos) {
            letters.push_back(c);
        }
    }
    if (letters.size() == 1) {
        out.ascii(letters);
    } else {
        out.ascii("[").ascii(letters).ascii("]");
    }
}

// A battle as the player counts it, "戦目" left to follow: «7» before the
// first wipe-out, «1回目の全滅後3» after one.
void battleNumber(LineBuilder& out, std::int32_t part, std::int32_t inPart) {
    if (part > 0) {
        out.decimal(part).put(text::kLiveAfterWipeOut);
    }
    out.decimal(inPart);
}

// The battles of a slip together, the last "戦目" left to follow: «3・5»
// in one part, «7戦目・1回目の全滅後2» across a wipe-out.
void battleNumbers(LineBuilder& out, const SlipGroup& group, std::int32_t mismatches) {
    for (std::int32_t b = 0; b < mismatches; ++b) {
        const auto at = static_cast<std::size_t>(b);
        // A battle in the same part as the one before it shows only its number within the part.
        const bool newPart = b == 0 || group.parts[at] != group.parts[at - 1];
        if (b > 0) {
            // A new part first closes the numbers of the part before with the ordinal, then the
            // separator.
            if (newPart) {
                out.put(text::kLiveBattleOrdinal);
            }
            out.put(text::kLiveFixAnd);
        }
        if (newPart) {
            battleNumber(out, group.parts[at], group.inPart[at]);
        } else {
            out.decimal(group.inPart[at]);
        }
    }
}

void slipLine(LineBuilder& out, const SlipGroup& group, std::int32_t mismatches, std::string_view record) {
    for (std::int32_t b = 0; b < mismatches; ++b) {
        const auto at = static_cast<std::size_t>(b);
        if (b > 0) {
            out.put(text::kLiveListSeparator);
        }
        battleNumber(out, group.parts[at], group.inPart[at]);
        out.put(text::kLiveSlipBattle);
        const auto span = battleSpan(record, group.battles[at]);
        // battles[at] counts over the whole record as battleSpan does, so the span is the battle
        // as the player wrote it.
        enteredText(out, span ? record.substr(span->begin, span->end - span->begin) : std::string_view());
        out.put(text::kLiveSlipInstead).ascii(std::string_view(&kLetters[group.brought[at]], 1));
    }
    out.put(text::kLiveSlipIf);
    // One case names its position; several give their count with one example position in
    // parentheses.
    if (group.count == 1) {
        out.put(text::kLiveSlipOneCase).put(text::kLiveSlipWhere).position(group.current);
    } else {
        out.decimal(group.count).put(text::kLiveSlipExample).put(text::kLiveSlipWhere).position(group.current);
        out.put(text::kLiveCloseParen);
    }
}

void fixLabel(LineBuilder& out, const SlipGroup& group, std::int32_t mismatches) {
    battleNumbers(out, group, mismatches);
    out.put(text::kLiveFixBattle);
    for (std::int32_t b = 0; b < mismatches; ++b) {
        if (b > 0) {
            out.put(text::kLiveFixAnd);
        }
        out.ascii(std::string_view(&kLetters[group.brought[static_cast<std::size_t>(b)]], 1));
    }
    out.put(text::kLiveFixTo);
}

void slipBlock(const Layout& layout, const Answer& answer, std::string_view record, std::int32_t fixes,
               std::vector<Block>& blocks) {
    const SlipFinding& slip = *answer.slips;
    // keep starts at 0 and is set below once the first slip's lines are in.
    Block block{{}, 2, 0, true};
    const text::Message& intro =
        slip.mismatches == 0 ? text::kLiveSlipNone : slip.mismatches == 1 ? text::kLiveSlipOne : text::kLiveSlipTwo;
    addWrapped(block.lines, layout.line().put(intro).line(), layout.columns);
    // Wrapped under its key, where the width leaves room for that.
    const std::int32_t indent = layout.columns >= 40 ? 3 : 0;
    for (std::int32_t g = 0; g < fixes; ++g) {
        const SlipGroup& group = slip.groups[static_cast<std::size_t>(g)];
        LineBuilder item = layout.line();
        item.decimal(g + 1).ascii(": ");
        fixLabel(item, group, slip.mismatches);
        item.spaces(2);
        slipLine(item, group, slip.mismatches, record);
        addWrapped(block.lines, item.line(), layout.columns, indent);
        if (g == 0) {
            block.keep = block.lines.size();  // the intro and the likeliest slip stay together
        }
    }
    if (fixes == 0) {
        // With no fixes listed the whole block stays together.
        block.keep = block.lines.size();
    }
    // Groups beyond those listed are only counted.
    if (slip.groupCount > fixes) {
        block.lines.push_back(clipped(
            layout.line().put(text::kLiveSlipMorePrefix).decimal(slip.groupCount - fixes).put(text::kLiveSlipMoreSuffix).line(),
            layout.columns));
    }
    if (fixes > 0) {
        addWrapped(block.lines, layout.line().put(text::kLiveSlipKeepGoing).line(), layout.columns);
    }
    blocks.push_back(std::move(block));
}

// --- The record -------------------------------------------------------------

struct Token {
    std::int32_t battle = 0;  // 0 for a wipe-out mark, the open group and the gap
    std::string_view text;
};

// The tokens of record[begin, end), whose first battle is number `first`:
// each battle, and each wipe-out mark on its own.
void tokensIn(std::string_view record, std::size_t begin, std::size_t end, std::int32_t first,
              std::vector<Token>& tokens) {
    // A "[" runs through its "]", or to end when none closes it; every other character is a token
    // of its own.
    for (std::size_t at = begin; at < end;) {
        std::size_t next = at + 1;
        if (record[at] == '[') {
            const std::size_t close = record.find(']', at);
            // close + 1 takes in the bracket, and end caps a "]" found past the range.
            next = close == std::string_view::npos ? end : std::min(end, close + 1);
        }
        const bool mark = record[at] == kWipeOutMark;
        tokens.push_back({mark ? 0 : first, record.substr(at, next - at)});
        // Wipe-out marks do not advance the battle number.
        first += mark ? 0 : 1;
        at = next;
    }
}

void recordBlock(const Layout& layout, const Answer* answer, std::string_view record, std::vector<Block>& blocks) {
    const std::int32_t battles = battleCount(record);
    const SlipGroup* slip = nullptr;
    std::array<std::int32_t, 2> slipped{};
    std::int32_t slippedCount = 0;
    // Only the likeliest slip group's battles are marked in the record line.
    if (answer != nullptr && answer->showSlips && answer->slips != nullptr && answer->slips->groupCount > 0) {
        slip = &answer->slips->groups[0];
        slippedCount = answer->slips->mismatches;
        slipped = slip->battles;
    }
    const auto isSlipped = [&](std::int32_t battle) {
        // Tokens numbered 0 are never marked, and unused slots count only as far as slippedCount
        // reaches.
        return battle > 0 && ((slippedCount > 0 && slipped[0] == battle) || (slippedCount > 1 && slipped[1] == battle));
    };

    LineBuilder line = layout.line();
    line.put(text::kLiveRecordLabel).decimal(battles).put(text::kLiveBattles).spaces(1);
    // Each token takes its length plus one for the space before it.
    const std::int32_t room = layout.columns - line.width();

    // The battles and wipe-outs from the end, as many as fit; a group still
    // open last.
    std::vector<Token> tail;
    std::int32_t used = 0;
    std::size_t end = record.size();
    // A group still open always takes the last place and counts as no battle.
    if (isGroupOpen(record)) {
        const std::size_t open = record.rfind('[');
        tail.push_back({0, record.substr(open)});
        used += static_cast<std::int32_t>(record.size() - open) + 1;
        end = open;
    }
    std::int32_t number = battles;
    while (end > 0) {
        std::size_t begin = end - 1;
        const bool mark = record[begin] == kWipeOutMark;
        // A "]" ends a group, so the token reaches back to its "[".
        if (record[begin] == ']') {
            begin = std::min(begin, record.rfind('[', begin));
        }
        const std::int32_t width = static_cast<std::int32_t>(end - begin) + 1;
        // Tokens go in newest first until one no longer fits.
        if (used + width > room) {
            break;
        }
        tail.push_back({mark ? 0 : number, record.substr(begin, end - begin)});
        used += width;
        number -= mark ? 0 : 1;
        end = begin;
    }
    // What is left out takes the gap's ".." ahead of the latest: its room
    // comes from the oldest shown, never from the edge, where it would cut
    // off the battle just entered. A group still open stays.
    const std::size_t openGroup = isGroupOpen(record) ? 1 : 0;
    // For 8 battles "ABCDABCD" and room 10, five battles fit at 2 each; the gap's 2 columns then
    // take back battle 4, leaving ".. A B C D" for battles 5 to 8 in exactly 10 columns.
    while (end > 0 && used + 2 > room && tail.size() > openGroup) {
        const Token& oldest = tail.back();
        used -= static_cast<std::int32_t>(oldest.text.size()) + 1;
        number += oldest.battle > 0 ? 1 : 0;
        // end moves back past the dropped token, so end > 0 still means part of the record is
        // hidden.
        end = static_cast<std::size_t>(oldest.text.data() - record.data()) + oldest.text.size();
        tail.pop_back();
    }
    // Oldest first from here on, as the line reads.
    std::reverse(tail.begin(), tail.end());
    std::vector<Token> tokens;
    // The number of the first battle among the latest shown.
    const std::int32_t firstShown = number + 1;
    const std::int32_t earliestSlip = slippedCount > 0 ? slipped[0] : 0;
    if (end > 0) {
        // Not all of them fit: the slipped battle, with its neighbours, is
        // kept in sight ahead of the latest ones.
        if (earliestSlip > 0 && earliestSlip < firstShown) {
            // Two battles on either side of the slip, but none of those already shown at the
            // right.
            const std::int32_t from = std::max(1, earliestSlip - 2);
            const auto first = battleSpan(record, from);
            const auto last = battleSpan(record, std::min(firstShown - 1, earliestSlip + 2));
            std::vector<Token> around;
            // The second gap's two dots and its space.
            std::int32_t aroundWidth = 3;  // the gap
            if (first && last) {
                tokensIn(record, first->begin, last->end, from, around);
                for (const Token& token : around) {
                    aroundWidth += static_cast<std::int32_t>(token.text.size()) + 1;
                }
            }
            // Room for them comes from the oldest of the latest.
            std::size_t drop = 0;
            // After the reverse, tail[0] is the oldest of the latest.
            while (drop < tail.size() && used + aroundWidth > room) {
                used -= static_cast<std::int32_t>(tail[drop].text.size()) + 1;
                ++drop;
            }
            // Only when the slip's neighbourhood fits is anything dropped; otherwise the line
            // keeps the latest battles behind the gap alone.
            if (!around.empty() && used + aroundWidth <= room) {
                tokens.insert(tokens.end(), around.begin(), around.end());
                tail.erase(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(drop));
            }
        }
        tokens.push_back({0, ".."});
    }
    tokens.insert(tokens.end(), tail.begin(), tail.end());

    std::vector<std::int32_t> caretColumns;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (i > 0) {
            line.ascii(" ");
        }
        const bool mark = isSlipped(tokens[i].battle);
        if (mark) {
            // The column where the marked token begins, for its caret below.
            caretColumns.push_back(line.width());
        }
        line.marked(mark).ascii(tokens[i].text).marked(false);
    }
    Block block{{clipped(line.line(), layout.columns)}, 1, 1, true};
    if (!caretColumns.empty()) {
        // Carets under the slipped battles, named after them, or before
        // them when the name would run past the edge.
        LineBuilder name = layout.line();
        battleNumbers(name, *slip, slippedCount);
        name.put(text::kLiveBattleOrdinal);
        LineBuilder carets = layout.line();
        const std::int32_t first = caretColumns.front();
        // The name goes before the carets only when after them it would pass the edge and the
        // space before the first caret holds it with a space.
        const bool before = caretColumns.back() + 2 + name.width() > layout.columns && first >= name.width() + 1;
        if (before) {
            carets.spaces(first - name.width() - 1).append(name.line()).spaces(1);
        }
        for (const std::int32_t column : caretColumns) {
            carets.padTo(column).ascii("^");
        }
        if (!before) {
            carets.spaces(1).append(name.line());
        }
        block.lines.push_back(clipped(carets.line(), layout.columns));
    }
    blocks.push_back(std::move(block));
}

// --- Notes and keys ---------------------------------------------------------

void noteBlock(const Layout& layout, const Session& session, const Keeper& keeper, std::vector<Block>& blocks) {
    // Priority 1 with no gap: the notes are kept ahead of hints, stretches and slips.
    Block block{{}, 1, 1, false};
    const auto note = [&](const text::Message& message, bool withPath) {
        LineBuilder line = layout.line();
        line.put(message);
        // Unreadable, corrupt and failed-save notes name the file's path as well.
        if (withPath) {
            line.outside(keeper.path);
        }
        addWrapped(block.lines, line.line(), layout.columns);
    };
    switch (keeper.load) {
        case LoadStatus::kNoFolder: note(text::kLiveNoFolder, false); break;
        case LoadStatus::kUnreadable: note(text::kLiveUnreadable, true); break;
        case LoadStatus::kCorrupt: note(text::kLiveCorrupt, true); break;
        default: break;
    }
    if (session.keeping() == Keeping::kFailed) {
        note(text::kLiveSaveFailed, true);
    }
    switch (session.notice()) {
        case Notice::kRecordFull: note(text::kLiveRecordFull, false); break;
        case Notice::kEmptyGroup: note(text::kLiveEmptyGroup, false); break;
        case Notice::kWipeOutInGroup: note(text::kLiveWipeOutInGroup, false); break;
        case Notice::kNone: break;
    }
    if (!block.lines.empty()) {
        blocks.push_back(std::move(block));
    }
}

// The keys that work now, the most needed kept when the line is short.
Line helpLine(const Layout& layout, const Session& session) {
    // Asking to clear shows only the question, marked.
    if (session.view() == View::kConfirmClear) {
        return clipped(layout.line().marked(true).put(text::kLiveClearQuestion).line(), layout.columns);
    }
    struct Item {
        Line text;
        std::int32_t priority;
    };
    std::vector<Item> items;
    const std::string& record = session.record();
    if (isGroupOpen(record)) {
        items.push_back({layout.line().put(text::kLiveHelpGroupLetters).take(), 0});
        // A group closes once it holds a letter.
        if (record.back() != '[') {
            items.push_back({layout.line().put(text::kLiveHelpGroupClose).take(), 0});
        }
    } else {
        items.push_back({layout.line().put(text::kLiveHelpRecord).take(), 0});
        items.push_back({layout.line().put(text::kLiveHelpWipeOut).take(), 1});
    }
    items.push_back({layout.line().put(text::kLiveHelpUndo).take(), 1});
    if (session.fixCount() > 0) {
        LineBuilder fix = layout.line();
        fix.ascii("1");
        if (session.fixCount() > 1) {
            fix.put(text::kLiveRangeTo).decimal(session.fixCount());
        }
        items.push_back({fix.put(text::kLiveHelpFix).take(), 1});
    }
    items.push_back({layout.line().put(text::kLiveHelpReport).take(), 2});
    items.push_back({layout.line().put(text::kLiveHelpClear).take(), 3});
    items.push_back({layout.line().put(text::kLiveHelpQuit).take(), 0});
    const auto total = [&] {
        std::int32_t width = 0;
        for (const Item& item : items) {
            width += widthOf(item.text) + (width > 0 ? 2 : 0);
        }
        return width;
    };
    // Unlike fit, items of priority 0 may go too, but at least one item always stays.
    while (total() > layout.columns && items.size() > 1) {
        // The least needed goes first; of two alike, the later.
        auto least = items.begin();
        for (auto it = items.begin(); it != items.end(); ++it) {
            // With >= the last of equal priority wins, so later items go first among equals.
            if (it->priority >= least->priority) {
                least = it;
            }
        }
        items.erase(least);
    }
    LineBuilder line = layout.line();
    for (const Item& item : items) {
        if (line.width() > 0) {
            line.spaces(2);
        }
        line.append(item.text);
    }
    return clipped(line.line(), layout.columns);
}

// Fits the blocks into `height` rows above the help line and lays them out.
std::vector<Line> fit(std::vector<Block> blocks, std::int32_t height, bool gaps) {
    const auto total = [&] {
        std::int32_t rows = 0;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            // The gap counts for each block but the first that asks for one.
            rows += static_cast<std::int32_t>(blocks[i].lines.size()) + (gaps && i > 0 && blocks[i].gapBefore ? 1 : 0);
        }
        return rows;
    };
    // Gaps all go at once, before any line does.
    if (gaps && total() > height) {
        gaps = false;
    }
    while (total() > height) {
        // The least needed block with lines to spare gives one up; when none
        // has, the least needed block goes whole.
        Block* spare = nullptr;
        for (Block& b : blocks) {
            // For example with a priority-4 block of 3 lines keeping 1 and a priority-2 block of 2
            // lines keeping 1, one row too many costs the priority-4 block its last line, and two
            // cost it two.
            if (b.lines.size() > b.keep && (spare == nullptr || b.priority >= spare->priority)) {
                spare = &b;
            }
        }
        if (spare != nullptr) {
            spare->lines.pop_back();
            continue;
        }
        auto least = blocks.end();
        for (auto it = blocks.begin(); it != blocks.end(); ++it) {
            if (it->priority > 0 && (least == blocks.end() || it->priority >= least->priority)) {
                least = it;
            }
        }
        // Only priority-0 blocks left: they stay, and the rows are cut at height below.
        if (least == blocks.end()) {
            break;
        }
        blocks.erase(least);
    }
    std::vector<Line> rows;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (gaps && i > 0 && blocks[i].gapBefore) {
            rows.emplace_back();
        }
        for (Line& line : blocks[i].lines) {
            rows.push_back(std::move(line));
        }
    }
    if (static_cast<std::int32_t>(rows.size()) > height) {
        // What still does not fit is cut from the bottom.
        rows.resize(static_cast<std::size_t>(std::max(0, height)));
    }
    return rows;
}

Frame finish(std::vector<Line> content, Line bottom, std::int32_t width, std::int32_t height) {
    Frame frame{width, height, {}};
    frame.rows = std::move(content);
    frame.rows.resize(static_cast<std::size_t>(std::max(0, height)));
    if (height > 0) {
        // The last row takes the help or status line; the rows above it keep the content, and any
        // not filled stay empty.
        frame.rows.back() = std::move(bottom);
    }
    return frame;
}

}  // namespace

std::int32_t fixesOf(const Answer& answer, std::array<Fix, kMaxFixes>& fixes) {
    // No fixes without a shown slip finding with at least one mismatch.
    if (!answer.showSlips || answer.slips == nullptr || answer.slips->mismatches == 0) {
        return 0;
    }
    const SlipFinding& slip = *answer.slips;
    const std::int32_t count = std::min(slip.groupCount, kMaxFixes);
    for (std::int32_t g = 0; g < count; ++g) {
        const SlipGroup& group = slip.groups[static_cast<std::size_t>(g)];
        Fix& fix = fixes[static_cast<std::size_t>(g)];
        fix.battleCount = slip.mismatches;
        // Both slots are copied while battleCount tells how many count; "& 3" keeps the index
        // within the four letters.
        for (std::size_t b = 0; b < 2; ++b) {
            fix.battles[b] = group.battles[b];
            fix.letters[b] = kLetters[group.brought[b] & 3];
        }
    }
    return count;
}

Frame composeMain(const Answer* answer, const Session& session, const Keeper& keeper, std::int32_t width,
                  std::int32_t height, TextForm form) {
    // One column less than the terminal is used, at least one; below the full size the layout is
    // compact, with no gaps and no indent for the splits.
    const Layout layout{form, std::max(1, width - 1), width < kFullWidth || height < kFullHeight};
    std::vector<Block> blocks;
    // No answer at all is shown as running out of memory.
    if (answer == nullptr || answer->status == AnswerStatus::kOutOfMemory) {
        blocks.push_back({{layout.line().put(text::kLiveOutOfMemory).take()}, 0});
    } else if (answer->status != AnswerStatus::kReady) {
        blocks.push_back({{layout.line().put(text::kLiveInvalid).take()}, 0});
    } else {
        countBlocks(layout, *answer, blocks);
        checkBlock(layout, *answer, session, blocks);
        // A fresh record gets the hints; with no candidate left nothing is forecast.
        if (answer->record.battles == 0) {
            hintBlock(layout, blocks);
        } else if (answer->count > 0) {
            nextBlocks(layout, *answer, blocks);
            stretchBlock(layout, *answer, blocks);
        }
        if (answer->showSlips && answer->slips != nullptr) {
            slipBlock(layout, *answer, session.record(), session.fixCount(), blocks);
        }
    }
    // recordBlock gets the answer only when it is ready, so slips are marked only then.
    recordBlock(layout, answer != nullptr && answer->status == AnswerStatus::kReady ? answer : nullptr,
                session.record(), blocks);
    noteBlock(layout, session, keeper, blocks);
    // height - 1 rows for the blocks, the last for the help line; gaps only when the layout is not
    // compact.
    return finish(fit(std::move(blocks), height - 1, !layout.compact), helpLine(layout, session), width, height);
}

std::int32_t reportRows(std::int32_t height) {
    // One row is left for the status line, but at least one row always goes to the report.
    return std::max(1, height - 1);
}

Frame composeReport(ReportView& report, std::int32_t width, std::int32_t height, TextForm form) {
    const std::int32_t columns = std::max(1, width - 1);
    std::vector<Line> rows = report.visibleRows(reportRows(height), columns);
    LineBuilder status(form);
    status.marked(true).put(text::kLiveReportTitle);
    if (report.lineCount() > 0) {
        // The range is 1-based and shown only when there are lines.
        status.decimal(report.topLine() + 1).put(text::kLiveRangeTo).decimal(report.lastShownLine() + 1);
    }
    status.ascii(" / ").decimal(report.lineCount()).put(text::kLiveReportLines).marked(false);
    status.spaces(2).put(text::kLiveHelpBack).spaces(2).put(text::kLiveHelpScroll);
    return finish(std::move(rows), clipped(status.line(), columns), width, height);
}

}  // namespace skirmcast::live
