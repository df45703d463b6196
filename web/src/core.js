// The WebAssembly core: the same stages the command-line program and the
// console companion run, loaded and spoken to. Works wherever WebAssembly
// does (the page's worker, Node for the tests).
//
// Every call hands its request through the module's request buffer, and
// every view of the module's memory is taken afresh after a call: memory
// may grow during one, which leaves older views empty. Every record is read
// by its layout, as the module spells it, and every count and list is held
// to that layout and to the module's memory before it is believed: a module
// that does not match this page fails with a clear error, never with
// numbers read from the wrong place.

import { encodeShiftJis } from './sjis.js';

// The core said something this page cannot use: a module that does not
// match it, a request it could not read, or a part of an answer asked for
// when there is none.
export class CoreError extends Error {
  constructor(message) {
    super(message);
    this.name = 'CoreError';
  }
}

// The fields this page reads from each of the module's records, by section.
const kNeeded = {
  answer: {
    answer: ['status', 'errorIndex', 'count', 'listedCount', 'cutShort', 'statisticsRows', 'statisticsTable', 'planCount', 'showSlips'],
    options: [
      'listLimit', 'listLimitOrigin', 'forecastBattles', 'forecastBattlesOrigin', 'pairMinimum', 'pairMinimumOrigin', 'pairForecast',
    ],
    record: ['parts', 'battles', 'sinceWipe', 'groupOpen', 'openLetters', 'answeredBytes', 'reportBegin', 'reportEnd', 'reportSinceWipe'],
    glance: ['sole', 'soleInitial', 'soleCurrent', 'agree', 'battles', 'pairFrom'],
    next: ['letter', 'normalA', 'normalB', 'normalC', 'normalD'],
    standing: ['firstSplit', 'firstDifferingPairs'],
    plan: [
      'pairs', 'aheadMin', 'aheadMax', 'begins', 'underway', 'position', 'bits', 'wipeCandidates', 'wipeMin', 'wipeMax', 'wipePosition',
      'wipeBits',
    ],
    check: ['applies', 'battle', 'part', 'inPart', 'expected', 'matches'],
    slip: ['mismatches', 'positions', 'fitting', 'groupTotal', 'groupCount', 'battleCount'],
    groups: [
      'count', 'initial', 'current', 'battleA', 'partA', 'inPartA', 'enteredA', 'broughtA', 'battleB', 'partB', 'inPartB', 'enteredB',
      'broughtB',
    ],
  },
  candidate: {
    candidate: ['number', 'initial', 'current', 'forecast', 'stretchCount'],
    stretches: ['pairs', 'aheadDistance', 'aheadPosition', 'aheadBits', 'wipeSooner', 'wipeDistance', 'wipePosition', 'wipeBits'],
  },
  limits: {
    limits: [
      'maxRecordLength', 'glanceBattles', 'maxSlipGroups', 'listedAtOnce', 'listLimitDefault', 'listLimitMax', 'forecastBattlesDefault',
      'forecastBattlesMax', 'pairMinimumDefault', 'pairMinimumMax',
    ],
  },
};

// The names of the values the records hold, in the order of their values;
// the module must name the same.
const kNames = {
  status: ['ready', 'invalid', 'help', 'outOfMemory', 'tooLong', 'badRequest'],
  origin: ['notGiven', 'given', 'noNumber', 'notANumber', 'outOfRange'],
  statistics: ['shown', 'noCandidates', 'switchedOff'],
};

function mismatch(what) {
  return new CoreError(`the WebAssembly module does not match this page (${what})`);
}

// The text up to the first NUL; all of it when there is none (a text that
// ends exactly at the end of the module's memory keeps its last byte).
export function textBeforeNul(bytes) {
  const end = bytes.indexOf(0);
  return new TextDecoder().decode(end < 0 ? bytes : bytes.subarray(0, end));
}

