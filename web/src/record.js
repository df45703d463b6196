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

export function closeGroup(text) {
  return isGroupOpen(text) ? `${text}]` : text;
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
