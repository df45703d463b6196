// The WebAssembly core: the same stages the command-line program runs,
// loaded and spoken to. Works wherever WebAssembly does (the page's worker,
// Node for the tests).
//
// Every call hands its request through the module's request buffer, and
// every view of the module's memory is taken afresh after a call: memory
// may grow during one, which leaves older views empty.

import { encodeShiftJis } from './sjis.js';

export const AnalysisStatus = Object.freeze({ ready: 0, invalid: 1, help: 2, outOfMemory: 3 });

// The fields this page reads from each of the module's records, by section.
const kNeeded = {
  analysis: {
    analysis: [
      'status', 'errorIndex', 'slotCount', 'candidateCount', 'listLimit', 'forecastBattles', 'pairMinimum',
      'showPairForecast', 'listedCount', 'cutShort', 'tableRows',
    ],
  },
  candidate: {
    candidate: ['number', 'initial', 'current', 'forecast', 'stretchCount'],
    stretches: ['pairs', 'aheadDistance', 'aheadPosition', 'aheadBits', 'wipeSooner', 'wipeDistance', 'wipePosition', 'wipeBits'],
  },
  glance: {
    glance: ['count', 'sole', 'soleInitial', 'soleCurrent', 'agree', 'battles', 'pairFrom', 'stretchCount'],
    next: ['letter', 'normalA', 'normalB', 'normalC', 'normalD'],
    stretches: ['pairs', 'aheadMin', 'aheadMax', 'wipeCandidates', 'wipeMin', 'wipeMax'],
  },
  slip: {
    slip: ['mismatches', 'positions', 'groupTotal', 'groupCount', 'battleCount'],
    groups: ['battleA', 'battleB', 'broughtA', 'broughtB', 'count', 'initial', 'current'],
  },
};

function mismatch(what) {
  return new Error(`the WebAssembly module does not match this page (${what})`);
}

// A record's layout as the module describes it: sections
// "name:repeat:field,field,..." joined by ";", laid out one after another.
// Throws unless every field the page reads is there.
function parseLayout(text, needed) {
  const sections = {};
  let size = 0;
  for (const section of text.split(';')) {
    const [name, repeat, fields] = section.split(':');
    const names = fields.split(',');
    sections[name] = { offset: size, repeat: Number(repeat), size: names.length, at: new Map(names.map((n, i) => [n, i])) };
    size += Number(repeat) * names.length;
  }
  for (const [name, fields] of Object.entries(needed)) {
    const missing = sections[name] ? fields.filter((field) => !sections[name].at.has(field)) : fields;
    if (missing.length > 0) {
      throw mismatch(`${name}: ${missing.join(', ')}`);
    }
  }
  return { sections, size };
}

// Reads one record: field(section, name, i) is the name field of the i-th
// repetition of the section.
function recordReader(layout, records, base = 0) {
  return (section, name, i = 0) => {
    const s = layout.sections[section];
    return records[base + s.offset + i * s.size + s.at.get(name)];
  };
}

// The text up to the first NUL; all of it when there is none (a text that
// ends exactly at the end of the module's memory keeps its last byte).
export function textBeforeNul(bytes) {
  const end = bytes.indexOf(0);
  return new TextDecoder().decode(end < 0 ? bytes : bytes.subarray(0, end));
}

function toBytes(value) {
  return typeof value === 'string' ? encodeShiftJis(value) : value;
}

class Core {
  #x;
  #layouts;

