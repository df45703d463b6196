// The record of a run, kept as text in the pattern language and edited a
// battle at a time: a letter A to D, "." for any, or a group "[BC]"; and a
// wipe-out, "/", between the parts of the run it separates (the sequence
// goes back to where the record began). The console companion edits its
// record by the same rules (tests/fixtures/record_keys.txt holds both).

export const kWipeOut = '/';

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

// A wipe-out stands between battles, never inside a group.
export function addWipeOut(text) {
  return isGroupOpen(text) ? text : text + kWipeOut;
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

// The edit a key makes: A to D (upper case), ".", "[", "]" and the
// wipe-out "/". A key that cannot act where the record stands leaves it
// as it is.
export function keyEdit(key) {
  switch (key) {
    case '[':
      return openGroup;
    case ']':
      return closeGroup;
    case kWipeOut:
      return addWipeOut;
    default:
      return (text) => addFormation(text, key);
  }
}

// The text of the last battle or wipe-out: a closed group whole, otherwise
// the last character (a letter of a group still open counts on its own).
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

// Where each battle stands in the text and which it is as the player
// entered it: { start, end } of its text (a group with its brackets), its
// part (0 before the first wipe-out) and its number in that part. A
// wipe-out mark is no battle; a group still open at the end is none yet.
export function battlePlaces(text) {
  const places = [];
  let part = 0;
  let inPart = 0;
  for (let at = 0; at < text.length; ) {
    let end = at + 1;
    if (text[at] === kWipeOut) {
      part += 1;
      inPart = 0;
      at = end;
      continue;
    }
    if (text[at] === '[') {
      const close = text.indexOf(']', at);
      if (close < 0) {
        break;
      }
      end = close + 1;
    }
    inPart += 1;
    places.push({ start: at, end, part, inPart });
    at = end;
  }
  return places;
}

// [start, end) of each battle's text, numbered among all battles.
export function battleSpans(text) {
  return battlePlaces(text).map(({ start, end }) => [start, end]);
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
