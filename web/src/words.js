// The page's language: Japanese or English, every text from words-ja.js or
// words-en.js. A player's choice (in the settings) is kept on the device;
// until there is one, the browser's own preference decides.

import en from './words-en.js';
import ja from './words-ja.js';

export { chooseLanguage, keepLanguage, storedLanguage } from './language.js';

export const kLanguages = Object.freeze({ ja, en });

let current = 'ja';

// The texts of the language shown.
export function words() {
  return kLanguages[current];
}

export function language() {
  return current;
}

export function setLanguage(code) {
  if (Object.hasOwn(kLanguages, code)) {
    current = code;
  }
}

// Texts with pieces kept on one line ({ keep: text }) as plain text.
export function plainText(pieces) {
  return [pieces]
    .flat(Infinity)
    .map((piece) => (piece === null || piece === undefined ? '' : typeof piece === 'string' ? piece : piece.keep))
    .join('');
}
