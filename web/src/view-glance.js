// The glance: always on screen beside the keys, it answers what a player
// asks mid-run — how many positions are left and where the sequence stands,
// what the next battles bring, and how far the stretches of two-enemy
// formations are. Its figures are the core's (the answer's `glance`).

import { byId, el } from './dom.js';
import { hexPosition } from './format.js';
import {
  cellLabel,
  cellsShown,
  distanceText,
  formationLetter,
  nextLetters,
  splitShares,
  standingText,
  wipeText,
} from './glance-text.js';
import { textNodes } from './view-words.js';
import { words } from './words.js';

const kFormationClass = ['f-a', 'f-b', 'f-c', 'f-d'];

let shown = null; // the glance on screen, redrawn when the row's width changes
let rowWidth = 0;

// A battle the candidates split on shows what divides it and in what
// shares: the likeliest formation and its share («C 5/6») over the others
// («B»).
function splitCell(counts) {
  const { letter, share, others } = splitShares(counts);
  return el(
    'span',
    { class: 'letter split', 'aria-hidden': 'true' },
    // A smaller "%": the figures keep their size in a narrow cell.
    el('span', { class: 'part first' }, el('b', {}, letter), share.endsWith('%') ? [share.slice(0, -1), el('small', {}, '%')] : share),
    el('span', { class: 'part' }, others),
  );
}

function cell(index, entry) {
  const visible =
    entry.letter >= 0
      ? el('span', { class: `letter ${kFormationClass[entry.letter]}`, 'aria-hidden': 'true' }, formationLetter(entry.letter))
      : splitCell(entry.counts);
  return el(
    'li',
    { class: 'cell' },
    el('span', { class: 'sr-only' }, cellLabel(index, entry)),
    el('span', { class: 'ordinal', 'aria-hidden': 'true' }, String(index + 1)),
    visible,
  );
}

function drawNext() {
  const row = byId('next');
  const next = shown?.next ?? [];
  const count = cellsShown(next.length, rowWidth);
  row.dataset.letters = nextLetters(next, count);
  byId('next-label').textContent = row.dataset.letters.includes('?') ? words().nextBattlesSplit : words().nextBattles;
  row.replaceChildren(...next.slice(0, count).map((entry, i) => cell(i, entry)));
}

function stretchItem({ pairs, ahead, afterWipe }, count) {
  const wipe = wipeText(afterWipe, count);
  return el(
    'li',
    {},
    el('span', { class: 'pairs' }, words().pairs(pairs)),
    el('span', { class: 'ahead' }, distanceText(ahead)),
    wipe ? el('span', { class: 'wipe' }, textNodes(wipe)) : null,
  );
}

function showPosition(sole) {
  const line = byId('position');
  line.hidden = !sole;
  if (sole) {
    line.replaceChildren(
      el('span', { class: 'keep' }, words().currentPosition, el('strong', {}, hexPosition(sole.current))),
      el('span', { class: 'initial' }, words().initialPosition(hexPosition(sole.initial))),
    );
  }
}

// The first answer has come: the count takes the loading note's place.
function loaded() {
  byId('loading').hidden = true;
}

// glance: the core's, or null when there is no count to show (a malformed
// record). slotCount 0 is the first visit: the glance says what to tap.
export function showGlance(glance, slotCount) {
  loaded();
  shown = glance;
  byId('count-line').hidden = !glance;
  byId('count').textContent = glance ? String(glance.count) : '';
  const standing = glance && slotCount > 0 ? standingText(glance) : null;
  byId('standing').hidden = !standing;
  byId('standing').textContent = standing ?? '';
  showPosition(glance?.sole ?? null);
  const fresh = glance !== null && slotCount === 0;
  byId('glance-hint').hidden = !fresh;
  const forecast = glance !== null && !fresh && glance.count > 0;
  byId('glance-forecast').hidden = !forecast;
  drawNext();
  byId('stretches').replaceChildren(...(forecast ? glance.stretches.map((s) => stretchItem(s, glance.count)) : []));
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
