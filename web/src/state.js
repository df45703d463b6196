// The record and the options, kept across reloads and carried by the
// address: #p=<pattern>&m=<n>&b=<n>&a=<n>, the pattern percent-encoded and
// "a" absent while the pair forecast is off.

const kStorageKey = 'skirmcast.state';

export function emptyState() {
  return { pattern: '', listLimit: '', forecastBattles: '', pairMinimum: null };
}

// A number as the options take it; anything else reads as the default ('').
function numberText(value) {
  return typeof value === 'string' && /^-?\d{1,10}$/.test(value) ? value : '';
}

function stateFrom(read) {
  const pattern = read('p');
  const pair = read('a');
  return {
    pattern: typeof pattern === 'string' ? pattern : '',
    listLimit: numberText(read('m')),
    forecastBattles: numberText(read('b')),
    pairMinimum: typeof pair === 'string' ? numberText(pair) : null,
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

export function loadStoredState(storage) {
  try {
    const stored = JSON.parse(storage.getItem(kStorageKey) ?? 'null');
    return stored && typeof stored === 'object' ? stateFrom((key) => stored[key]) : null;
  } catch {
    return null;
  }
}

export function storeState(storage, state) {
  const { pattern: p, listLimit: m, forecastBattles: b, pairMinimum: a } = state;
  try {
    storage.setItem(kStorageKey, JSON.stringify(a === null ? { p, m, b } : { p, m, b, a }));
  } catch {
    // Private browsing or a full storage: the address still carries it all.
  }
}
