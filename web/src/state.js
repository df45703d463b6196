// The record and the options, kept across reloads and carried by the
// address: #p=<pattern>&m=<n>&b=<n>&a=<n>, the pattern percent-encoded and
// "a" absent while the pair forecast is off.

const kStorageKey = 'skirmcast.state';

export function emptyState() {
  return { pattern: '', listLimit: '', forecastBattles: '', pairMinimum: null };
}

// The record as the text field can hold it and the core can read it alike.
// Control characters go: the field drops line breaks, a NUL would end the
// program's text early, and none of them can be seen. Everything else stays,
// so that a typo still gets the program's diagnostic with its character
// marked. limit: the longest record the core reads (it says so when it has
// loaded); a longer one would show battles the core never saw.
export function cleanPattern(text, limit = Infinity) {
  const kept = text.replace(/[\u0000-\u001f\u007f-\u009f]|[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g, '');
  return kept.length > limit ? kept.slice(0, limit) : kept;
}

// What a number field can hold: the HTML form of a floating-point number.
const kFieldNumber = /^-?(?:\d+|\d*\.\d+)(?:[eE][+-]?\d+)?$/;
// White space before a signed whole number: the program reads " 7" and "+5"
// as 7 and 5, but a number field cannot hold them.
const kPaddedWhole = /^[ \t\n\v\f\r]*\+?(-?\d+)$/;

// An option's text from a link or storage, as a number field can hold it.
// A whole number with white space or a "+" before it is written without
// them (the one thing a field cannot show that the program reads the same
// way); another text a number field can hold ("1e3", "2.5", "99999999999")
// stays, and the core's answer says what the program makes of it; the
// rest is unset. Only the text's form is looked at here: its value and
// range are the core's to judge.
function optionText(value) {
  if (typeof value !== 'string' || value === '') {
    return '';
  }
  const padded = kPaddedWhole.exec(value);
  if (padded) {
    return padded[1];
  }
  return kFieldNumber.test(value) ? value : '';
}

function stateFrom(read) {
  const pattern = read('p');
  const pair = read('a');
  return {
    pattern: typeof pattern === 'string' ? cleanPattern(pattern) : '',
    listLimit: optionText(read('m')),
    forecastBattles: optionText(read('b')),
    pairMinimum: typeof pair === 'string' ? optionText(pair) : null,
  };
}

// Percent-decoding only: a "+" stays a "+", as the pattern was typed.
function decode(text) {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

// The state an address holds, or null if it holds none.
export function stateFromHash(hash) {
  const params = new Map();
  for (const part of hash.replace(/^#/, '').split('&')) {
    const at = part.indexOf('=');
    const key = at < 0 ? part : part.slice(0, at);
    if (!params.has(key)) {
      params.set(key, at < 0 ? '' : decode(part.slice(at + 1)));
    }
  }
  if (!['p', 'm', 'b', 'a'].some((key) => params.has(key))) {
    return null;
  }
  return stateFrom((key) => params.get(key));
}

export function hashFromState(state) {
  const parts = [`p=${encodeURIComponent(state.pattern)}`];
  if (state.listLimit !== '') {
    parts.push(`m=${state.listLimit}`);
  }
  if (state.forecastBattles !== '') {
    parts.push(`b=${state.forecastBattles}`);
  }
  if (state.pairMinimum !== null) {
    parts.push(`a=${state.pairMinimum}`);
  }
  return `#${parts.join('&')}`;
}

// The address's record written the page's way ('' when it holds none), to
// compare addresses however they were typed.
export function normalHash(hash) {
  const state = stateFromHash(hash);
  return state ? hashFromState(state) : '';
}

// A run's name as runs.js makes it.
const kRunId = /^[0-9a-z]{1,32}$/;

// storage: the browser's storage, or null where the browser refuses it.
// Returns { state, over, run } with the address the record was typed over
// and the run it belongs to (null if not named), or null when nothing
// usable is stored.
export function loadStoredState(storage) {
  try {
    const stored = JSON.parse(storage?.getItem(kStorageKey) ?? 'null');
    if (!stored || typeof stored !== 'object') {
      return null;
    }
    return {
      state: stateFrom((key) => stored[key]),
      over: typeof stored.over === 'string' ? stored.over : '',
      run: typeof stored.r === 'string' && kRunId.test(stored.r) ? stored.r : null,
    };
  } catch {
    return null;
  }
}

// Keeps the record with the address it was typed over and its run's name.
// Returns false when the browser would not keep it (site data blocked,
// storage full); the record kept before then goes too, so that no reload
// can bring back an older record than the one on screen.
export function storeState(storage, state, over, run = null) {
  const { pattern: p, listLimit: m, forecastBattles: b, pairMinimum: a } = state;
  const kept = a === null ? { p, m, b, over } : { p, m, b, a, over };
  if (run !== null) {
    kept.r = run;
  }
  try {
    storage.setItem(kStorageKey, JSON.stringify(kept));
    return true;
  } catch {
    try {
      storage?.removeItem(kStorageKey);
    } catch {
      // Nothing can be read back either.
    }
    return false;
  }
}

// The record a page starts from. The address is the source of truth; what
// the tab and the device kept fills in only when it holds none. One case
// reads the tab first: a reload while the address is still catching up with
// the last taps (it follows a moment after each answer). The tab's record
// then names the very address it was typed over.
export function initialState({ hash, reloaded, tab, device }) {
  const linked = stateFromHash(hash);
  if (linked) {
    return reloaded && tab && tab.over !== '' && tab.over === hashFromState(linked) ? tab.state : linked;
  }
  return tab?.state ?? device?.state ?? emptyState();
}

// The run a page starts in: the one its record was stored with, found in
// the tab first, then on the device, then among the kept runs; else a new
// one (newRun()). stored: what loadStoredState gave for each place.
export function initialRun(state, stored, keptRunOf, newRun) {
  const hash = hashFromState(state);
  for (const place of stored) {
    if (place?.run && hashFromState(place.state) === hash) {
      return place.run;
    }
  }
  return keptRunOf(state) ?? newRun();
}
