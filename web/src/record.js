// The record of battles, kept as text in the pattern language and edited a
// battle at a time: a letter A to D, "." for any, or a group "[BC]".

// A group is open when its "[" has no "]" after it yet.
export function isGroupOpen(text) {
  return text.lastIndexOf('[') > text.lastIndexOf(']');
}

// Adds one battle's formation, or a letter to the open group. "." is a whole
// battle and cannot stand inside a group.
export function addFormation(text, key) {
  if (key === '.' && isGroupOpen(text)) {
    return text;
  }
  return text + key;
}

export function openGroup(text) {
  return isGroupOpen(text) ? text : `${text}[`;
}

// A group with no letter fits no battle at all: it cannot be closed empty.
export function canCloseGroup(text) {
  return isGroupOpen(text) && !text.endsWith('[');
}

export function closeGroup(text) {
  return canCloseGroup(text) ? `${text}]` : text;
}

// The text of the last battle: a closed group whole, otherwise the last
// character (a letter of a group still open counts on its own).
export function lastBattle(text) {
  if (text.endsWith(']')) {
    const open = text.lastIndexOf('[');
    if (open >= 0) {
      return text.slice(open);
    }
  }
  return text.slice(-1);
}

export function withoutLastBattle(text) {
  return text.slice(0, text.length - lastBattle(text).length);
}

// Where each battle stands in the text: [start, end) per battle, a group
// with its brackets. A group still open at the end is no battle yet.
export function battleSpans(text) {
  const spans = [];
  for (let at = 0; at < text.length; ) {
    if (text[at] === '[') {
      const close = text.indexOf(']', at);
      if (close < 0) {
        break;
      }
      spans.push([at, close + 1]);
      at = close + 1;
    } else {
      spans.push([at, at + 1]);
      at += 1;
    }
  }
  return spans;
}

// The text with battle number `battle` (1-based) written as `formation`
// (a letter or "."); the text itself if it has no such battle.
export function withBattle(text, battle, formation) {
  const span = battleSpans(text)[battle - 1];
  return span ? text.slice(0, span[0]) + formation + text.slice(span[1]) : text;
}

// The text up to and including battle number `battle`: what a fix offered
// for that battle has to find unchanged to still mean the same battle.
export function throughBattle(text, battle) {
  const span = battleSpans(text)[battle - 1];
  return span ? text.slice(0, span[1]) : null;
}

// The text without a group still open at its end: what the core can answer
// while the group is being entered.
export function withoutOpenGroup(text) {
  return isGroupOpen(text) ? text.slice(0, text.lastIndexOf('[')) : text;
}
