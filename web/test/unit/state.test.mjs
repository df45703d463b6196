import assert from 'node:assert/strict';
import { test } from 'node:test';
import { programRequest, commandLine } from '../../src/query.js';
import { emptyState, hashFromState, loadStoredState, stateFromHash, storeState } from '../../src/state.js';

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
  storeState(storage, state);
  assert.deepEqual(loadStoredState(storage), state);
  store.set('skirmcast.state', '{not json');
  assert.equal(loadStoredState(storage), null);
  storeState({ setItem() { throw new Error('full'); } }, state);
});

test('the state becomes the command line the report is made from', () => {
  const cases = [
    [{ pattern: 'aabac', listLimit: '3', forecastBattles: '', pairMinimum: null }, ['aabac', '-m', '3'], ''],
    [{ pattern: '5', listLimit: '', forecastBattles: '', pairMinimum: '' }, ['5', '-a'], ''],
    [{ pattern: '', listLimit: '7', forecastBattles: '0', pairMinimum: '0' }, ['-m', '7', '-b', '0', '-a', '0'], '\n'],
    [{ pattern: '-AB', listLimit: '', forecastBattles: '', pairMinimum: null }, [], '-AB\n'],
  ];
  for (const [state, args, input] of cases) {
    assert.deepEqual(programRequest(state), { args, input });
  }
  assert.equal(commandLine({ args: ['a[b]', '-m', '3'], input: '' }), "skirmcast 'a[b]' -m 3");
  assert.equal(commandLine({ args: ['-a'], input: "it's\n" }), "echo 'it'\\''s' | skirmcast -a");
});
