// The native command-line program, run for real: the oracle the page and
// the WebAssembly core are held against.

import { spawnSync } from 'node:child_process';
import { decodeShiftJis } from '../src/sjis.js';
import { kBuildProgram, kNativeProgram, needBuilt } from './paths.mjs';

export function runNative(args, input = '') {
  const result = spawnSync(needBuilt(kNativeProgram, kBuildProgram), args, {
    input: typeof input === 'string' ? Buffer.from(input, 'latin1') : input,
    maxBuffer: 1 << 30,
    argv0: 'skirmcast',
  });
  if (result.error) {
    throw result.error;
  }
  return { status: result.status, output: new Uint8Array(result.stdout), error: new Uint8Array(result.stderr) };
}

// Reports are decoded as the page decodes them.
export const decodeReport = decodeShiftJis;

// The program's count and its statistics table for a record: per upcoming
// battle the counts of normal formations A to D over all candidates.
export function nativeForecast(pattern, battles = 10) {
  const report = decodeShiftJis(runNative([pattern, '-m', '0', '-b', String(battles)]).output);
  const count = Number(report.match(/候補数: (\d+)件/)[1]);
  const rows = [...report.matchAll(/^\s*\d+回目:([\d,\s]+)$/gm)].map(([, cells]) =>
    cells.trim().split(/[,\s]+/).slice(0, 4).map(Number),
  );
  return { count, rows };
}

// What every candidate brings, battle by battle: the letter when all agree,
// "?" otherwise, as the page's `next` element writes it.
export function agreedLetters({ count, rows }) {
  return rows.map((counts) => (count > 0 && counts.indexOf(count) >= 0 ? 'ABCD'[counts.indexOf(count)] : '?')).join('');
}

// `length` battles of the true sequence from a position that record
// `start` pins down, read off the program's table.
export function trueBattles(start, length) {
  const forecast = nativeForecast(start, length);
  if (forecast.count !== 1) {
    throw new Error(`${start} does not pin down one position`);
  }
  return agreedLetters(forecast);
}
