// The words and figures of the glance and the slip box, from the core's
// structured answers, in the language shown. Nothing here works out
// anything about the sequence: it only chooses how much fits and how to say
// it.

import { hexPosition, slotLetters, stretchLetters } from './format.js';
import { words } from './words.js';

const kLetters = 'ABCD';

// The narrowest a battle's cell may be and still hold its letter at a size
// that reads at arm's length.
export const kCellWidth = 33;
const kFewestCells = 5;

// How many of the upcoming battles the row shows in `width` pixels: all the
// core gave when they fit (10, or the -b battles when -b asks for 1 to 9;
// -b 0, which leaves the report's table out, still gives 10), never fewer
// than five.
export function cellsShown(available, width) {
  if (available <= kFewestCells || !(width > 0)) {
    return available;
  }
  return Math.max(kFewestCells, Math.min(available, Math.floor(width / kCellWidth)));
}

export function formationLetter(code) {
  return kLetters[code];
}

// One character per battle: its letter when every candidate brings it,
// "?" when they split.
export function nextLetters(next, shown) {
  return next
    .slice(0, shown)
    .map(({ letter }) => (letter >= 0 ? kLetters[letter] : '?'))
    .join('');
}

// What the candidates split into at one battle, most first.
export function splitOf(counts) {
  return Array.from(counts, (count, code) => ({ letter: kLetters[code], count }))
    .filter(({ count }) => count > 0)
    .sort((a, b) => b.count - a.count);
}

// A part of the candidates in the few characters a cell has: a fraction
// while the whole is a single digit ("5/6"), else a whole percentage that
// neither rounds a part to nothing nor to all of them ("<1%", "99%").
export function shareText(part, whole) {
  if (whole < 10) {
    return `${part}/${whole}`;
  }
  const value = Math.round((part / whole) * 100);
  return value < 1 ? '<1%' : `${Math.min(value, 99)}%`;
}

// What a split cell shows: the likeliest formation with its share of the
// candidates, and the other formations they split into, most first.
export function splitShares(counts) {
  const [first, ...others] = splitOf(counts);
  const whole = counts.reduce((sum, count) => sum + count, 0);
  return { letter: first.letter, share: shareText(first.count, whole), others: others.map(({ letter }) => letter).join('') };
}

// The name a screen reader gives a battle's cell.
export function cellLabel(index, { letter, counts }) {
  return letter >= 0 ? words().cellAgreed(index + 1, kLetters[letter]) : words().cellSplit(index + 1, splitOf(counts));
}

// Battles to wait, one number or a range; no wait at all is the next
// battle. Short: a line of the glance holds a pair count, this and the
// wipe-out alternative on a phone.
export function distanceText({ min, max }) {
  const w = words();
  if (min === max) {
    return min === 0 ? w.distanceNext : w.distance(min);
  }
  return min === 0 ? w.distanceNextTo(max) : w.distanceRange(min, max);
}

// The wipe-out alternative, and for how many of the candidates it is the
// nearer way when not for all; pieces kept on one line each.
export function wipeText(afterWipe, count) {
  if (!afterWipe) {
    return null;
  }
  return words().wipe(distanceText(afterWipe), afterWipe.candidates < count ? afterWipe.candidates : null);
}

// The line beside the count: what the candidates disagree on, as the
// core's answer says (its standing).
export function standingText({ count, glance, standing }) {
  const w = words();
  if (count === 0) {
    return w.noneFits;
  }
  if (count === 1) {
    return null;
  }
  if (standing.firstSplit > 0) {
    return w.splitAt(standing.firstSplit);
  }
  return standing.firstDifferingPairs >= 0 ? w.stretchesDiffer(glance.next.length, standing.firstDifferingPairs) : w.allAgree;
}

// A battle as the player entered it: "7戦目", or after a wipe-out
// "1回目の全滅後3戦目".
export function battleName({ part, inPart }) {
  return words().battleName(part, inPart);
}

// Six fixed formations as letters, "BBBABB".
export function sixLetters(bits) {
  return stretchLetters(bits).replaceAll(', ', '');
}

// Where a planned stretch begins, with one candidate: its letters and
// position, kept on one line; null with more candidates.
export function planWhere(sole) {
  return sole ? words().planWhere(sixLetters(sole.bits), hexPosition(sole.position)) : null;
}

// The tap check: what the glance shows, and what a screen reader says.
// entered: the slot of the battle checked.
export function checkTexts(check, entered) {
  const w = words();
  const expected = kLetters[check.expected];
  const name = battleName(check);
  return check.matches
    ? { shown: w.checkMatch(expected), full: w.checkMatchFull(name, expected) }
    : { shown: w.checkDiffers(expected), full: w.checkDiffersFull(name, expected, enteredText(entered)) };
}

// A battle of the record as the player wrote it: the core gives "." as -1
// (every bit set), and a group of all four letters as 0b1111.
export function enteredText(slot) {
  if (slot < 0) {
    return '.';
  }
  const letters = slotLetters(slot);
  return letters.length === 1 ? letters : `[${letters}]`;
}

// What a near fit means: «7戦目がAではなくBなら 1件: 現在乱数位置 0B99h»,
// each battle named by part and battle as entered, the position kept on
// one line. group: the core's, each battle with what was entered and what
// the sequence brought.
export function slipLine(group) {
  const w = words();
  const changes = group.battles
    .map((battle) => w.slipChange(battleName(battle), enteredText(battle.entered), kLetters[battle.brought]))
    .join(w.slipJoin);
  const where = hexPosition(group.current);
  return group.count === 1 ? w.slipSole(changes, where) : w.slipMany(changes, group.count, where);
}

export function fixLabel(group) {
  const names = group.battles.map(battleName);
  const letters = group.battles.map(({ brought }) => kLetters[brought]);
  return names.length === 1 ? words().fixOne(names[0], letters[0]) : words().fixTwo(names, letters);
}

// The slip box's opening words for each level of near fit.
export function slipIntro(slip) {
  const w = words();
  if (!slip || slip.mismatches === 0) {
    return w.slipNone;
  }
  return slip.mismatches === 1 ? w.slipOne : w.slipTwo;
}
