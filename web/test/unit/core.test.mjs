// The WebAssembly core against the native program: the same bytes for the
// same command line, and structured results that agree with the report.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { before, test } from 'node:test';
import { AnalysisStatus, loadCore } from '../../src/core.js';
import { hexPosition as hex } from '../../src/format.js';
import { encodeShiftJis } from '../../src/sjis.js';
import { decodeReport, runNative } from '../native.mjs';
import { kBuildPage, kModule, needBuilt } from '../paths.mjs';

let core;
before(async () => {
  core = await loadCore(readFileSync(needBuilt(kModule, kBuildPage)));
});

test('whole runs give the native program\'s bytes and status', () => {
  const cases = [
    [['-m', '3', '-a', 'aabac.[bc]a'], ''],
    [['-a', '-b', '3', 'CBCDADBCBAAB'], ''],
    [['-b0', 'ACCCACACACDA'], ''],
    [['-h', 'AAX'], ''],
    [['AA[B'], ''],
    [['-m', '0', '-b', '70000'], 'ab[cd]\r\n'],
    [['-a0', '-m', '65536', '-b', '65536'], '\n'],
  ];
  for (const [args, input] of cases) {
    const wasm = core.run(args, input);
    const native = runNative(args, input);
    assert.equal(wasm.status, native.status, args.join(' '));
    assert.ok(Buffer.from(wasm.output).equals(Buffer.from(native.output)), args.join(' '));
    assert.ok(Buffer.from(wasm.error).equals(Buffer.from(native.error)), args.join(' '));
  }
});

test('a pattern typed with characters of the console\'s code page reaches the diagnostic as Shift_JIS', () => {
  const wasm = core.run([], 'AB表\n');
  const native = runNative([], Buffer.concat([Buffer.from('AB'), Buffer.from(encodeShiftJis('表')), Buffer.from('\n')]));
  assert.equal(wasm.status, 1);
  assert.ok(Buffer.from(wasm.error).equals(Buffer.from(native.error)));
  assert.equal(decodeReport(wasm.error).split('\n')[1], 'AB表');
});

test('the structured results are the report\'s', () => {
  const args = ['-m', '2', '-a', '4', '-b', '5', 'CBCDADBCBAA.'];
  const analysis = core.analyze(args);
  assert.equal(analysis.status, AnalysisStatus.ready);
  assert.deepEqual(analysis.options, { listLimit: 2, forecastBattles: 5, pairMinimum: 4, showPairForecast: true });
  const report = decodeReport(runNative(args).output);
  assert.match(report, new RegExp(`候補数: ${analysis.candidateCount}件`));

  const listed = core.candidates(0, 10);
  assert.equal(listed.length, Math.min(2, analysis.candidateCount));
  for (const c of listed) {
    assert.match(report, new RegExp(`No.${c.number}: 現在乱数位置: ${hex(c.current)}, 初期乱数位置: ${hex(c.initial)}`));
    assert.deepEqual(c.pairs.map((p) => p.count), [4, 5, 6]);
    for (const { count, ahead, afterWipe } of c.pairs) {
      const line = `  2体組${count}回: あと${String(ahead.distance).padStart(4)}回戦闘後に出現, 乱数位置: ${hex(ahead.position)}`;
      assert.ok(report.includes(line), line);
      if (afterWipe) {
        assert.ok(report.includes(`          全滅後${String(afterWipe.distance).padStart(4)}回戦闘後に出現, 乱数位置: ${hex(afterWipe.position)}`));
      }
    }
  }

  const tally = core.tally();
  assert.equal(tally.rows, 5);
  const rows = report.split('\n').filter((line) => /^ +\d+回目:/.test(line));
  rows.forEach((line, t) => {
    const numbers = line.split(':')[1].match(/\d+/g).map(Number);
    assert.deepEqual(numbers, [...tally.normal.subarray(t * 4, t * 4 + 4), ...tally.fixed.subarray(t * 2, t * 2 + 2)]);
  });
});

test('malformed patterns and the heaviest question', () => {
  const invalid = core.analyze(['[A.]']);
  assert.equal(invalid.status, AnalysisStatus.invalid);
  assert.equal(invalid.errorIndex, 2);
  assert.deepEqual(core.candidates(0, 5), []);

  const all = core.analyze(['-m', '65536', '-a0', '-b', '65536'], '\n');
  assert.equal(all.candidateCount, 65536);
  assert.equal(core.candidates(65530, 100).length, 6);
  const tally = core.tally();
  assert.equal(tally.rows, 65536);
  assert.deepEqual([...tally.normal.subarray(65535 * 4)], [20480, 20480, 20480, 4096]);
});

test('the version and the option limits come from the core', () => {
  assert.match(decodeReport(runNative(['-h']).output).split('\n')[0], new RegExp(`^skirmcast ${core.version()} - `));
  assert.deepEqual(core.optionLimits(), {
    listLimit: { default: 100, max: 65536 },
    forecastBattles: { default: 10, max: 65536 },
    pairMinimum: { default: 3, max: 6 },
  });
});
