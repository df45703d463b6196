// The glance: always on screen beside the keys, it answers what a player
// asks mid-run — how many positions are left and where the sequence stands,
// whether the battle just tapped was the one foretold, what the next
// battles bring, and the plan to the stretches of two-enemy formations
// (how far, and with one candidate their letters and where they begin).
// Its figures are the core's answer.

import { byId, el, h, patchChildrenOf, replaceChildrenOf, setHidden, setText } from './dom.js';
import { hexPosition } from './format.js';
import {
  cellLabel,
  cellsShown,
  checkTexts,
  distanceText,
  formationLetter,
  nextLetters,
  planWhere,
  sixLetters,
  splitShares,
  standingText,
  wipeText,
} from './glance-text.js';
import { textDescriptions } from './view-words.js';
import { language, words } from './words.js';

const kFormationClass = ['f-a', 'f-b', 'f-c', 'f-d'];

// The glance whose next battles are on screen, redrawn when the row's
// width changes.
let shown = null;
let rowWidth = 0;

// A battle the candidates split on shows what divides it and in what
// shares: the likeliest formation and its share («C 5/6») over the others
// («B»).
function splitCell(counts) {
  const { letter, share, others } = splitShares(counts);
  return h(
    'span',
    { class: 'letter split', 'aria-hidden': 'true' },
    // A smaller "%": the figures keep their size in a narrow cell.
    h('span', { class: 'part first' }, h('b', {}, letter), share.endsWith('%') ? [share.slice(0, -1), h('small', {}, '%')] : share),
    h('span', { class: 'part' }, others),
  );
}

function cell(index, entry) {
  const visible =
    entry.letter >= 0
      ? h('span', { class: `letter ${kFormationClass[entry.letter]}`, 'aria-hidden': 'true' }, formationLetter(entry.letter))
      : splitCell(entry.counts);
  return h(
    'li',
    { class: 'cell' },
    h('span', { class: 'sr-only' }, cellLabel(index, entry)),
    h('span', { class: 'ordinal', 'aria-hidden': 'true' }, String(index + 1)),
    visible,
  );
}

function drawNext() {
  const row = byId('next');
  const next = shown?.next ?? [];
  const count = cellsShown(next.length, rowWidth);
  const letters = nextLetters(next, count);
  if (row.dataset.letters !== letters) {
    row.dataset.letters = letters;
  }
  setText(byId('next-label'), letters.includes('?') ? words().nextBattlesSplit : words().nextBattles);
  const drawn = next.slice(0, count);
  patchChildrenOf(row, JSON.stringify([language(), drawn]), () => drawn.map((entry, i) => cell(i, entry)));
}

// The plan to one pair count's nearest stretch: how far (a countdown that
// falls with each battle), with one candidate its six letters and where it
// begins, a clear sign when it begins with the next battle, how far the
// player is into one, and the wipe-out alternative when that is nearer.
// For scripts: data-in (battles until it begins, the fewest over the
// candidates) and, with one candidate, data-letters.
function planItem(plan, count) {
  const { pairs, ahead, begins, underway, sole, afterWipe } = plan;
  const attributes = { 'data-testid': 'plan', 'data-pairs': String(pairs), 'data-in': String(ahead.min) };
  if (sole) {
    attributes['data-letters'] = sixLetters(sole.bits);
  }
  if (underway > 0) {
    attributes['data-underway'] = String(underway);
  }
  if (afterWipe) {
    attributes['data-wipe-in'] = String(afterWipe.min);
    if (afterWipe.sole) {
      attributes['data-wipe-letters'] = sixLetters(afterWipe.sole.bits);
    }
  }
  if (begins) {
    attributes.class = 'begins';
  }
  const where = planWhere(sole);
  const wipeWhere = afterWipe && planWhere(afterWipe.sole);
  return h(
    'li',
    attributes,
    h('span', { class: 'pairs' }, words().pairs(pairs)),
    h(
      'span',
      { class: 'plan' },
      h('span', { class: 'ahead' }, distanceText(ahead)),
      where ? h('span', { class: 'where' }, textDescriptions(where)) : null,
      underway > 0 ? h('span', { class: 'underway' }, textDescriptions(words().underway(underway))) : null,
      afterWipe ? h('span', { class: 'wipe' }, textDescriptions([wipeText(afterWipe, count), wipeWhere ? [' ', wipeWhere] : null])) : null,
    ),
  );
}

// Whether the battle just entered was what every candidate foretold: a
// mark with its letter, said in full to a screen reader; nothing when the
// candidates did not all agree on it.
function showCheck(check, entered) {
  const slot = byId('check-slot');
  if (!check) {
    replaceChildrenOf(slot, '', () => []);
    return;
  }
  const { shown: text, full } = checkTexts(check, entered);
  // Replaced, not patched: a live region, whose new mark is said anew.
  replaceChildrenOf(slot, JSON.stringify([language(), check, entered]), () => [
    el(
      'span',
      { class: check.matches ? 'check match' : 'check differs', 'data-testid': 'check', 'data-result': check.matches ? 'match' : 'differs' },
      el('span', { 'aria-hidden': 'true' }, text),
      el('span', { class: 'sr-only' }, full),
    ),
  ]);
}

function showPosition(sole) {
  const line = byId('position');
  setHidden(line, !sole);
  if (sole) {
    patchChildrenOf(line, JSON.stringify([language(), sole]), () => [
      h('span', { class: 'keep' }, words().currentPosition, h('strong', {}, hexPosition(sole.current))),
      h('span', { class: 'initial' }, words().initialPosition(hexPosition(sole.initial))),
    ]);
  }
}

// The first answer has come: the count takes the loading note's place,
// and the page draws the glance from now on where the build's answer to a
// first visit stood in for it (first-paint.js).
function loaded() {
  setHidden(byId('loading'), true);
  delete document.documentElement.dataset.firstAnswer;
}

// answer: the core's, ready; null when there is no count to show (a
// malformed record). slots: the record's battles as the core read them.
// A record without a battle is a first visit: the glance says what to tap.
export function showGlance(answer, slots = []) {
  loaded();
  setHidden(byId('count-line'), !answer);
  setText(byId('count'), answer ? String(answer.count) : '');
  const fresh = answer !== null && answer.record.battles === 0;
  const standing = answer && !fresh ? standingText(answer) : null;
  setHidden(byId('standing'), !standing);
  setText(byId('standing'), standing ?? '');
  showCheck(answer?.check ?? null, answer?.check ? slots[answer.check.battle - 1] : 0);
  showPosition(answer?.glance.sole ?? null);
  setHidden(byId('glance-hint'), !fresh);
  const forecast = answer !== null && !fresh && answer.count > 0;
  setHidden(byId('glance-forecast'), !forecast);
  // The next battles are drawn only when they are shown (a first visit's
  // page has no use for them).
  shown = forecast ? answer.glance : null;
  drawNext();
  const plans = forecast ? answer.plan : [];
  patchChildrenOf(byId('stretches'), JSON.stringify([language(), plans, answer?.count]), () =>
    plans.map((plan) => planItem(plan, answer.count)),
  );
}

export function bindGlance() {
  new ResizeObserver(([entry]) => {
    const width = entry.contentRect.width;
    if (Math.abs(width - rowWidth) >= 1) {
      rowWidth = width;
      drawNext();
    }
  }).observe(byId('next'));
}
