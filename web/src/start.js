// Where a page starts: the language it shows and the record it opens with,
// read alike by the script that runs before the first paint
// (first-paint.js) and by the page's own, so that the two never differ.

import { chooseLanguage, storedLanguage } from './language.js';
import { optionArgs } from './query.js';
import { initialState, loadStoredState } from './state.js';

// The browser's storage, or null where site data is blocked: reading the
// property itself throws then.
function browserStorage(name) {
  try {
    return window[name];
  } catch {
    return null;
  }
}

export function startingPoint() {
  const tabStorage = browserStorage('sessionStorage');
  const deviceStorage = browserStorage('localStorage');
  const stored = { tab: loadStoredState(tabStorage), device: loadStoredState(deviceStorage) };
  const state = initialState({
    hash: location.hash,
    reloaded: performance.getEntriesByType('navigation')[0]?.type === 'reload',
    ...stored,
  });
  const language = chooseLanguage(storedLanguage(deviceStorage), navigator.languages ?? [navigator.language]);
  return { tabStorage, deviceStorage, stored, state, language };
}

// Whether the answer the build wrote into the page, to the empty record
// with no option, is the one this state asks.
export function asksFirstAnswer(state) {
  return state.pattern === '' && optionArgs(state).length === 0;
}
