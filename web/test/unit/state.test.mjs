import assert from 'node:assert/strict';
import { test } from 'node:test';
import { commandLine, optionArgs, requestFor } from '../../src/query.js';
import { cleanPattern, emptyState, hashFromState, initialState, loadStoredState, stateFromHash, storeState } from '../../src/state.js';

test('the address carries the state and gives it back', () => {
  const states = [
    { pattern: 'aabac.[bc]a', listLimit: '3', forecastBattles: '10', pairMinimum: '3' },
    { pattern: '', listLimit: '100', forecastBattles: '0', pairMinimum: null },
    { pattern: 'A+B & C#D%', listLimit: '', forecastBattles: '', pairMinimum: '' },
  ];
  for (const state of states) {
    assert.deepEqual(stateFromHash(hashFromState(state)), state);
  }
  assert.equal(hashFromState(states[0]), '#p=aabac.%5Bbc%5Da&m=3&b=10&a=3');
});

test('hand-written addresses', () => {
  assert.equal(stateFromHash(''), null);
  assert.equal(stateFromHash('#top'), null);
  assert.deepEqual(stateFromHash('#p=A+B&m=x&a'), { pattern: 'A+B', listLimit: '', forecastBattles: '', pairMinimum: '' });
  assert.deepEqual(stateFromHash('#p=%E0%A4%A&b=65536'), {
    pattern: '%E0%A4%A',
    listLimit: '',
    forecastBattles: '65536',
    pairMinimum: null,
  });
});

test('the stored state survives, and a broken store is ignored', () => {
  const store = new Map();
  const storage = { getItem: (key) => store.get(key) ?? null, setItem: (key, value) => store.set(key, value) };
  assert.equal(loadStoredState(storage), null);
  const state = { ...emptyState(), pattern: 'AB[CD', pairMinimum: '0' };
  assert.equal(storeState(storage, state, '#p=AB', 'k2x9'), true);
  assert.deepEqual(loadStoredState(storage), { state, over: '#p=AB', run: 'k2x9' });
  assert.equal(storeState(storage, state, ''), true);
  assert.equal(loadStoredState(storage).run, null);
  store.set('skirmcast.state', '{not json');
  assert.equal(loadStoredState(storage), null);
  assert.equal(loadStoredState(null), null);
});

test('a full storage keeps no older record to come back on a reload', () => {
  const store = new Map();
  const storage = {
    getItem: (key) => store.get(key) ?? null,
    setItem: (key, value) => store.set(key, value),
    removeItem: (key) => store.delete(key),
  };
  assert.equal(storeState(storage, { ...emptyState(), pattern: 'CBCDA' }, ''), true);
  storage.setItem = () => {
    throw new DOMException('full', 'QuotaExceededError');
  };
  assert.equal(storeState(storage, { ...emptyState(), pattern: 'CBCDAB' }, '#p=CBCDA'), false);
  assert.equal(loadStoredState(storage), null);
  assert.equal(storeState(null, emptyState(), ''), false, 'site data blocked');
});

test('on load the address is the source of truth; the tab and the device fill in when it holds none', () => {
  const record = (pattern) => ({ ...emptyState(), pattern });
  const tab = { state: record('CBCDAB'), over: '#p=CBCDA' };
  const device = { state: record('AAB'), over: '' };
  const cases = [
    ['a link over the tab\'s record', { hash: '#p=aabac.[bc]a', reloaded: false, tab, device }, 'aabac.[bc]a'],
    ['a reload of a link', { hash: '#p=aabac.%5Bbc%5Da', reloaded: true, tab, device }, 'aabac.[bc]a'],
    ['a reload before the address caught up with a tap', { hash: '#p=CBCDA', reloaded: true, tab, device }, 'CBCDAB'],
    ['a link to the address the tab once typed over', { hash: '#p=CBCDA', reloaded: false, tab, device }, 'CBCDA'],
    ['an address without a record', { hash: '#top', reloaded: true, tab, device }, 'CBCDAB'],
    ['a new tab', { hash: '', reloaded: false, tab: null, device }, 'AAB'],
    ['nothing anywhere', { hash: '', reloaded: false, tab: null, device: null }, ''],
    ['an empty record in the address', { hash: '#p=', reloaded: false, tab, device }, ''],
  ];
  for (const [name, sources, pattern] of cases) {
    assert.equal(initialState(sources).pattern, pattern, name);
  }
});

