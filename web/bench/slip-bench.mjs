// Times the module's answer to a record nothing fits, which holds the slip
// finder, in Node (the engine of Chromium): records of 150, 1000 and 65536
// battles drawn from 0B8Dh with the middle battle written wrong, and "[]",
// where every position is one battle off; and, to set it against, the
// answer to the same record with its slip put right. Each figure is the
// median of 30 calls after 5 to warm up.
// Needs the built page (cmake --workflow --preset web) and the native
// program (cmake --workflow --preset release), which tells the true battles.
//
//   node bench/slip-bench.mjs

import { readFileSync } from 'node:fs';
import { loadCore } from '../src/core.js';
import { trueBattles } from '../test/native.mjs';
import { kBuildPage, kModule, needBuilt } from '../test/paths.mjs';

const core = await loadCore(readFileSync(needBuilt(kModule, kBuildPage)));
const known = 'CBCDADBCBAAB';

function slippedRecord(length) {
  const record = known + trueBattles(known, length - known.length);
  const middle = length >> 1;
  const wrong = 'ABCD'[('ABCD'.indexOf(record[middle]) + 1) % 4];
  return record.slice(0, middle) + wrong + record.slice(middle + 1);
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[sorted.length >> 1];
}

function time(record, check) {
  const times = [];
  for (let run = 0; run < 35; run += 1) {
    const start = performance.now();
    const answer = core.answer([], record);
    const took = performance.now() - start;
    check(answer);
    if (run >= 5) {
      times.push(took);
    }
  }
  return median(times);
}

for (const [label, record, right] of [
  ['150 battles, one slipped', slippedRecord(150), known + trueBattles(known, 150 - known.length)],
  ['1000 battles, one slipped', slippedRecord(1000), known + trueBattles(known, 1000 - known.length)],
  ['65536 battles, one slipped', slippedRecord(65536), known + trueBattles(known, 65536 - known.length)],
  ['"[]"', '[]', '.'],
]) {
  const slipped = time(record, (answer) => {
    if (answer.count !== 0 || answer.slip?.mismatches !== 1) {
      throw new Error(`${label}: ${answer.count} candidates, nothing one battle off`);
    }
  });
  const fitting = time(right, (answer) => {
    if (answer.count === 0) {
      throw new Error(`${label}: the record put right has no candidate`);
    }
  });
  console.log(`${label}: ${slipped.toFixed(3)} ms (put right: ${fitting.toFixed(3)} ms)`);
}
