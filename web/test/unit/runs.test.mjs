// The recent runs kept in the browser, and everything the page reads back
// at start (stored runs, the stored record, the language, the address),
// fed with what a browser may really hold: other versions' data, a write
// cut short, a hand-edited link. The page must read what it can, drop the
// rest, and never lose the record on screen.

import assert from 'node:assert/strict';
import { test } from 'node:test';
import { battleSpans } from '../../src/record.js';
import { kRunsKept, keepRun, loadRuns, newRunId, runOf } from '../../src/runs.js';
import { cleanPattern, emptyState, hashFromState, initialRun, initialState, loadStoredState, stateFromHash, storeState } from '../../src/state.js';
import { chooseLanguage, storedLanguage } from '../../src/words.js';
import { randomSource, seeds } from '../random.mjs';

// A browser's storage in memory; `room` bytes at most, as a full disk
// leaves.
function memoryStorage(room = Infinity) {
  const store = new Map();
  const used = () => [...store].reduce((sum, [key, value]) => sum + key.length + value.length, 0);
  return {
    store,
    getItem: (key) => (store.has(key) ? store.get(key) : null),
    setItem(key, value) {
      const before = store.get(key);
      store.set(key, String(value));
      if (used() > room) {
        before === undefined ? store.delete(key) : store.set(key, before);
        throw new DOMException('full', 'QuotaExceededError');
      }
    },
    removeItem: (key) => store.delete(key),
  };
}

// A record as the page holds one: cleaned as every record it reads is.
const record = (pattern, options = {}) => ({ ...emptyState(), pattern: cleanPattern(pattern), ...options });

test('runs are kept newest first, a few of them, each as its record stands', () => {
  const storage = memoryStorage();
  for (let n = 0; n < kRunsKept + 3; n += 1) {
    assert.equal(keepRun(storage, { id: `r${n}`, state: record('AB'.repeat(n + 1)), count: n }, 1000 + n), true);
  }
  const runs = loadRuns(storage);
  assert.equal(runs.length, kRunsKept);
  assert.deepEqual(runs.map((run) => run.id), Array.from({ length: kRunsKept }, (_, i) => `r${kRunsKept + 2 - i}`));
  assert.deepEqual(runs[0], { id: 'r12', hash: '#p=ABABABABABABABABABABABABAB', battles: 26, count: 12, at: 1012 });

  // The same run again: one entry, moved to the front; a count not known
  // now keeps the one known for the same record, and only for it.
  keepRun(storage, { id: 'r5', state: record('ABABABABABAB'), count: null }, 2000);
  assert.deepEqual(loadRuns(storage)[0], { id: 'r5', hash: '#p=ABABABABABAB', battles: 12, count: 5, at: 2000 });
  keepRun(storage, { id: 'r5', state: record('ABABABABABABC', { listLimit: '3' }), count: null }, 2001);
  assert.deepEqual(loadRuns(storage)[0], { id: 'r5', hash: '#p=ABABABABABABC&m=3', battles: 13, count: null, at: 2001 });
  assert.equal(runOf(loadRuns(storage), record('ABABABABABABC', { listLimit: '3' })), 'r5');
  assert.equal(runOf(loadRuns(storage), record('ABABABABABABC')), null);

  // Emptied (every battle taken back), it leaves the list.
  keepRun(storage, { id: 'r5', state: record('[B'), count: 0 }, 2002);
  assert.equal(loadRuns(storage).some((run) => run.id === 'r5'), false);
});

test('a full storage makes room for the run on screen with the oldest runs, and says when it cannot', () => {
  const storage = memoryStorage(700);
  for (let n = 0; n < 8; n += 1) {
    keepRun(storage, { id: `old${n}`, state: record('C'.repeat(60)), count: 1 }, n);
  }
  const before = loadRuns(storage).length;
  assert.ok(before >= 3 && before < 8, `${before} runs fit`);
  assert.equal(keepRun(storage, { id: 'now', state: record('D'.repeat(200)), count: 7 }, 100), true);
  const runs = loadRuns(storage);
  assert.equal(runs[0].id, 'now');
  assert.ok(runs.length < before + 1, 'an older run made room');
  // The newest of the older runs stay.
  assert.deepEqual(runs.slice(1).map((run) => run.id), runs.slice(1).map((run) => run.id).sort().reverse());

  assert.equal(keepRun(memoryStorage(50), { id: 'now', state: record('D'.repeat(200)), count: 7 }), false);
  assert.equal(keepRun(null, { id: 'now', state: record('D'), count: 7 }), false);
  assert.deepEqual(loadRuns(null), []);
});