test('the record is cleaned to what the field holds and the core reads alike', () => {
  const cases = [
    ['#p=AAB%00-m1', 'AAB-m1'],
    ['#p=AAB%00-h', 'AAB-h'],
    ['#p=AB%0D%0ACD', 'ABCD'],
    ['#p=A%09B%0BC%7FD%C2%85', 'ABCD'],
    // Typos stay, for the diagnostic to mark them.
    ['#p=AB%20X%E8%A1%A8', 'AB X表'],
    ['#p=%F0%9F%98%80A', '\u{1F600}A'],
  ];
  for (const [hash, pattern] of cases) {
    const state = stateFromHash(hash);
    assert.equal(state.pattern, pattern, hash);
    // One argument or one line: never an option smuggled in.
    const request = requestFor(optionArgs(state), state.pattern);
    assert.equal(request.args.filter((arg) => arg.startsWith('-')).length, 0, hash);
  }
  assert.equal(cleanPattern('A\ud800B\udc00C'), 'ABC');
  assert.equal(cleanPattern('.'.repeat(65537), 65536), '.'.repeat(65536));
  assert.equal(cleanPattern('AB/CD', 3), 'AB/');
  const stored = { getItem: () => JSON.stringify({ p: 'AB\u0000\nC', m: '', b: '' }) };
  assert.equal(loadStoredState(stored).state.pattern, 'ABC');
});

test('link options come as a number field can hold them; what they mean is the core\'s to say', () => {
  const cases = [
    // White space and a "+" before a whole number, which a field cannot show.
    ['+5', '5'],
    ['%205', '5'],
    ['%09-3', '-3'],
    // Texts a field can hold stay as they are, for the core's answer to
    // say what the program makes of them (and the note why).
    ['007', '007'],
    ['-0', '-0'],
    ['99999999999', '99999999999'],
    ['1e3', '1e3'],
    ['2.5', '2.5'],
    ['', ''],
    ['abc', ''],
    ['5x', ''],
    ['+', ''],
    ['5%20', ''],
  ];
  for (const [text, option] of cases) {
    const state = stateFromHash(`#p=A&m=${text}&b=${text}&a=${text}`);
    assert.deepEqual([state.listLimit, state.forecastBattles, state.pairMinimum], [option, option, option], text);
  }
});

test('the state becomes the command line the report is made from', () => {
  const cases = [
    [{ pattern: 'aabac', listLimit: '3', forecastBattles: '', pairMinimum: null }, ['aabac', '-m', '3'], ''],
    [{ pattern: '5', listLimit: '', forecastBattles: '', pairMinimum: '' }, ['5', '-a'], ''],
    [{ pattern: '', listLimit: '7', forecastBattles: '0', pairMinimum: '0' }, ['-m', '7', '-b', '0', '-a', '0'], '\n'],
    [{ pattern: '-AB', listLimit: '', forecastBattles: '', pairMinimum: null }, [], '-AB\n'],
  ];
  for (const [state, args, input] of cases) {
    assert.deepEqual(requestFor(optionArgs(state), state.pattern), { args, input });
  }
  assert.equal(commandLine({ args: ['a[b]', '-m', '3'], input: '' }), "skirmcast 'a[b]' -m 3");
  assert.equal(commandLine({ args: ['-a'], input: "it's\n" }), "echo 'it'\\''s' | skirmcast -a");
});