  constructor(exports) {
    this.#x = exports;
    const statuses = this.#text(exports.skirmcast_status_names()).split(',');
    if (statuses.some((name, value) => AnalysisStatus[name] !== value) || statuses.length !== Object.keys(AnalysisStatus).length) {
      throw mismatch('statuses');
    }
    this.#layouts = {
      analysis: parseLayout(this.#text(exports.skirmcast_analysis_layout()), kNeeded.analysis),
      candidate: parseLayout(this.#text(exports.skirmcast_candidate_layout()), kNeeded.candidate),
      glance: parseLayout(this.#text(exports.skirmcast_glance_layout()), kNeeded.glance),
      slip: parseLayout(this.#text(exports.skirmcast_slip_layout()), kNeeded.slip),
    };
  }

  #int32s(pointer, count) {
    return new Int32Array(this.#x.memory.buffer, pointer, count).slice();
  }

  #bytes(pointer, size) {
    return new Uint8Array(this.#x.memory.buffer, pointer, size).slice();
  }

  // A NUL-terminated text of the module's.
  #text(pointer) {
    return textBeforeNul(new Uint8Array(this.#x.memory.buffer, pointer));
  }

  // Writes the request: the arguments (after the program name), each as
  // its length and its bytes, then standard input. Returns its size.
  #request(args, input) {
    const encoded = args.map(toBytes);
    const stdin = toBytes(input);
    const size = 4 + encoded.reduce((sum, arg) => sum + 4 + arg.length, 0) + stdin.length;
    const pointer = this.#x.skirmcast_request_buffer(size);
    if (pointer === 0) {
      throw new Error('the core is out of memory');
    }
    const bytes = new Uint8Array(this.#x.memory.buffer, pointer, size);
    const numbers = new DataView(this.#x.memory.buffer, pointer, size);
    numbers.setUint32(0, encoded.length, true);
    let at = 4;
    for (const arg of encoded) {
      numbers.setUint32(at, arg.length, true);
      bytes.set(arg, at + 4);
      at += 4 + arg.length;
    }
    bytes.set(stdin, at);
    return size;
  }

  // The whole program: its exit status and the bytes of both streams.
  run(args, input = '') {
    const status = this.#x.skirmcast_run(this.#request(args, input));
    return {
      status,
      output: this.#bytes(this.#x.skirmcast_output(), this.#x.skirmcast_output_size()),
      error: this.#bytes(this.#x.skirmcast_error(), this.#x.skirmcast_error_size()),
    };
  }

  // The command line, the pattern and the candidate search; the calls below
  // read what this one kept. status is one of AnalysisStatus; listedCount,
  // cutShort and tableRows say what the report shows: how many candidates
  // it lists, whether it says the list stopped at the limit, and how many
  // rows its statistics table has (0: none).
  analyze(args, input = '') {
    const pointer = this.#x.skirmcast_analyze(this.#request(args, input));
    if (pointer === 0) {
      throw new Error('the core could not read the request');
    }
    const layout = this.#layouts.analysis;
    const field = recordReader(layout, this.#int32s(pointer, layout.size));
    const get = (name) => field('analysis', name);
    return {
      status: get('status'),
      errorIndex: get('errorIndex'),
      slotCount: get('slotCount'),
      candidateCount: get('candidateCount'),
      options: {
        listLimit: get('listLimit'),
        forecastBattles: get('forecastBattles'),
        pairMinimum: get('pairMinimum'),
        showPairForecast: get('showPairForecast') === 1,
      },
      listedCount: get('listedCount'),
      cutShort: get('cutShort') === 1,
      tableRows: get('tableRows'),
    };
  }

  // The analysed pattern's slots: bit 0 for A up to bit 3 for D.
  slots(count) {
    return count > 0 ? this.#int32s(this.#x.skirmcast_slots(), count) : new Int32Array(0);
  }

  // Listed candidates number first + 1 onwards, at most count of them, as
  // the report lists them: positions, and with option a (forecast) the
  // stretch of each pair count with its wipe-out alternative when the
  // report shows one.
  candidates(first, count) {
    const listed = this.#x.skirmcast_candidates(first, count);
    const layout = this.#layouts.candidate;
    const records = this.#int32s(this.#x.skirmcast_candidate_records(), listed * layout.size);
    const result = [];
    for (let i = 0; i < listed; i += 1) {
      const field = recordReader(layout, records, i * layout.size);
      const stretch = (s, prefix) => ({
        distance: field('stretches', `${prefix}Distance`, s),
        position: field('stretches', `${prefix}Position`, s),
        bits: field('stretches', `${prefix}Bits`, s),
      });
      const pairs = [];
      for (let s = 0; s < field('candidate', 'stretchCount'); s += 1) {
        pairs.push({
          count: field('stretches', 'pairs', s),
          ahead: stretch(s, 'ahead'),
          afterWipe: field('stretches', 'wipeSooner', s) === 1 ? stretch(s, 'wipe') : null,
        });
      }
      result.push({
        number: field('candidate', 'number'),
        initial: field('candidate', 'initial'),
        current: field('candidate', 'current'),
        forecast: field('candidate', 'forecast') === 1,
        pairs,
      });
    }
    return result;
  }

  // What all candidates say together, or null unless the analysis is
  // ready: the count; with one candidate its positions (whatever option m
  // says); the next battles (letter 0..3 when every candidate brings that
  // normal formation, else -1; counts A to D); for each pair count from
  // pairFrom to 6 the battles until its stretch (a range over the
  // candidates) and, over the candidates for which a wipe-out brings it
  // strictly sooner, that range and their number; agree when every
  // candidate brings the same next battles and the same distances.
  glance() {
    const pointer = this.#x.skirmcast_glance();
    if (pointer === 0) {
      return null;
    }
    const layout = this.#layouts.glance;
    const field = recordReader(layout, this.#int32s(pointer, layout.size));
    const head = (name) => field('glance', name);
    const next = Array.from({ length: head('battles') }, (_, t) => ({
      letter: field('next', 'letter', t),
      counts: ['normalA', 'normalB', 'normalC', 'normalD'].map((name) => field('next', name, t)),
    }));
    const stretches = Array.from({ length: head('stretchCount') }, (_, s) => {
      const candidates = field('stretches', 'wipeCandidates', s);
      return {
        pairs: field('stretches', 'pairs', s),
        ahead: { min: field('stretches', 'aheadMin', s), max: field('stretches', 'aheadMax', s) },
        afterWipe:
          candidates > 0 ? { min: field('stretches', 'wipeMin', s), max: field('stretches', 'wipeMax', s), candidates } : null,
      };
    });
    return {
      count: head('count'),
      sole: head('sole') === 1 ? { initial: head('soleInitial'), current: head('soleCurrent') } : null,
      agree: head('agree') === 1,
      next,
      pairFrom: head('pairFrom'),
      stretches,
    };
  }

  // Where the record most likely went wrong, or null unless the analysis is
  // ready and the record has a battle. mismatches: 1 when positions fit
  // every battle but one, else 2 when some fit all but two, else 0;
  // positions: how many fit that nearly; battles (mismatches 1 only): the
  // ascending 1-based numbers of every battle that, left open ("."), lets
  // such positions fit; groups, likeliest first (more positions, then the
  // later battle): the battles that differ, the normal formation (0..3)
  // the sequence brought in each, how many positions, and the first of them
  // with its current position; groupTotal: the groups before the likeliest
  // were kept. Meant for a record nothing fits: with candidates, it names
  // the positions one battle off besides them.
  slip() {
    const pointer = this.#x.skirmcast_slip();
    if (pointer === 0) {
      return null;
    }
    const layout = this.#layouts.slip;
    const field = recordReader(layout, this.#int32s(pointer, layout.size));
    const head = (name) => field('slip', name);
    const mismatches = head('mismatches');
    const differing = mismatches === 2 ? ['A', 'B'] : ['A'];
    const groups = Array.from({ length: head('groupCount') }, (_, g) => ({
      battles: differing.map((which) => field('groups', `battle${which}`, g)),
      brought: differing.map((which) => field('groups', `brought${which}`, g)),
      count: field('groups', 'count', g),
      initial: field('groups', 'initial', g),
      current: field('groups', 'current', g),
    }));
    return {
      mismatches,
      positions: head('positions'),
      battles: Array.from(this.#int32s(this.#x.skirmcast_slip_battles(), head('battleCount'))),
      groups,
      groupTotal: head('groupTotal'),
    };
  }

  // The upcoming-battle statistics over every candidate, the rows the
  // report's table shows (none when it shows no table).
  tally() {
    const rows = this.#x.skirmcast_tally();
    return {
      rows,
      normal: this.#int32s(this.#x.skirmcast_tally_normal(), rows * 4),
      fixed: this.#int32s(this.#x.skirmcast_tally_fixed(), rows * 2),
    };
  }

  version() {
    return this.#text(this.#x.skirmcast_version());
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
