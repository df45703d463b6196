// The words and figures of the glance and the slip box, from the core's
// structured answers. Nothing here works out anything about the sequence:
// it only chooses how much fits and how to say it.

import { hexPosition, slotLetters } from './format.js';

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

// The name a screen reader gives a battle's cell.
export function cellLabel(index, { letter, counts }) {
  const when = `${index + 1}戦先`;
  return letter >= 0
    ? `${when}: ${kLetters[letter]}`
    : `${when}: ${splitOf(counts)
        .map(({ letter: l, count }) => `${l} ${count}件`)
        .join('、')}`;
}

// Battles to wait, one number or a range; no wait at all is the next
// battle. Short: a line of the glance holds a pair count, this and the
// wipe-out alternative on a phone.
export function distanceText({ min, max }) {
  if (min === max) {
    return min === 0 ? '次の戦闘から' : `あと${min}戦`;
  }
  return min === 0 ? `次〜あと${max}戦` : `あと${min}〜${max}戦`;
}

// The wipe-out alternative, and for how many of the candidates it is the
// nearer way when not for all.
export function wipeText(afterWipe, count) {
  if (!afterWipe) {
    return null;
  }
  const some = afterWipe.candidates < count ? `（${afterWipe.candidates}件）` : '';
  return `全滅なら${distanceText(afterWipe)}${some}`;
}

// The line beside the count.
export function standingText(glance) {
  if (glance.count === 0) {
    return '当てはまる乱数位置がありません';
  }
  if (glance.count === 1) {
    return null;
  }
  if (glance.agree) {
    return 'どの候補でも予測は同じです';
  }
  // Then the candidates differ in the next battles, or else only in how
  // far the stretches are: say which, the row above shows the rest.
  return glance.next.length > 0 && glance.next.every(({ letter }) => letter >= 0)
    ? '次の戦闘は同じ、2体組までの戦闘数は候補で違います'
    : '候補によって次の敵が分かれます';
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

// What a near fit means: «7戦目がAではなくBなら 1件: 現在乱数位置 0B99h».
export function slipLine(group, slots) {
  const changes = group.battles
    .map((battle, i) => `${battle}戦目が${enteredText(slots[battle - 1])}ではなく${kLetters[group.brought[i]]}`)
    .join('、');
  const where = `現在乱数位置 ${hexPosition(group.current)}`;
  return group.count === 1 ? `${changes}なら 1件: ${where}` : `${changes}なら ${group.count}件（例: ${where}）`;
}

export function fixLabel(group) {
  return group.battles.length === 1
    ? `${group.battles[0]}戦目を${kLetters[group.brought[0]]}に直す`
    : `${group.battles.join('・')}戦目を${group.brought.map((code) => kLetters[code]).join('・')}に直す`;
}

// The slip box's opening words for each level of near fit.
export function slipIntro(slip) {
  if (!slip || slip.mismatches === 0) {
    return '1戦や2戦の入力違いでは説明できません。記録の始めから見直すか、覚えていない戦闘を「.」にしてください。';
  }
  if (slip.mismatches === 1) {
    return 'どこか1戦の入力違いなら、次のどれかです（ありそうな順）。';
  }
  return '1戦の入力違いでは説明できませんが、2戦の入力違いなら次のどれかです（ありそうな順）。';
}
