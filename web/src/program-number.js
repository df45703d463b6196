// The numbers of options -m, -b and -a as the program reads them: white
// space first, one sign, then digits to the very end of the text, the value
// held at the limits of a 32-bit integer. A link's and a field's text is read
// the same way, so that the page and the program never differ on a number.

const kProgramNumber = /^[ \t\n\v\f\r]*([+-]?)(\d*)$/;
const kLargest = 2 ** 31 - 1;

// The value, or null when the program rejects the text (no digits after
// something, or anything after the digits). An empty text is 0 to the
// program; callers that give it another meaning check for it first.
export function readNumber(text) {
  const match = kProgramNumber.exec(text);
  if (!match || (match[2] === '' && text !== '')) {
    return null;
  }
  const magnitude = Math.min(Number(match[2]), kLargest + (match[1] === '-' ? 1 : 0));
  return match[1] === '-' ? -magnitude || 0 : magnitude;
}

// What an option's note has to say about the text typed for it: nothing,
// that it is not a whole number, or that the whole number is out of range.
// effective: the value the core took.
export function numberProblem(typed, effective) {
  if (typed === '') {
    return null;
  }
  const value = readNumber(typed);
  if (value === null) {
    return 'whole';
  }
  return value === effective ? null : 'range';
}