// Text as a browser may hold it: any characters, the separators a link
// uses, escapes good and bad, pieces of records.
function randomText(random, length = random.below(40)) {
  const pieces = ['A', 'b', '.', '[', ']', '[BC]', '%', '%5B', '%E3%81', '&', '=', '#', 'p=', 'm=', 'a', '\u0000', '\n', '表', '\ud800', '😀', '-h', ' ', '+'];
  let text = '';
  for (let n = 0; n < length; n += 1) {
    text += random.next() < 0.8 ? random.pick(pieces) : String.fromCharCode(random.below(0x3000));
  }
  return text;
}

function randomValue(random, depth = 0) {
  const kinds = ['string', 'number', 'null', 'bool', 'array', 'object', 'record'];
  switch (random.pick(depth > 2 ? kinds.slice(0, 4) : kinds)) {
    case 'string':
      return randomText(random);
    case 'number':
      return random.pick([0, -1, 1.5, 1e300, -1e300, 65537, 2 ** 53, NaN, Date.now(), random.below(100)]);
    case 'null':
      return null;
    case 'bool':
      return random.next() < 0.5;
    case 'array':
      return Array.from({ length: random.below(4) }, () => randomValue(random, depth + 1));
    case 'record':
      return { p: randomText(random), m: randomValue(random, 3), b: randomValue(random, 3), r: randomValue(random, 3), over: randomText(random) };
    default:
      return Object.fromEntries(['id', 'hash', 'count', 'at', 'battles', 'p', 'r'].filter(() => random.next() < 0.6).map((key) => [key, randomValue(random, depth + 1)]));
  }
}

// A stored list of runs: well-formed, mixed with junk, or cut short where a
// write stopped.
function randomRunsText(random) {
  const entries = Array.from({ length: random.below(14) }, () =>
    random.next() < 0.6
      ? {
          id: random.next() < 0.9 ? newRunId(random.below(2 ** 40), random.next) : randomText(random, 5),
          hash: random.next() < 0.7 ? hashFromState(record(randomText(random))) : randomText(random),
          count: random.next() < 0.8 ? random.below(70000) : randomValue(random),
          at: random.next() < 0.8 ? random.below(2 ** 41) : randomValue(random),
        }
      : randomValue(random),
  );
  const text = JSON.stringify(random.next() < 0.9 ? entries : randomValue(random));
  return random.next() < 0.3 ? text.slice(0, random.below(text.length + 1)) : text;
}

test('whatever the stored runs hold, the list read back is usable, and the run on screen is kept whole', () => {
  for (const seed of seeds(300)) {
    const random = randomSource(seed);
    const storage = memoryStorage();
    storage.store.set('skirmcast.runs', randomRunsText(random));
    let runs;
    assert.doesNotThrow(() => {
      runs = loadRuns(storage);
    }, `seed ${seed}`);
    assert.ok(runs.length <= kRunsKept, `seed ${seed}`);
    assert.equal(new Set(runs.map((run) => run.id)).size, runs.length, `seed ${seed}`);
    for (const [i, run] of runs.entries()) {
      const state = stateFromHash(run.hash);
      assert.ok(state && hashFromState(state) === run.hash, `seed ${seed}: ${run.hash}`);
      assert.equal(run.battles, battleSpans(state.pattern).length, `seed ${seed}`);
      assert.ok(run.battles > 0, `seed ${seed}`);
      assert.ok(run.count === null || (Number.isSafeInteger(run.count) && run.count >= 0 && run.count <= 65536), `seed ${seed}`);
      // Every time can be shown as a date.
      assert.doesNotThrow(() => new Intl.DateTimeFormat('ja', { month: 'short', day: 'numeric' }).format(run.at), `seed ${seed}`);
      assert.ok(i === 0 || runs[i - 1].at >= run.at, `seed ${seed}`);
    }

    // The run on screen goes in whole, whatever was there, and stays first
    // whatever times the others claim.
    const shown = record(randomText(random, 1 + random.below(30)).replace(/[^A-D.]/g, '') || 'A');
    const id = newRunId(random.below(2 ** 40), random.next);
    assert.equal(keepRun(storage, { id, state: shown, count: 3 }, 5), true, `seed ${seed}`);
    const kept = loadRuns(storage).find((run) => run.id === id);
    assert.equal(kept?.hash, hashFromState(shown), `seed ${seed}`);
    assert.equal(runOf(loadRuns(storage), shown), id, `seed ${seed}`);
  }
});

