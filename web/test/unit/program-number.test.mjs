// Option numbers as the page reads them, held against the core's own
// command-line scan.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { before, test } from 'node:test';
import { loadCore } from '../../src/core.js';
import { numberProblem, readNumber } from '../../src/program-number.js';
import { kBuildPage, kModule, needBuilt } from '../paths.mjs';

let core;
before(async () => {
  core = await loadCore(readFileSync(needBuilt(kModule, kBuildPage)));
});

const kTexts = ['5', '+5', ' 7', '\t\n\v\f\r-3', '007', '-0', '', '65536', '65537', '99999999999', '-99999999999',
  '1e3', '2.5', '5 ', 'x', '+', '-', ' ', '+-5', '0x10'];

test('a number reads as the program reads it', () => {
  const limits = core.limits();
  for (const text of kTexts) {
    const value = readNumber(text);
    const expected = value !== null && value >= 0 && value <= limits.listLimitMax ? value : limits.listLimitDefault;
    assert.equal(core.answer(['-m', text], 'A').options.listLimit.value, expected, JSON.stringify(text));
  }
  assert.deepEqual(['+5', ' 7', '-0', '99999999999', '-99999999999', '1e3', '+'].map(readNumber),
    [5, 7, 0, 2 ** 31 - 1, -(2 ** 31), null, null]);
});

test('the option note says whether the text is no whole number or out of range', () => {
  const cases = [
    ['', 100, null],
    ['5', 5, null],
    ['+5', 5, null],
    ['70000', 100, 'range'],
    ['-1', 100, 'range'],
    ['1e3', 100, 'whole'],
    ['2.5', 100, 'whole'],
    ['100.0', 100, 'whole'],
  ];
  for (const [typed, effective, problem] of cases) {
    assert.equal(numberProblem(typed, effective), problem, typed);
  }
});
