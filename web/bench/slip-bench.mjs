// Times the module's slip finder in Node (the engine of Chromium): records
// of 150, 1000 and 65536 battles drawn from 0B8Dh with the middle battle
// written wrong, and "[]", where every position is one battle off. Each
// figure is the median of 30 calls after 5 to warm up, the analysis before
// each call not counted.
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

for (const [label, record] of [
  ['150 battles, one slipped', slippedRecord(150)],
  ['1000 battles, one slipped', slippedRecord(1000)],
  ['65536 battles, one slipped', slippedRecord(65536)],
  ['"[]"', '[]'],
]) {
  const times = [];
  for (let run = 0; run < 35; run += 1) {
    const analysis = core.analyze([record]);
    if (analysis.candidateCount !== 0) {
      throw new Error(`${label}: ${analysis.candidateCount} candidates`);
    }
    const start = performance.now();
    const slip = core.slip();
    const time = performance.now() - start;
    if (slip.mismatches !== 1) {
      throw new Error(`${label}: nothing one battle off`);
    }
    if (run >= 5) {
      times.push(time);
    }
  }
  console.log(`${label}: ${median(times).toFixed(3)} ms`);
}
