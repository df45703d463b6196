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
  splitOf,
  standingText,
  wipeText,
} from './glance-text.js';

const kFormationClass = ['f-a', 'f-b', 'f-c', 'f-d'];

let shown = null; // the glance on screen, redrawn when the row's width changes
let rowWidth = 0;

function cell(index, entry) {
  const split = splitOf(entry.counts).map(({ letter }) => letter);
  const visible =
    entry.letter >= 0
      ? el('span', { class: `letter ${kFormationClass[entry.letter]}`, 'aria-hidden': 'true' }, formationLetter(entry.letter))
      : el('span', { class: split.length > 3 ? 'letter split all' : 'letter split', 'aria-hidden': 'true' }, split.join(''));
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
  byId('next-label').textContent = row.dataset.letters.includes('?')
    ? 'この先の戦闘（2文字以上は候補によって分かれる敵）'
    : 'この先の戦闘';
  row.replaceChildren(...next.slice(0, count).map((entry, i) => cell(i, entry)));
}

function stretchItem({ pairs, ahead, afterWipe }, count) {
  const wipe = wipeText(afterWipe, count);
  return el(
    'li',
    {},
    el('span', { class: 'pairs' }, `2体組${pairs}回`),
    el('span', { class: 'ahead' }, distanceText(ahead)),
    wipe ? el('span', { class: 'wipe' }, wipe) : null,
  );
}

function showPosition(sole) {
  const line = byId('position');
  line.hidden = !sole;
  if (sole) {
    line.replaceChildren(
      '現在乱数位置: ',
      el('strong', {}, hexPosition(sole.current)),
      el('span', { class: 'initial' }, `初期乱数位置: ${hexPosition(sole.initial)}`),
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
