// The slip box: when no position fits, the battles whose change brings
// positions back, likeliest first (the core's ranking), each with a fix in
// one tap. It belongs to the answer it was drawn for: a new answer replaces
// it, and its fixes act on the battles it names, whatever came in since.

import { byId, el } from './dom.js';
import { fixLabel, slipIntro, slipLine } from './glance-text.js';

// The likeliest few in view; the rest one tap away, so that the keys stay
// on screen on a phone.
const kShownAtOnce = 3;

function groupItem(group, slots, fix) {
  const button = el('button', { type: 'button', class: 'secondary fix' }, fixLabel(group));
  button.addEventListener('click', () => fix(group));
  return el('li', {}, el('span', {}, slipLine(group, slots)), button);
}

// slip: the core's, or undefined when the core has none to give; slots: the
// answered record's; fix(group): writes the group's formations into its
// battles.
export function showSlip(slip, slots, fix) {
  const parts = [el('p', {}, slipIntro(slip))];
  const groups = slip?.groups ?? [];
  if (groups.length > 0) {
    const items = groups.map((group) => groupItem(group, slots, fix));
    parts.push(el('ol', { class: 'slips' }, items.slice(0, kShownAtOnce)));
    if (items.length > kShownAtOnce) {
      parts.push(
        el(
          'details',
          {},
          el('summary', {}, `ほかに${items.length - kShownAtOnce}通り`),
          el('ol', { class: 'slips', start: kShownAtOnce + 1 }, items.slice(kShownAtOnce)),
        ),
      );
    }
    parts.push(el('p', { class: 'note' }, '直さずに入力を続けても、入力のたびに絞り込み直します。'));
  }
  const box = el(
    'div',
    { class: 'slip', 'data-testid': 'slip', 'data-battles': (slip?.battles ?? []).join(',') },
    parts,
  );
  byId('slip-slot').replaceChildren(box);
}

export function clearSlip() {
  byId('slip-slot').replaceChildren();
}