test('whatever the stored record, language and address hold, the page starts from one of them whole', () => {
  for (const seed of seeds(300)) {
    const random = randomSource(seed);
    const places = ['tab', 'device'].map(() => {
      const storage = memoryStorage();
      const stored = random.next() < 0.7 ? JSON.stringify(randomValue(random)) : JSON.stringify({ p: randomText(random), r: randomValue(random) });
      storage.store.set('skirmcast.state', random.next() < 0.3 ? stored.slice(0, random.below(stored.length + 1)) : stored);
      storage.store.set('skirmcast.lang', randomText(random, 3));
      return storage;
    });
    const hash = random.next() < 0.5 ? `#${randomText(random)}` : hashFromState(record(randomText(random)));
    let tab;
    let device;
    let linked;
    assert.doesNotThrow(() => {
      [tab, device] = places.map(loadStoredState);
      linked = stateFromHash(hash);
    }, `seed ${seed}`);
    for (const place of [tab, device]) {
      assert.ok(place === null || (typeof place.state.pattern === 'string' && (place.run === null || /^[0-9a-z]+$/.test(place.run))), `seed ${seed}`);
    }
    // A link read back is the link the page writes for it.
    if (linked) {
      assert.deepEqual(stateFromHash(hashFromState(linked)), linked, `seed ${seed}: ${hash}`);
    }
    const state = initialState({ hash, reloaded: random.next() < 0.5, tab, device });
    const sources = [linked, tab?.state, device?.state, emptyState()].filter(Boolean).map(hashFromState);
    assert.ok(sources.includes(hashFromState(state)), `seed ${seed}`);
    const run = initialRun(state, [tab, device], () => null, () => 'fresh');
    assert.match(run, /^[0-9a-z]+$/, `seed ${seed}`);
    assert.ok(['ja', 'en'].includes(chooseLanguage(storedLanguage(places[0]), [randomText(random, 2)])), `seed ${seed}`);
  }
});

test('the record on screen is stored with its run, and a page starts in the run it was stored with', () => {
  const tabStorage = memoryStorage();
  const deviceStorage = memoryStorage();
  const shown = record('CBCDA', { pairMinimum: '' });
  storeState(tabStorage, shown, '#p=CBCD', 'tabrun');
  storeState(deviceStorage, record('AAB'), '', 'devicerun');
  const [tab, device] = [tabStorage, deviceStorage].map(loadStoredState);
  const kept = [{ id: 'keptrun', hash: hashFromState(record('DDD')), battles: 3, count: 1, at: 1 }];
  const cases = [
    [shown, 'tabrun'],
    [record('AAB'), 'devicerun'],
    [record('DDD'), 'keptrun'],
    [record('ABC'), 'fresh'],
  ];
  for (const [state, run] of cases) {
    assert.equal(initialRun(state, [tab, device], (s) => runOf(kept, s), () => 'fresh'), run, state.pattern);
  }
  assert.match(newRunId(), /^[0-9a-z]{7,32}$/);
  assert.notEqual(newRunId(), newRunId());
});
