// The answer at the top: the pattern as understood, the candidate count,
// the position when one candidate is left, and what went wrong when
// nothing fits or the text is malformed.

import { byId, el } from './dom.js';
import { hexPosition, slotLetters } from './format.js';

const kEchoSlots = 40;

export function showEcho(slots) {
  const letters = Array.from(slots, slotLetters);
  const shown = letters.length > kEchoSlots ? ['…', ...letters.slice(-kEchoSlots)] : letters;
  byId('echo').textContent =
    letters.length === 0 ? '' : `${shown.join(', ')}${letters.length > kEchoSlots ? `（全${letters.length}戦）` : ''}`;
}

// null: no count (the text is malformed).
export function showCount(count) {
  byId('count').textContent = count === null ? '' : String(count);
  document.querySelector('.count').hidden = count === null;
}

export function showPosition(candidate) {
  const line = byId('position');
  line.hidden = !candidate;
  if (candidate) {
    line.replaceChildren(
      '現在乱数位置: ',
      el('strong', {}, hexPosition(candidate.current)),
      el('span', { class: 'initial' }, `初期乱数位置: ${hexPosition(candidate.initial)}`),
    );
  }
}

export function clearProblem() {
  const box = byId('problem');
  box.hidden = true;
  box.className = 'problem';
  box.replaceChildren();
}

// The program's own diagnostic, with the offending character of its second
// line (the pattern) marked. Every byte before it is ASCII, so the index
// counts characters too.
export function showInvalid(diagnostic, errorIndex) {
  const [message = '', text = '', caret = ''] = diagnostic.split('\n');
  const offending = text.slice(errorIndex, errorIndex + 1);
  const mark = el('mark', {}, offending === '' ? ' ' : offending);
  // The text and its caret stay on their lines, one above the other; a long
  // text scrolls sideways to the marked character.
  const lines = el('pre', {}, text.slice(0, errorIndex), mark, text.slice(errorIndex + 1), `\n${caret}`);
  const box = byId('problem');
  box.className = 'problem invalid';
  box.replaceChildren(
    el('p', {}, el('strong', {}, message)),
    lines,
    el(
      'p',
      {},
      offending === ''
        ? '[ で始めたグループが ] で閉じられていません。'
        : `${errorIndex + 1}文字目の「${offending}」は使えません。使えるのは A〜D、「.」、[ と ] です。`,
    ),
  );
  box.hidden = false;
  lines.scrollLeft = mark.offsetLeft - lines.clientWidth / 2;
}

// The program was asked for its usage: the report shows it, and there is
// no count to give.
export function showHelpAsked() {
  const box = byId('problem');
  box.className = 'problem';
  box.replaceChildren(el('p', {}, '使用方法の表示が求められたので、候補は数えていません。使用方法はレポートにあります。'));
  box.hidden = false;
}

// Nothing fits: the last battle entered is the likely slip.
export function showNoCandidate(battles, lastText, countWithoutLast, undo) {
  const box = byId('problem');
  box.className = 'problem';
  const lines = [el('p', {}, el('strong', {}, '当てはまる乱数位置がありません。'))];
  if (battles > 0) {
    lines.push(el('p', {}, `最後に入力した${battles}戦目「${lastText}」が間違っていないか確かめてください。`));
    if (countWithoutLast !== null) {
      lines.push(el('p', {}, `この戦闘を取り消すと、候補は${countWithoutLast}件です。`));
    }
    const button = el('button', { type: 'button', class: 'secondary' }, `${battles}戦目を取り消す`);
    button.addEventListener('click', undo);
    lines.push(button);
  }
  box.replaceChildren(...lines);
  box.hidden = false;
}
