// The slip box: when no position fits, the battles whose change brings
// positions back, likeliest first (the core's ranking), each with a fix in
// one tap. It belongs to the latest answer: a new answer with another
// finding replaces it, and its fixes act on the battles it names, whatever
// came in since.

import { byId, el } from './dom.js';
import { fixLabel, slipIntro, slipLine } from './glance-text.js';
import { textNodes } from './view-words.js';
import { language, words } from './words.js';

// The likeliest few in view, the rest one tap away, so that the keys stay
// on screen on a phone. A phone on its side (the layout styles.css gives
// it) has room above the keys for one fix whole.
const kShownAtOnce = 3;
const kShownOnItsSide = 1;
const kOnItsSide = '(orientation: landscape) and (max-height: 560px) and (max-width: 899px)';

let drawn = null; // { slip, battles, fix }, redrawn when the phone turns

// fix: the fix of the answer the box was drawn for; while the box stays
// on screen for later answers with the same finding, theirs.
function groupItem(group, fix) {
  const button = el('button', { type: 'button', class: 'secondary fix' }, fixLabel(group));
  button.addEventListener('click', () => (drawn?.fix ?? fix)(group));
  return el('li', {}, el('span', {}, textNodes(slipLine(group))), button);
}

function draw() {
  const { slip, battles, fix } = drawn;
  const shownAtOnce = matchMedia(kOnItsSide).matches ? kShownOnItsSide : kShownAtOnce;
  // The same box for the same finding is left as it is (its fixes act on
  // the record of the latest answer: see fixSlip in app.js).
  const slot = byId('slip-slot');
  const content = JSON.stringify([language(), slip, battles, shownAtOnce]);
  if (slot.skirmcastDrawn === content) {
    return;
  }
  slot.skirmcastDrawn = content;
  const parts = [el('p', {}, slipIntro(slip))];
  const groups = slip?.groups ?? [];
  if (groups.length > 0) {
    const items = groups.map((group) => groupItem(group, fix));
    parts.push(el('ol', { class: 'slips' }, items.slice(0, shownAtOnce)));
    if (items.length > shownAtOnce) {
      parts.push(
        el(
          'details',
          { class: 'more-slips' },
          el('summary', {}, words().slipMore(items.length - shownAtOnce)),
          el('ol', { class: 'slips', start: shownAtOnce + 1 }, items.slice(shownAtOnce)),
        ),
      );
    }
    parts.push(el('p', { class: 'note' }, words().slipGoOn));
  }
  const box = el(
    'div',
    { class: 'slip', 'data-testid': 'slip', 'data-battles': battles.join(',') },
    parts,
  );
  slot.replaceChildren(box);
}

// slip: the core's finding (its groups name each battle by part and
// battle in part, with what was entered and what the sequence brought);
// battles: those whose "." brings near fits in; fix(group): writes the
// group's formations into its battles.
export function showSlip(slip, battles, fix) {
  drawn = { slip, battles, fix };
  draw();
}

export function clearSlip() {
  drawn = null;
  const slot = byId('slip-slot');
  if (slot.firstChild) {
    slot.skirmcastDrawn = undefined;
    slot.replaceChildren();
  }
}

export function bindSlip() {
  matchMedia(kOnItsSide).addEventListener('change', () => drawn && draw());
}
