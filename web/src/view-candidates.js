// The listed candidates, each with its positions and, with the pair
// forecast on, the stretches of six fixed-pair battles and the wipe-out
// alternatives, as the report gives them.

import { byId, el } from './dom.js';
import { hexPosition, stretchLetters } from './format.js';

function stretchItem(label, stretch, wipe) {
  return el(
    'li',
    { class: wipe ? 'wipe' : null },
    el('span', {}, label),
    el('span', {}, `${wipe ? '' : 'あと'}${stretch.distance}回戦闘後に出現`),
    el(
      'span',
      { class: 'where' },
      '乱数位置: ',
      el('span', { class: 'hex' }, hexPosition(stretch.position)),
      '、パターン: ',
      el('span', { class: 'letters' }, stretchLetters(stretch.bits)),
    ),
  );
}

function candidateItem(candidate) {
  const heading = el(
    'h3',
    {},
    el('span', { class: 'number' }, `No.${candidate.number}`),
    el('span', {}, '現在乱数位置: ', el('span', { class: 'hex' }, hexPosition(candidate.current))),
    el('span', {}, '初期乱数位置: ', el('span', { class: 'hex' }, hexPosition(candidate.initial))),
  );
  const stretches = candidate.pairs.flatMap(({ count, ahead, afterWipe }) => [
    stretchItem(`2体組${count}回`, ahead, false),
    afterWipe ? stretchItem('全滅後', afterWipe, true) : null,
  ]);
  return el('li', { class: 'candidate' }, heading, stretches.length > 0 ? el('ul', { class: 'stretches' }, stretches) : null);
}

// listed: the candidates to show; total: all that fit; limit: option m.
export function showCandidates(listed, { total, limit }, append = false) {
  const list = byId('candidates');
  const items = listed.map(candidateItem);
  if (append) {
    list.append(...items);
  } else {
    list.replaceChildren(...items);
  }
  const shown = list.children.length;
  const listable = Math.min(total, limit);
  byId('candidates-more').hidden = shown >= listable;
  const note = byId('candidates-note');
  note.hidden = total <= limit;
  note.textContent =
    limit === 0
      ? '候補の一覧は表示しない設定です（設定の -m が 0）。'
      : `候補が${limit}件を越えたので、最初の${limit}件だけを挙げています（設定の -m）。`;
}

export function clearCandidates() {
  byId('candidates').replaceChildren();
  byId('candidates-more').hidden = true;
  byId('candidates-note').hidden = true;
}

export function shownCandidates() {
  return byId('candidates').children.length;
}