// A record's layout as the module spells it: sections
// "name:repeat:field,field,..." joined by ";", laid out one after another.
// Throws unless it reads as one and holds every field the page reads.
function parseLayout(what, text, needed) {
  const sections = {};
  let size = 0;
  for (const section of text.split(';')) {
    const match = /^(\w+):(\d+):(\w+(?:,\w+)*)$/.exec(section);
    if (!match || sections[match[1]]) {
      throw mismatch(`${what} layout: "${section}"`);
    }
    const names = match[3].split(',');
    const repeat = Number(match[2]);
    sections[match[1]] = { offset: size, repeat, size: names.length, at: new Map(names.map((n, i) => [n, i])) };
    size += repeat * names.length;
  }
  for (const [name, fields] of Object.entries(needed)) {
    const missing = sections[name] ? fields.filter((field) => !sections[name].at.has(field)) : fields;
    if (missing.length > 0) {
      throw mismatch(`${what}.${name}: ${missing.join(', ')}`);
    }
  }
  return { what, sections, size };
}

// The module's names of its values, checked against the page's.
function checkNames(text) {
  const kinds = new Map(text.split(';').map((kind) => {
    const [name, values = ''] = kind.split(':');
    return [name, values.split(',')];
  }));
  for (const [kind, names] of Object.entries(kNames)) {
    if (kinds.get(kind)?.join(',') !== names.join(',')) {
      throw mismatch(`names of ${kind}`);
    }
  }
}

function nameOf(kind, value) {
  const name = kNames[kind][value];
  if (name === undefined) {
    throw new CoreError(`the core gave ${kind} ${value}, which this page does not know`);
  }
  return name;
}

function toBytes(value) {
  return typeof value === 'string' ? encodeShiftJis(value) : value;
}

// A request: the arguments (after the program name), each as its length
// and its bytes, then the rest (standard input, or the record).
export function requestBytes(args, rest) {
  const encoded = args.map(toBytes);
  const tail = toBytes(rest);
  const bytes = new Uint8Array(4 + encoded.reduce((sum, arg) => sum + 4 + arg.length, 0) + tail.length);
  const numbers = new DataView(bytes.buffer);
  numbers.setUint32(0, encoded.length, true);
  let at = 4;
  for (const arg of encoded) {
    numbers.setUint32(at, arg.length, true);
    bytes.set(arg, at + 4);
    at += 4 + arg.length;
  }
  bytes.set(tail, at);
  return bytes;
}

const kNoAnswer = 'the core has no answer to read: no record has been answered, or the last one could not be';

class Core {
  #x;
  #layouts;
  #limits;
  #answered = null; // the last answer, while it is ready

