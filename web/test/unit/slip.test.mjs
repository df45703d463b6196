// The module's slip finding against exact scans made with its candidate
// search: battle k is listed exactly when the record with battle k left open
// has candidates, and writing a group's formations into its battles brings
// back exactly the group's positions.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { before, test } from 'node:test';
import { loadCore } from '../../src/core.js';
import { kBuildPage, kModule, needBuilt } from '../paths.mjs';

let core;
before(async () => {
  core = await loadCore(readFileSync(needBuilt(kModule, kBuildPage)));
});

const kLetters = 'ABCD';
// Fits once, at 0B8Dh.
const kKnown = 'CBCDADBCBAAB';

// The battles drawn from 0B8Dh: the known record, then what the statistics
// of its one candidate say comes next.
function trueRecord(length) {
  const extra = length - kKnown.length;
  core.answer(['-b', String(extra)], kKnown);
  const { normal } = core.tally();
  let record = kKnown;
  for (let t = 0; t < extra; t += 1) {
    record += kLetters[[0, 1, 2, 3].find((f) => normal[4 * t + f] === 1)];
  }
  return record;
}

function withBattle(record, battle, text) {
  const battles = record.match(/\[[A-D]*\]|[A-D.]/g);
  battles[battle - 1] = text;
  return battles.join('');
}

// Battle k written as another letter than the one drawn.
function slipped(record, battle, by = 1) {
  const drawn = kLetters.indexOf(record.match(/\[[A-D]*\]|[A-D.]/g)[battle - 1]);
  return withBattle(record, battle, kLetters[(drawn + by) % 4]);
}

function count(record) {
  const answer = core.answer([], record);
  assert.equal(answer.status, 'ready', record);
  return answer.count;
}

// The answer's slips for a record nothing fits, with the battles whose "."
// brings near fits in.
function slipsOf(record) {
  const answer = core.answer([], record);
  return answer.showSlips ? { ...answer.slip, battles: Array.from(core.slipBattles()) } : null;
}

function expectExactScansAgree(record, label) {
  const n = core.answer([], record).record.battles;
  const slip = slipsOf(record);
  assert.ok(slip, label);
  const opening = [];
  for (let k = 1; k <= n; k += 1) {
    if (count(withBattle(record, k, '.')) > 0) {
      opening.push(k);
    }
  }
  assert.deepEqual(slip.battles, opening, label);
  assert.equal(slip.mismatches === 1, opening.length > 0, label);
  for (const group of slip.groups) {
    let corrected = record;
    for (const { battle, brought } of group.battles) {
      corrected = withBattle(corrected, battle, kLetters[brought]);
    }
    const names = group.battles.map(({ battle }) => battle);
    assert.equal(count(corrected), group.count, `${label}: ${names}`);
    const [first] = core.candidates(0, 1);
    assert.equal(group.initial, first.initial, `${label}: ${names}`);
    assert.equal(group.current, first.current, `${label}: ${names}`);
  }
  return slip;
}

test('the slip finding agrees with exact scans', () => {
  const long = trueRecord(150);
  const forty = trueRecord(40);
  const cases = [
    [slipped(long, 40), 'battle 40 of 150 slipped'],
    [slipped(long, 150, 2), 'the last of 150 slipped'],
    [slipped(kKnown, 7, 3), 'battle 7 of the known record slipped'],
    [slipped(slipped(forty, 9, 2), 33), 'battles 9 and 33 of 40 slipped'],
    [withBattle(long, 75, '[]'), 'battle 75 of 150 written []'],
    [slipped(slipped(slipped(forty, 3), 20), 38), 'three of 40 slipped'],
    ['DDDD', 'a short record nothing fits'],
  ];
  for (const [record, label] of cases) {
    expectExactScansAgree(record, label);
  }
});

test('a slipped battle is named with what the sequence brought, one battle or two', () => {
  const forty = trueRecord(40);
  const wrong = slipped(forty, 12);
  const one = slipsOf(wrong);
  assert.equal(one.mismatches, 1);
  assert.deepEqual(one.groups[0].battles.map(({ battle }) => battle), [12]);
  assert.equal(kLetters[one.groups[0].battles[0].brought], forty[11]);
  assert.equal(one.groups[0].battles[0].entered, 1 << kLetters.indexOf(wrong[11]));
  assert.equal(one.groups[0].initial, 0x0b8d);
  assert.equal(one.groups[0].current, 0x0b8d + 40);

  const two = slipsOf(slipped(slipped(forty, 9, 2), 33));
  assert.equal(two.mismatches, 2);
  const named = two.groups.find((g) => g.battles.map(({ battle }) => battle).join() === '9,33');
  assert.deepEqual(named.battles.map(({ brought }) => kLetters[brought]), [forty[8], forty[32]]);
  assert.equal(named.initial, 0x0b8d);
});

test('the slips are shown only when nothing fits a record with a battle', () => {
  const cases = [
    [[], ''],
    [[], '/'],
    [[], 'AAX'],
    [[], 'AA[B'],
    [['-h'], 'DDDD'],
    [[], kKnown],
  ];
  for (const [options, record] of cases) {
    const answer = core.answer(options, record);
    assert.deepEqual([answer.showSlips, answer.slip], [false, null], record);
  }
  assert.equal(core.answer([], 'DDDD').showSlips, true);
});
