// The WebAssembly core: the same stages the command-line program runs,
// loaded and spoken to. Works wherever WebAssembly does (the page's worker,
// Node for the tests).
//
// Every call hands its request through the module's request buffer, and
// every view of the module's memory is taken afresh after a call: memory
// may grow during one, which leaves older views empty.

import { encodeShiftJis } from './sjis.js';

export const AnalysisStatus = Object.freeze({ ready: 0, invalid: 1, help: 2, outOfMemory: 3 });

// The layout of a candidate record, as the core writes it.
const kPairCounts = 7;
const kStretchFields = 3;
const kCandidateFields = 2 + kPairCounts * 2 * kStretchFields;

function toBytes(value) {
  return typeof value === 'string' ? encodeShiftJis(value) : value;
}

class Core {
  #x;

  constructor(exports) {
    this.#x = exports;
    if (exports.skirmcast_candidate_fields() !== kCandidateFields) {
      throw new Error('the WebAssembly module does not match this page');
    }
  }

  #int32s(pointer, count) {
    return new Int32Array(this.#x.memory.buffer, pointer, count).slice();
  }

  #bytes(pointer, size) {
    return new Uint8Array(this.#x.memory.buffer, pointer, size).slice();
  }

  // Writes the arguments (after the program name) and standard input.
  #request(args, input) {
    const encoded = args.map(toBytes);
    const stdin = toBytes(input);
    const argumentBytes = encoded.reduce((sum, arg) => sum + arg.length + 1, 0);
    const pointer = this.#x.skirmcast_request_buffer(argumentBytes + stdin.length);
    if (pointer === 0) {
      throw new Error('the core is out of memory');
    }
    const view = new Uint8Array(this.#x.memory.buffer, pointer, argumentBytes + stdin.length);
    let at = 0;
    for (const arg of encoded) {
      view.set(arg, at);
      view[at + arg.length] = 0;
      at += arg.length + 1;
    }
    view.set(stdin, at);
    return [argumentBytes, stdin.length];
  }

  // The whole program: its exit status and the bytes of both streams.
  run(args, input = '') {
    const status = this.#x.skirmcast_run(...this.#request(args, input));
    return {
      status,
      output: this.#bytes(this.#x.skirmcast_output(), this.#x.skirmcast_output_size()),
      error: this.#bytes(this.#x.skirmcast_error(), this.#x.skirmcast_error_size()),
    };
  }

  // The command line, the pattern and the candidate search; the calls below
  // read what this one kept.
  analyze(args, input = '') {
    const pointer = this.#x.skirmcast_analyze(...this.#request(args, input));
    const [status, errorIndex, slotCount, candidateCount, listLimit, forecastBattles, pairMinimum, pairForecast] =
      this.#int32s(pointer, 8);
    return {
      status,
      errorIndex,
      slotCount,
      candidateCount,
      options: { listLimit, forecastBattles, pairMinimum, showPairForecast: pairForecast === 1 },
    };
  }

  // The analysed pattern's slots: bit 0 for A up to bit 3 for D.
  slots(count) {
    return count > 0 ? this.#int32s(this.#x.skirmcast_slots(), count) : new Int32Array(0);
  }

  // Listed candidates number first + 1 onwards, with their pair forecasts.
  candidates(first, count) {
    const listed = this.#x.skirmcast_candidates(first, count);
    const records = this.#int32s(this.#x.skirmcast_candidate_records(), listed * kCandidateFields);
    const stretch = (at) =>
      records[at] < 0 ? null : { distance: records[at], position: records[at + 1], bits: records[at + 2] };
    const result = [];
    for (let i = 0; i < listed; i += 1) {
      const base = i * kCandidateFields;
      const pairs = [];
      for (let count = 0; count < kPairCounts; count += 1) {
        const at = base + 2 + count * 2 * kStretchFields;
        const ahead = stretch(at);
        if (ahead) {
          pairs.push({ count, ahead, afterWipe: stretch(at + kStretchFields) });
        }
      }
      result.push({ number: first + i + 1, initial: records[base], current: records[base + 1], pairs });
    }
    return result;
  }

  // The upcoming-battle statistics over every candidate.
  tally() {
    const rows = this.#x.skirmcast_tally();
    return {
      rows,
      normal: this.#int32s(this.#x.skirmcast_tally_normal(), rows * 4),
      fixed: this.#int32s(this.#x.skirmcast_tally_fixed(), rows * 2),
    };
  }

  version() {
    const bytes = new Uint8Array(this.#x.memory.buffer, this.#x.skirmcast_version());
    return new TextDecoder().decode(bytes.subarray(0, bytes.indexOf(0)));
  }

  // Defaults and largest values of options m, b and a (the least is 0).
  optionLimits() {
    const [listDefault, listMax, battlesDefault, battlesMax, pairDefault, pairMax] = this.#int32s(
      this.#x.skirmcast_option_limits(),
      6,
    );
    return {
      listLimit: { default: listDefault, max: listMax },
      forecastBattles: { default: battlesDefault, max: battlesMax },
      pairMinimum: { default: pairDefault, max: pairMax },
    };
  }
}

// bytes: the module's bytes (ArrayBuffer or typed array).
export async function loadCore(bytes) {
  const { instance } = await WebAssembly.instantiate(bytes, {});
  instance.exports._initialize();
  return new Core(instance.exports);
}