  constructor(exports) {
    this.#x = exports;
    checkNames(this.#text(exports.skirmcast_names()));
    this.#layouts = {
      answer: parseLayout('answer', this.#text(exports.skirmcast_answer_layout()), kNeeded.answer),
      candidate: parseLayout('candidate', this.#text(exports.skirmcast_candidate_layout()), kNeeded.candidate),
      limits: parseLayout('limits', this.#text(exports.skirmcast_limits_layout()), kNeeded.limits),
    };
    const limits = this.#record('limits', exports.skirmcast_limits());
    this.#limits = Object.fromEntries(kNeeded.limits.limits.map((name) => [name, limits.get('limits', name)]));
  }

  // count 32-bit integers at pointer, checked to lie in the module's memory.
  #int32s(pointer, count, what) {
    if (count === 0) {
      return new Int32Array(0);
    }
    const end = pointer + count * 4;
    if (!(count >= 0) || pointer <= 0 || pointer % 4 !== 0 || end > this.#x.memory.buffer.byteLength) {
      throw new CoreError(`the core's ${what} (${count} entries at ${pointer}) runs past its memory`);
    }
    return new Int32Array(this.#x.memory.buffer, pointer, count).slice();
  }

  #bytes(pointer, size) {
    return new Uint8Array(this.#x.memory.buffer, pointer, size).slice();
  }

  // A NUL-terminated text of the module's.
  #text(pointer) {
    return textBeforeNul(new Uint8Array(this.#x.memory.buffer, pointer));
  }

  // A record of the module's, read by its layout: get(section, name, i) is
  // field `name` of the i-th repetition of the section; count(section,
  // [section, name]) reads the field that counts a repeated section and
  // holds it to the section's repeat.
  #record(which, pointer, values = null) {
    const layout = this.#layouts[which];
    const record = values ?? this.#int32s(pointer, layout.size, `${which} record`);
    const get = (section, name, i = 0) => {
      const s = layout.sections[section];
      return record[s.offset + i * s.size + s.at.get(name)];
    };
    const count = (section, [countSection, name]) => {
      const n = get(countSection, name);
      const { repeat } = layout.sections[section];
      if (!Number.isInteger(n) || n < 0 || n > repeat) {
        throw new CoreError(`the core's ${which} record counts ${n} ${section}, but its layout holds ${repeat}`);
      }
      return n;
    };
    return { get, count };
  }

  // Writes a request into the module's buffer; returns nothing, throws
  // when the module cannot hold it.
  #send(bytes) {
    const pointer = this.#x.skirmcast_request_buffer(bytes.length);
    if (pointer === 0) {
      throw new CoreError(`the core is out of memory: a request of ${bytes.length} bytes does not fit`);
    }
    new Uint8Array(this.#x.memory.buffer, pointer, bytes.length).set(bytes);
  }

  // One of the module's lists, which the answer says the length of.
  #list(length, expected, what) {
    if (length < 0) {
      throw new CoreError(kNoAnswer);
    }
    if (expected !== undefined && length !== expected) {
      throw new CoreError(`the core's ${what} has ${length} entries, but its answer says ${expected}`);
    }
    return this.#int32s(this.#x.skirmcast_list(), length, what);
  }

  limits() {
    return { ...this.#limits };
  }

  version() {
    return this.#text(this.#x.skirmcast_version());
  }

  // The whole program, as on the command line: its exit status and the
  // bytes of both streams.
  run(args, input = '') {
    return this.runRequest(requestBytes(args, input));
  }

  // The same for a request as bytes; claimedSize: the size the module is
  // told (tests tell it others).
  runRequest(bytes, claimedSize = bytes.length) {
    this.#send(bytes);
    const status = this.#x.skirmcast_run(claimedSize);
    if (status === -1) {
      throw new CoreError('the core could not read the request');
    }
    if (status === -2) {
      throw new CoreError('the core is out of memory: it could not take the request apart');
    }
    return {
      status,
      output: this.#bytes(this.#x.skirmcast_output(), this.#x.skirmcast_output_size()),
      error: this.#bytes(this.#x.skirmcast_error(), this.#x.skirmcast_error_size()),
    };
  }

  // The structured answer for a run's record (the pattern language with
  // "/" for each wipe-out; a group still open at the end is being entered)
  // under the options, given as command-line arguments. The calls below
  // read the parts this one kept; #answerFrom says what an answer holds.
  answer(args, record) {
    return this.answerRequest(requestBytes(args, record));
  }

  // The same for a request as bytes; claimedSize: the size the module is
  // told (tests tell it others).
  answerRequest(bytes, claimedSize = bytes.length) {
    this.#send(bytes);
    const answer = this.#answerFrom(this.#x.skirmcast_answer(claimedSize));
    if (answer.status === 'badRequest') {
      throw new CoreError(`the core could not read the request (stopped at byte ${answer.errorIndex})`);
    }
    return answer;
  }

  // The answer record at pointer, as the page uses it:
  //   status: 'ready', 'invalid' (errorIndex: the record's offending byte),
  //     'help', 'outOfMemory', 'tooLong' or 'badRequest';
  //   options: each option's value and origin ('notGiven', 'given',
  //     'noNumber', 'notANumber', 'outOfRange'), and pairForecast (-a);
  //   record: parts, battles, sinceWipe (the battles since the last
  //     wipe-out), the group being entered, and the byte range of the
  //     record the program's report can be run on;
  //   count, listedCount, cutShort: the report's summary; statistics: rows
  //     and why the table is there or not;
  //   glance: one candidate's positions (sole), whether all agree, the next
  //     battles (letter 0..3 where every candidate brings it, else -1, and
  //     the counts of A to D) and the lowest pair count shown;
  //   standing: the first next battle that splits and the lowest pair count
  //     whose distance differs (0: none);
  //   plan: per pair count shown, the battles until its stretch (a range),
  //     whether it begins with the next battle, how far the player is into
  //     one (underway), with one candidate where it begins and its letters,
  //     and the wipe-out alternative when it is sooner for some;
  //   check: whether the last battle was what every candidate foretold
  //     (null when it does not apply);
  //   showSlips, and slip: the likeliest slips, each battle by part and
  //     battle in part, as entered and as the sequence brought it.
  #answerFrom(pointer) {
    this.#answered = null;
    const r = this.#record('answer', pointer);
    const head = (name) => r.get('answer', name);
    const option = (name) => ({ value: r.get('options', name), origin: nameOf('origin', r.get('options', `${name}Origin`)) });
    const shape = (name) => r.get('record', name);
    const status = nameOf('status', head('status'));
    const answer = {
      status,
      errorIndex: head('errorIndex'),
      options: {
        listLimit: option('listLimit'),
        forecastBattles: option('forecastBattles'),
        pairMinimum: option('pairMinimum'),
        pairForecast: r.get('options', 'pairForecast') === 1,
      },
      record: {
        parts: shape('parts'),
        battles: shape('battles'),
        sinceWipe: shape('sinceWipe'),
        groupOpen: shape('groupOpen') === 1,
        openLetters: shape('openLetters'),
        answeredBytes: shape('answeredBytes'),
        report: { begin: shape('reportBegin'), end: shape('reportEnd'), sinceWipe: shape('reportSinceWipe') === 1 },
      },
      count: head('count'),
      listedCount: head('listedCount'),
      cutShort: head('cutShort') === 1,
      statistics: { rows: head('statisticsRows'), table: nameOf('statistics', head('statisticsTable')) },
      glance: null,
      standing: null,
      plan: [],
      check: null,
      showSlips: false,
      slip: null,
    };
    if (status !== 'ready') {
      return answer;
    }
    const glance = (name) => r.get('glance', name);
    answer.glance = {
      sole: glance('sole') === 1 ? { initial: glance('soleInitial'), current: glance('soleCurrent') } : null,
      agree: glance('agree') === 1,
      next: Array.from({ length: r.count('next', ['glance', 'battles']) }, (_, t) => ({
        letter: r.get('next', 'letter', t),
        counts: ['normalA', 'normalB', 'normalC', 'normalD'].map((name) => r.get('next', name, t)),
      })),
      pairFrom: glance('pairFrom'),
    };
    answer.standing = { firstSplit: r.get('standing', 'firstSplit'), firstDifferingPairs: r.get('standing', 'firstDifferingPairs') };
    answer.plan = Array.from({ length: r.count('plan', ['answer', 'planCount']) }, (_, s) => {
      const plan = (name) => r.get('plan', name, s);
      return {
        pairs: plan('pairs'),
        ahead: { min: plan('aheadMin'), max: plan('aheadMax') },
        begins: plan('begins') === 1,
        underway: plan('underway'),
        sole: plan('position') >= 0 ? { position: plan('position'), bits: plan('bits') } : null,
        afterWipe:
          plan('wipeCandidates') > 0
            ? {
                min: plan('wipeMin'),
                max: plan('wipeMax'),
                candidates: plan('wipeCandidates'),
                sole: plan('wipePosition') >= 0 ? { position: plan('wipePosition'), bits: plan('wipeBits') } : null,
              }
            : null,
      };
    });
    const check = (name) => r.get('check', name);
    answer.check =
      check('applies') === 1
        ? { battle: check('battle'), part: check('part'), inPart: check('inPart'), expected: check('expected'), matches: check('matches') === 1 }
        : null;
    answer.showSlips = head('showSlips') === 1;
    if (answer.showSlips) {
      const slip = (name) => r.get('slip', name);
      const mismatches = slip('mismatches');
      if (!(mismatches >= 0 && mismatches <= 2)) {
        throw new CoreError(`the core's answer names slips of ${mismatches} battles`);
      }
      const differing = ['A', 'B'].slice(0, mismatches);
      answer.slip = {
        mismatches,
        positions: slip('positions'),
        fitting: slip('fitting'),
        groupTotal: slip('groupTotal'),
        battleCount: slip('battleCount'),
        groups: Array.from({ length: r.count('groups', ['slip', 'groupCount']) }, (_, g) => ({
          count: r.get('groups', 'count', g),
          initial: r.get('groups', 'initial', g),
          current: r.get('groups', 'current', g),
          battles: differing.map((which) => ({
            battle: r.get('groups', `battle${which}`, g),
            part: r.get('groups', `part${which}`, g),
            inPart: r.get('groups', `inPart${which}`, g),
            entered: r.get('groups', `entered${which}`, g),
            brought: r.get('groups', `brought${which}`, g),
          })),
        })),
      };
    }
    this.#answered = answer;
    return answer;
  }

  // The listed candidates of the last answer, number first + 1 onwards, at
  // most count of them, as the report lists them: positions, and with
  // option a (forecast) the stretch of each pair count with its wipe-out
  // alternative when the report shows one.
  candidates(first, count) {
    const result = [];
    const atOnce = this.#limits.listedAtOnce;
    while (result.length < count) {
      const asked = Math.min(atOnce, count - result.length);
      const listed = this.#x.skirmcast_candidates(first + result.length, asked);
      if (listed < 0) {
        throw new CoreError(kNoAnswer);
      }
      if (listed > asked) {
        throw new CoreError(`the core listed ${listed} candidates where ${asked} were asked for`);
      }
      const { size } = this.#layouts.candidate;
      const records = this.#int32s(this.#x.skirmcast_candidate_records(), listed * size, 'candidate records');
      for (let i = 0; i < listed; i += 1) {
        result.push(this.#candidate(records.subarray(i * size, (i + 1) * size)));
      }
      if (listed < asked) {
        break;
      }
    }
    return result;
  }

  #candidate(values) {
    const r = this.#record('candidate', 0, values);
    const stretch = (s, prefix) => ({
      distance: r.get('stretches', `${prefix}Distance`, s),
      position: r.get('stretches', `${prefix}Position`, s),
      bits: r.get('stretches', `${prefix}Bits`, s),
    });
    return {
      number: r.get('candidate', 'number'),
      initial: r.get('candidate', 'initial'),
      current: r.get('candidate', 'current'),
      forecast: r.get('candidate', 'forecast') === 1,
      pairs: Array.from({ length: r.count('stretches', ['candidate', 'stretchCount']) }, (_, s) => ({
        count: r.get('stretches', 'pairs', s),
        ahead: stretch(s, 'ahead'),
        afterWipe: r.get('stretches', 'wipeSooner', s) === 1 ? stretch(s, 'wipe') : null,
      })),
    };
  }

  // The upcoming-battle statistics of the last answer, the rows the
  // report's table shows (none when it shows no table).
  tally() {
    const rows = this.#x.skirmcast_tally();
    if (rows < 0) {
      throw new CoreError(kNoAnswer);
    }
    if (this.#answered && rows !== this.#answered.statistics.rows) {
      throw new CoreError(`the core's table has ${rows} rows, but its answer says ${this.#answered.statistics.rows}`);
    }
    return {
      rows,
      normal: this.#int32s(this.#x.skirmcast_tally_normal(), rows * 4, 'statistics'),
      fixed: this.#int32s(this.#x.skirmcast_tally_fixed(), rows * 2, 'statistics'),
    };
  }

  // The last answer's record as the core read it: each battle's
  // formations (bit 0 A to bit 3 D; "." reads -1), part after part, and
  // the index of each part's first battle.
  recordSlots() {
    return this.#list(this.#x.skirmcast_record_slots(), this.#answered?.record.battles, 'record');
  }

  partStarts() {
    return this.#list(this.#x.skirmcast_part_starts(), this.#answered?.record.parts, 'part starts');
  }

  // The battles (1-based, among all) whose "." brings near fits in; none
  // unless the last answer shows slips.
  slipBattles() {
    return this.#list(this.#x.skirmcast_slip_battles(), this.#answered?.slip?.battleCount ?? 0, 'slip battles');
  }
}

// A core over a module instance's exports (tests hand in their own).
export function coreFrom(exports) {
  return new Core(exports);
}

// bytes: the module's bytes (ArrayBuffer or typed array).
export async function loadCore(bytes) {
  const { instance } = await WebAssembly.instantiate(bytes, {});
  instance.exports._initialize();
  return coreFrom(instance.exports);
}
