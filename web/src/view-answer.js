// Under the record: the record as the core understood it, each wipe-out a
// mark between its parts, with a group still being entered after it; and
// the program's diagnostic when the text is malformed or asks for the
// usage.

import { byId, el, h, patchChildrenOf } from './dom.js';
import { slotLetters } from './format.js';
import { battleName } from './glance-text.js';
import { textDescriptions } from './view-words.js';
import { language, words } from './words.js';

const kEchoItems = 40;

// The latest `limit` of the record's battles and wipe-outs, part after
// part, a wipe-out before each part after the first: { letters, battle,
// part, inPart } or { wipe: true }. Built from the end, so that a long
// record costs no more than a short one.
function echoItems(slots, partStarts, limit) {
  const items = [];
  for (let part = partStarts.length - 1; part >= 0 && items.length < limit; part -= 1) {
    const start = partStarts[part];
    const end = partStarts[part + 1] ?? slots.length;
    for (let b = end - 1; b >= start && items.length < limit; b -= 1) {
      items.push({ letters: slotLetters(slots[b]), battle: b + 1, part, inPart: b - start + 1 });
    }
    if (part > 0 && items.length < limit) {
      items.push({ wipe: true });
    }
  }
  return items.reverse();
}

// The latest battles and wipe-outs, the battles of `marked` (1-based, among
// all) highlighted: text runs between the marks, so that an echo without
// marks stays one text node. cut: whether earlier ones were left out.
function echoParts(items, cut, battles, marked) {
  const parts = [];
  let text = cut ? '…' : '';
  let previous = cut ? 'battle' : null;
  for (const item of items) {
    if (item.wipe) {
      parts.push(text, h('span', { class: 'wipe-mark' }, words().wipeMark));
      text = '';
      previous = 'wipe';
      continue;
    }
    text += previous === 'battle' ? ', ' : previous === 'wipe' ? ' ' : '';
    previous = 'battle';
    if (marked.includes(item.battle)) {
      parts.push(text, h('mark', { title: battleName(item) }, item.letters));
      text = '';
    } else {
      text += item.letters;
    }
  }
  parts.push(text, ...(cut ? textDescriptions(words().echoTotal(battles)) : []));
  return parts.filter((part) => part !== '');
}

// slots and partStarts: the record as the core read it; openGroup: the
// text of a group still open at the end ("[BC"), shown as being entered,
// '' when none; marked: battles to point out (a slip's).
export function showEcho(slots, partStarts, openGroup = '', marked = []) {
  const starts = partStarts.length > 0 ? partStarts : [0];
  const items = echoItems(slots, starts, kEchoItems);
  const cut = items.length < slots.length + starts.length - 1;
  const last = items.at(-1);
  const before = !last ? '' : last.wipe ? ' ' : ', ';
  // Written in place: a tap changes its text, seldom its shape.
  patchChildrenOf(byId('echo'), JSON.stringify([language(), items, cut, slots.length, marked, openGroup]), () => [
    ...echoParts(items, cut, slots.length, marked),
    openGroup === '' ? null : h('span', { class: 'entering' }, `${before}${openGroup}… ${words().entering}`),
  ]);
}

export function clearProblem() {
  const box = byId('problem');
  if (!box.hidden) {
    box.hidden = true;
    box.className = 'problem';
    box.replaceChildren();
  }
}

// The program's own diagnostic, and the record with its offending
// character marked. The program reads the part of the record that holds
// it (a wipe-out mark is no character of the program's), so the record is
// shown here whole, the mark at the answer's errorIndex: every character
// before it is ASCII, so the index counts characters too.
export function showInvalid(diagnostic, record, errorIndex) {
  const [message = ''] = diagnostic.split('\n');
  const offending = record.slice(errorIndex, errorIndex + 1);
  const mark = el('mark', {}, offending === '' ? ' ' : offending);
  // The text and its caret stay on their lines, one above the other; a long
  // text scrolls sideways to the marked character.
  const lines = el('pre', {}, record.slice(0, errorIndex), mark, record.slice(errorIndex + 1), `\n${' '.repeat(errorIndex)}^`);
  const w = words();
  const box = byId('problem');
  box.className = 'problem invalid';
  box.replaceChildren(
    el('p', {}, el('strong', {}, message)),
    lines,
    el(
      'p',
      {},
      offending === '' ? w.unclosedGroup : offending === '/' ? w.wipeInGroup(errorIndex + 1) : w.badCharacter(errorIndex + 1, offending),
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
