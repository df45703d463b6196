// The listed candidates, each with its positions and, with the pair
// forecast on, the stretches of six fixed-pair battles and the wipe-out
// alternatives, as the report gives them.

import { byId, el } from './dom.js';
import { hexPosition, stretchLetters } from './format.js';
import { whenIdle } from './idle.js';

// No wait at all reads as the next battle.
function whenText(distance, wipe) {
  return distance === 0 ? '次の戦闘から出現' : `${wipe ? '' : 'あと'}${distance}回戦闘後に出現`;
}

function stretchLine(label, stretch, wipe) {
  return el(
    'div',
    { class: wipe ? 'stretch wipe' : 'stretch' },
    el('span', {}, label),
    el('span', {}, whenText(stretch.distance, wipe)),
    el('span', { class: 'where' }, `乱数位置: ${hexPosition(stretch.position)}、パターン: ${stretchLetters(stretch.bits)}`),
  );
}

// sole: the only candidate, whose positions the glance already shows.
function candidateItem(candidate, sole = false) {
  return el(
    'li',
    { class: 'candidate' },
    sole
      ? el('h3', {}, 'この位置から先の2体組の並び')
      : el(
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
  byId('candidates').append(...waiting.map((candidate) => candidateItem(candidate)));
  waiting = [];
}

// The note under the list, or null for none.
function noteText({ total, limit, listedCount, cutShort, battles }) {
  if (battles === 0) {
    return '戦闘の記録がまだないので、どの乱数位置も候補です。記録するたびに絞られ、ここに一覧が出ます。';
  }
  if (total === 0) {
    return '当てはまる乱数位置がないので、一覧はありません。入力違いの見当は、候補数の欄に出ています。';
  }
  if (total === 1) {
    return '候補は1件に絞れました。乱数位置は上の欄に出ています。';
  }
  if (listedCount === 0) {
    return '候補の一覧は表示しない設定です（設定の -m が 0）。候補数は最後まで数えています。';
  }
  return cutShort
    ? `候補が${limit}件を超えたので、一覧は最初の${limit}件で止めています（設定の -m）。候補数は最後まで数えています。`
    : null;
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
