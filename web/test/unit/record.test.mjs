import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import {
  addFormation,
  battlePlaces,
  battleSpans,
  keyEdit,
  canCloseGroup,
  closeGroup,
  isGroupOpen,
  lastBattle,
  openGroup,
  throughBattle,
  withBattle,
  withoutLastBattle,
  withoutOpenGroup,
} from '../../src/record.js';

test('a session of taps builds the pattern the program reads', () => {
  let text = '';
  for (const step of ['A', 'A', 'B', '[', 'B', 'C', ']', '.', 'D']) {
    text = { '[': openGroup, ']': closeGroup }[step]?.(text) ?? addFormation(text, step);
  }
  assert.equal(text, 'AAB[BC].D');
});

test('groups open once, close once with a letter in them, and hold no "."', () => {
  assert.equal(openGroup('A['), 'A[');
  assert.equal(closeGroup('AB'), 'AB');
  assert.equal(closeGroup('A['), 'A[');
  assert.equal(closeGroup('A[]['), 'A[][');
  assert.equal(closeGroup('A[C'), 'A[C]');
  assert.deepEqual(['AB', 'A[', 'A[C', '[A]['].map(canCloseGroup), [false, false, true, false]);
  assert.equal(addFormation('A[B', '.'), 'A[B');
  assert.equal(addFormation('A[B]', '.'), 'A[B].');
  assert.equal(isGroupOpen('[A][B'), true);
  assert.equal(isGroupOpen('[A][B]'), false);
});

test('undo takes back the last battle, a closed group whole', () => {
  const cases = [
    ['AAB', 'AA', 'B'],
    ['A[BC]', 'A', '[BC]'],
    ['A[]', 'A', '[]'],
    ['A[BC', 'A[B', 'C'],
    ['A[', 'A', '['],
    ['X]', 'X', ']'],
    ['', '', ''],
  ];
  for (const [text, shorter, last] of cases) {
    assert.equal(withoutLastBattle(text), shorter, text);
    assert.equal(lastBattle(text), last, text);
  }
});

test('a battle is found by its number, a group whole, to be fixed in place', () => {
  const cases = [
    // text, battle, written, fixed text, text through that battle
    ['AAB', 2, 'C', 'ACB', 'AA'],
    ['A[BC]D', 2, 'B', 'ABD', 'A[BC]'],
    ['A[BC]D', 3, '.', 'A[BC].', 'A[BC]D'],
    ['A[]B', 2, 'D', 'ADB', 'A[]'],
    ['AB[C', 3, 'D', 'AB[C', null], // an open group is no battle yet
    ['AB', 5, 'D', 'AB', null],
  ];
  for (const [text, number, formation, fixed, through] of cases) {
    assert.equal(withBattle(text, number, formation), fixed, `${text} ${number}`);
    assert.equal(throughBattle(text, number), through, `${text} ${number}`);
  }
  assert.deepEqual(battleSpans('A[BC].'), [[0, 1], [1, 5], [5, 6]]);
});

test('the core answers the record before a group being entered', () => {
  const cases = [
    ['AB[C', 'AB'],
    ['AB[', 'AB'],
    ['A[B]C', 'A[B]C'],
    ['[', ''],
  ];
  for (const [text, answered] of cases) {
    assert.equal(withoutOpenGroup(text), answered);
  }
});

// The keys as the page takes them: upper case, as the keypad passes them on;
// "<" for Backspace, which takes back the last battle.
function pressKeys(keys) {
  let text = '';
  for (const key of keys) {
    text = key === '<' ? withoutLastBattle(text) : keyEdit(key.toUpperCase())(text);
  }
  return text;
}

test('keys edit the record as the console companion\'s do, wipe-outs included', () => {
  const fixture = readFileSync(new URL('../../../tests/fixtures/record_keys.txt', import.meta.url), 'utf8');
  const cases = fixture
    .split('\n')
    .filter((line) => line !== '' && !line.startsWith('#'))
    .map((line) => line.split('\t'));
  assert.ok(cases.some(([keys]) => keys.includes('/')), 'the fixture holds wipe-outs');
  for (const [keys, record = ''] of cases) {
    assert.equal(pressKeys(keys), record, keys);
  }
});

test('battles are numbered among all and within their part, past the wipe-outs', () => {
  const cases = [
    // text, each battle as [text, part, number in part]
    ['AB/C', [['A', 0, 1], ['B', 0, 2], ['C', 1, 1]]],
    ['A[BC]//.D/', [['A', 0, 1], ['[BC]', 0, 2], ['.', 2, 1], ['D', 2, 2]]],
    ['/A[B', [['A', 1, 1]]],
    ['//', []],
  ];
  for (const [text, battles] of cases) {
    assert.deepEqual(
      battlePlaces(text).map(({ start, end, part, inPart }) => [text.slice(start, end), part, inPart]),
      battles,
      text,
    );
  }
  // A fix writes into the battle it names, past the wipe-out marks.
  assert.equal(withBattle('AB/CD', 3, 'A'), 'AB/AD');
  assert.equal(throughBattle('AB/CD', 3), 'AB/C');
  assert.equal(withBattle('AB/[CD]D/', 3, 'B'), 'AB/BD/');
});
