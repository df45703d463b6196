// Entry battle by battle: the on-screen keys, and on a keyboard A to D, ".",
// "[", "]", "/" (a wipe-out) and Backspace wherever the focus is not in a
// text field.

import { byId, setText } from './dom.js';
import { canCloseGroup, isGroupOpen } from './record.js';
import { words } from './words.js';

const kKeyboardKeys = new Set(['A', 'B', 'C', 'D', '.', '[', ']', '/']);

function typingInAField(target) {
  return target instanceof HTMLElement && (target.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT'].includes(target.tagName));
}

// actions: { key(k), undo() } (the clear key asks first: view-clear.js)
export function bindKeypad(actions) {
  for (const button of document.querySelectorAll('.key[data-key]')) {
    button.addEventListener('click', () => actions.key(button.dataset.key));
  }
  byId('undo').addEventListener('click', actions.undo);
  document.addEventListener('keydown', (event) => {
    if (event.ctrlKey || event.metaKey || event.altKey || typingInAField(event.target) || document.querySelector('dialog[open]')) {
      return;
    }
    const key = event.key.length === 1 ? event.key.toUpperCase() : event.key;
    if (kKeyboardKeys.has(key)) {
      event.preventDefault();
      actions.key(key);
    } else if (key === 'Backspace') {
      event.preventDefault();
      actions.undo();
    }
  });
}

// The page's keys by their data-key, looked up once: every tap asks.
const keys = new Map();
function keyButton(k) {
  if (!keys.has(k)) {
    keys.set(k, document.querySelector(`.key[data-key="${k}"]`));
  }
  return keys.get(k);
}

// The keys that make sense for the record as it stands; "]" says why it
// cannot be pressed (no group open, or none of its letters yet).
export function showKeypadState(text) {
  const open = isGroupOpen(text);
  const closable = canCloseGroup(text);
  const disable = (button, disabled) => {
    if (button.disabled !== disabled) {
      button.disabled = disabled;
    }
  };
  disable(keyButton('.'), open);
  disable(keyButton('['), open);
  disable(keyButton('/'), open);
  if (keyButton('[').classList.contains('open') !== open) {
    keyButton('[').classList.toggle('open', open);
  }
  disable(keyButton(']'), !closable);
  setText(byId('close-reason'), closable ? '' : open ? words().closeNeedsLetter : words().closeNeedsGroup);
  disable(byId('undo'), text === '');
  disable(byId('clear'), text === '');
}
