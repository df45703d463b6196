// Under the record: the pattern as the core understood it, with a group
// still being entered after it, and the program's diagnostic when the text
// is malformed or asks for the usage.

import { byId, el } from './dom.js';
import { slotLetters } from './format.js';
import { textNodes } from './view-words.js';
import { words } from './words.js';

const kEchoSlots = 40;

// The latest battles, those of `marked` (1-based) highlighted: text runs
// between the marks, so that an unmarked echo stays one text node.
function echoParts(letters, marked) {
  const from = Math.max(0, letters.length - kEchoSlots);
  const parts = [];
  let text = from > 0 ? '…, ' : '';
  letters.slice(from).forEach((battle, i) => {
    const number = from + i + 1;
    text += i > 0 ? ', ' : '';
    if (marked.includes(number)) {
      parts.push(text, el('mark', { title: words().echoBattle(number) }, battle));
      text = '';
    } else {
      text += battle;
    }
  });
  parts.push(text, ...(from > 0 ? textNodes(words().echoTotal(letters.length)) : []));
  return parts;
}

// openGroup: the text of a group still open at the end ("[BC"), shown as
// being entered; '' when none. marked: battles to point out (a slip's).
export function showEcho(slots, openGroup = '', marked = []) {
  const letters = Array.from(slots, slotLetters);
  byId('echo').replaceChildren(
    ...echoParts(letters, marked),
    openGroup === ''
      ? ''
      : el('span', { class: 'entering' }, `${letters.length === 0 ? '' : ', '}${openGroup}… ${words().entering}`),
  );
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
      offending === '' ? words().unclosedGroup : words().badCharacter(errorIndex + 1, offending),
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
  box.replaceChildren(el('p', {}, words().helpAsked));
  box.hidden = false;
}
