// The module's slip finding against exact scans made with its candidate
// search: battle k is listed exactly when the record with battle k left open
// has candidates, and writing a group's formations into its battles brings
// back exactly the group's positions.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { before, test } from 'node:test';
import { AnalysisStatus, loadCore } from '../../src/core.js';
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
  core.analyze(['-b', String(extra), kKnown]);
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
  const analysis = core.analyze([record]);
  assert.equal(analysis.status, AnalysisStatus.ready, record);
  return analysis.candidateCount;
}

function expectExactScansAgree(record, label) {
  assert.equal(count(record), 0, label);
  const slip = core.slip();
  const n = core.analyze([record]).slotCount;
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
    group.battles.forEach((battle, d) => {
      corrected = withBattle(corrected, battle, kLetters[group.brought[d]]);
    });
    assert.equal(count(corrected), group.count, `${label}: ${group.battles}`);
    const [first] = core.candidates(0, 1);
    assert.equal(group.initial, first.initial, `${label}: ${group.battles}`);
    assert.equal(group.current, first.current, `${label}: ${group.battles}`);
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
  core.analyze([slipped(forty, 12)]);
  const one = core.slip();
  assert.equal(one.mismatches, 1);
  assert.deepEqual(one.groups[0].battles, [12]);
  assert.equal(kLetters[one.groups[0].brought[0]], forty[11]);
  assert.equal(one.groups[0].initial, 0x0b8d);
  assert.equal(one.groups[0].current, 0x0b8d + 40);

  core.analyze([slipped(slipped(forty, 9, 2), 33)]);
  const two = core.slip();
  assert.equal(two.mismatches, 2);
  const named = two.groups.find((g) => g.battles.join() === '9,33');
  assert.deepEqual(named.brought.map((f) => kLetters[f]), [forty[8], forty[32]]);
  assert.equal(named.initial, 0x0b8d);
});

test('there is no slip finding without a ready record with battles', () => {
  core.analyze([]);
  assert.equal(core.slip(), null);
  core.analyze(['AA[B']);
  assert.equal(core.slip(), null);
  core.analyze(['-h']);
  assert.equal(core.slip(), null);
});
