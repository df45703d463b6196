// How the page writes the core's numbers: the way the report writes them.

// A position as four upper-case hexadecimal digits and "h" (14C0h).
export function hexPosition(position) {
  return `${(position & 0xffff).toString(16).toUpperCase().padStart(4, '0')}h`;
}

// A slot's formations in the order A to D ("." is ABCD, an empty group nothing).
export function slotLetters(slot) {
  return ['A', 'B', 'C', 'D'].filter((_, bit) => (slot >> bit) & 1).join('');
}

// Six fixed formations, bit q for the draw at position + q: "A, B, B, A, A, B".
export function stretchLetters(bits) {
  return Array.from({ length: 6 }, (_, q) => ((bits >> q) & 1 ? 'B' : 'A')).join(', ');
}

// One formatter for all: making one per number costs a good part of a frame
// in a table of a hundred rows. Made when first needed: the first one costs
// a phone's thread tens of milliseconds, which a first visit's count (it
// needs none) should not wait for.
let grouped = null;

export function groupedNumber(value) {
  grouped ??= new Intl.NumberFormat('ja-JP');
  return grouped.format(value);
}

// A share as a whole percentage for labels; 0 < share < 1 % shows as "<1%".
export function percent(part, whole) {
  if (whole === 0 || part === 0) {
    return '0%';
  }
  const value = Math.round((part / whole) * 100);
  return value === 0 ? '<1%' : `${value}%`;
}
