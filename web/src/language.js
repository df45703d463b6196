// Which language the page shows, without its words: the script that runs
// before the first paint needs the choice, not the texts.

export const kLanguageCodes = Object.freeze(['ja', 'en']);
const kLanguageKey = 'skirmcast.lang';

// stored: what the device kept (anything at all); preferred: the browser's
// languages, most wanted first. Japanese for a browser that puts Japanese
// before English; English for every other player, who reads it sooner.
export function chooseLanguage(stored, preferred) {
  if (typeof stored === 'string' && kLanguageCodes.includes(stored)) {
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
