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
