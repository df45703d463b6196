// The listed candidates, each with its positions and, with the pair
// forecast on, the stretches of six fixed-pair battles and the wipe-out
// alternatives, as the report gives them.

import { byId, el } from './dom.js';
import { hexPosition, stretchLetters } from './format.js';
import { whenIdle } from './idle.js';

function stretchLine(label, stretch, wipe) {
  return el(
    'div',
    { class: wipe ? 'stretch wipe' : 'stretch' },
    el('span', {}, label),
    el('span', {}, `${wipe ? '' : 'あと'}${stretch.distance}回戦闘後に出現`),
    el('span', { class: 'where' }, `乱数位置: ${hexPosition(stretch.position)}、パターン: ${stretchLetters(stretch.bits)}`),
  );
}

function candidateItem(candidate) {
  return el(
    'li',
    { class: 'candidate' },
    el(
      'h3',
      {},
      `No.${candidate.number}  現在乱数位置: ${hexPosition(candidate.current)}  `,
      el('span', { class: 'initial' }, `初期乱数位置: ${hexPosition(candidate.initial)}`),
    ),
    candidate.pairs.flatMap(({ count, ahead, afterWipe }) => [
      stretchLine(`2体組${count}回`, ahead, false),
      afterWipe ? stretchLine('全滅後', afterWipe, true) : null,
    ]),
  );
}

// A screenful is drawn with the answer; the rest of what came waits for an
// idle moment, so that a tap never waits for candidates out of sight.
const kDrawnAtOnce = 3;
let waiting = [];
let cancelIdle = () => {};
let received = 0;

function drawWaiting() {
  cancelIdle();
  byId('candidates').append(...waiting.map(candidateItem));
  waiting = [];
}

function showProgress({ total, limit }) {
  const more = byId('candidates-more');
  more.hidden = received >= Math.min(total, limit);
  more.disabled = false;
  const note = byId('candidates-note');
  note.hidden = total <= limit;
  note.textContent =
    limit === 0
      ? '候補の一覧は表示しない設定です（設定の -m が 0）。'
      : `候補が${limit}件を越えたので、最初の${limit}件だけを挙げています（設定の -m）。`;
}

// listed: the first candidates of an answer; total: all that fit; limit:
// option m.
export function showCandidates(listed, { total, limit }) {
  cancelIdle();
  received = listed.length;
  waiting = listed.slice(kDrawnAtOnce);
  byId('candidates').replaceChildren(...listed.slice(0, kDrawnAtOnce).map(candidateItem));
  if (waiting.length > 0) {
    cancelIdle = whenIdle(drawWaiting, { timeout: 250 });
  }
  showProgress({ total, limit });
}

// Asks once for the candidates after those the page holds: the button
// waits for its reply (or for a new answer), so that no page is asked for
// twice. ask(first) sends the request.
export function askMoreCandidates(ask) {
  const more = byId('candidates-more');
  if (!more.disabled && !more.hidden) {
    more.disabled = true;
    ask(received);
  }
}

// More of the same list, from candidate number first + 1; a reply that does
// not continue the list as it stands is dropped.
export function appendCandidates(listed, first, { total, limit }) {
  if (first !== received) {
    return;
  }
  drawWaiting();
  byId('candidates').append(...listed.map(candidateItem));
  received += listed.length;
  showProgress({ total, limit });
}

export function clearCandidates() {
  cancelIdle();
  waiting = [];
  received = 0;
  byId('candidates').replaceChildren();
  byId('candidates-more').hidden = true;
  byId('candidates-note').hidden = true;
}
