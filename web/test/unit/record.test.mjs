import assert from 'node:assert/strict';
import { test } from 'node:test';
import { addFormation, closeGroup, isGroupOpen, lastBattle, openGroup, withoutLastBattle } from '../../src/record.js';

test('a session of taps builds the pattern the program reads', () => {
  let text = '';
  for (const step of ['A', 'A', 'B', '[', 'B', 'C', ']', '.', 'D']) {
    text = { '[': openGroup, ']': closeGroup }[step]?.(text) ?? addFormation(text, step);
  }
  assert.equal(text, 'AAB[BC].D');
});

test('groups open once, close once, and hold no "."', () => {
  assert.equal(openGroup('A['), 'A[');
  assert.equal(closeGroup('AB'), 'AB');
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
