// The page's language: Japanese or English, every text from words-ja.js or
// words-en.js. A player's choice (in the settings) is kept on the device;
// until there is one, the browser's own preference decides.

import en from './words-en.js';
import ja from './words-ja.js';

export const kLanguages = Object.freeze({ ja, en });
const kLanguageKey = 'skirmcast.lang';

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

// stored: what the device kept (anything at all); preferred: the browser's
// languages, most wanted first. Japanese for a browser that puts Japanese
// before English; English for every other player, who reads it sooner.
export function chooseLanguage(stored, preferred) {
  if (typeof stored === 'string' && Object.hasOwn(kLanguages, stored)) {
    return stored;
  }
  for (const tag of Array.isArray(preferred) ? preferred : []) {
    const code = String(tag).toLowerCase();
    if (code === 'ja' || code.startsWith('ja-')) {
      return 'ja';
    }
    if (code === 'en' || code.startsWith('en-')) {
      return 'en';
    }
  }
  return 'en';
}

export function storedLanguage(storage) {
  try {
    return storage?.getItem(kLanguageKey) ?? null;
  } catch {
    return null;
  }
}

// Returns false when the device would not keep it.
export function keepLanguage(storage, code) {
  try {
    storage.setItem(kLanguageKey, code);
    return true;
  } catch {
    return false;
  }
}

// Texts with pieces kept on one line ({ keep: text }) as plain text.
export function plainText(pieces) {
  return [pieces]
    .flat(Infinity)
    .map((piece) => (piece === null || piece === undefined ? '' : typeof piece === 'string' ? piece : piece.keep))
    .join('');
}
