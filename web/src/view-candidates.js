// The listed candidates, each with its positions and, with the pair
// forecast on, the stretches of six fixed-pair battles and the wipe-out
// alternatives, as the report gives them.

import { byId, el } from './dom.js';
import { hexPosition, stretchLetters } from './format.js';
import { whenIdle } from './idle.js';
import { words } from './words.js';

// No wait at all reads as the next battle.
function whenText(distance, wipe) {
  const w = words();
  return distance === 0 ? w.whenNext : wipe ? w.whenWipe(distance) : w.whenAhead(distance);
}

function stretchLine(label, stretch, wipe) {
  return el(
    'div',
    { class: wipe ? 'stretch wipe' : 'stretch' },
    el('span', {}, label),
    el('span', {}, whenText(stretch.distance, wipe)),
    el('span', { class: 'where' }, words().stretchWhere(hexPosition(stretch.position), stretchLetters(stretch.bits))),
  );
}

// sole: the only candidate, whose positions the glance already shows.
function candidateItem(candidate, sole = false) {
  return el(
    'li',
    { class: 'candidate' },
    sole
      ? el('h3', {}, words().soleStretches)
      : el(
          'h3',
          {},
          words().candidateHead(candidate.number, hexPosition(candidate.current)),
          el('span', { class: 'initial' }, words().initialPosition(hexPosition(candidate.initial))),
        ),
    candidate.pairs.flatMap(({ count, ahead, afterWipe }) => [
      stretchLine(words().pairs(count), ahead, false),
      afterWipe ? stretchLine(words().afterWipe, afterWipe, true) : null,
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
  byId('candidates').append(...waiting.map((candidate) => candidateItem(candidate)));
  waiting = [];
}

// The note under the list, or null for none.
function noteText({ total, limit, listedCount, cutShort, battles }) {
  const w = words();
  if (battles === 0) {
    return w.listEmpty;
  }
  if (total === 0) {
    return w.listNone;
  }
  if (total === 1) {
    return w.listSole;
  }
  if (listedCount === 0) {
    return w.listOff;
  }
  return cutShort ? w.listCut(limit) : null;
}

function showNote(text) {
  const note = byId('candidates-note');
  note.hidden = text === null;
  note.textContent = text ?? '';
}

function showProgress(listing) {
  const more = byId('candidates-more');
  more.hidden = received >= listing.listedCount;
  more.disabled = false;
  showNote(noteText(listing));
}

// listed: the first candidates of an answer; listing: total (all that
// fit), limit (option m), listedCount and cutShort (what the report lists)
// and battles (the record's).
export function showCandidates(listed, listing) {
  const { total, battles } = listing;
  if (battles === 0 || total === 1) {
    // With no record every position fits, and a list of them says nothing;
    // a sole candidate's positions are in the glance, and only its
    // stretches are left to show.
    clearCandidates();
    const stretches = total === 1 && listed[0]?.pairs.length > 0;
    byId('candidates').replaceChildren(...(stretches ? [candidateItem(listed[0], true)] : []));
    showNote(noteText(listing));
    return;
  }
  cancelIdle();
  received = listed.length;
  waiting = listed.slice(kDrawnAtOnce);
  byId('candidates').replaceChildren(...listed.slice(0, kDrawnAtOnce).map((candidate) => candidateItem(candidate)));
  if (waiting.length > 0) {
    cancelIdle = whenIdle(drawWaiting, { timeout: 250 });
  }
  showProgress(listing);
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
export function appendCandidates(listed, first, listing) {
  if (first !== received) {
    return;
  }
  drawWaiting();
  byId('candidates').append(...listed.map((candidate) => candidateItem(candidate)));
  received += listed.length;
  showProgress(listing);
}

export function clearCandidates() {
  cancelIdle();
  waiting = [];
  received = 0;
  byId('candidates').replaceChildren();
  byId('candidates-more').hidden = true;
  byId('candidates-note').hidden = true;
}
