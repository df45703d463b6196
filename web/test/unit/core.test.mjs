// The WebAssembly core against the native program and a literal scan of the
// sequence: the same bytes for the same command line, a structured answer
// that agrees with the report, and clear errors (never a trap) for whatever
// does not hold together on either side of the module's edge.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { before, test } from 'node:test';
import { CoreError, coreFrom, loadCore, textBeforeNul } from '../../src/core.js';
import { hexPosition as hex, stretchLetters } from '../../src/format.js';
import { enteredText } from '../../src/glance-text.js';
import { battlePlaces } from '../../src/record.js';
import { encodeShiftJis } from '../../src/sjis.js';
import { checkOf, nearFits, planOf, scanRecord } from '../literal.mjs';
import { decodeReport, runNative } from '../native.mjs';
import { kBuildPage, kModule, needBuilt } from '../paths.mjs';
import { randomSource } from '../random.mjs';

let moduleBytes;
let compiled;
let core;
before(async () => {
  moduleBytes = readFileSync(needBuilt(kModule, kBuildPage));
  compiled = new WebAssembly.Module(moduleBytes);
  core = await loadCore(moduleBytes);
});

// A fresh instance's exports.
function instance() {
  const made = new WebAssembly.Instance(compiled, {});
  made.exports._initialize();
  return made.exports;
}

test('whole runs give the native program\'s bytes and status', () => {
  const cases = [
    [['-m', '3', '-a', 'aabac.[bc]a'], ''],
    [['-a', '-b', '3', 'CBCDADBCBAAB'], ''],
    [['-b0', 'ACCCACACACDA'], ''],
    [['-h', 'AAX'], ''],
    [['AA[B'], ''],
    [['AB/A'], ''], // the wipe-out mark is no character of the program's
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

// The report's candidate blocks by number: a "No." line with the lines up to
// the next one or the summary.
function reportBlocks(report) {
  const blocks = new Map();
  let number = null;
  for (const line of report.split(/(?<=\n)/)) {
    const head = /^No\.(\d+): /.exec(line);
    if (head) {
      number = Number(head[1]);
      blocks.set(number, '');
    } else if (line.startsWith('候補')) {
      break;
    }
    if (number !== null) {
      blocks.set(number, blocks.get(number) + line);
    }
  }
  return blocks;
}

// A candidate block written from the module's record alone.
function recordBlock(candidate) {
  const stretch = ({ distance, position, bits }) =>
    `${String(distance).padStart(4)}回戦闘後に出現, 乱数位置: ${hex(position)}, パターン: ${stretchLetters(bits)}\n`;
  let text = `No.${candidate.number}: 現在乱数位置: ${hex(candidate.current)}, 初期乱数位置: ${hex(candidate.initial)}\n`;
  for (const { count, ahead, afterWipe } of candidate.pairs) {
    text += `  2体組${count}回: あと${stretch(ahead)}`;
    if (afterWipe) {
      text += `          全滅後${stretch(afterWipe)}`;
    }
  }
  return candidate.forecast ? `${text}\n` : text;
}

function tableRows(report) {
  return report.split('\n').filter((line) => /^ +\d+回目:/.test(line));
}

test('the answer\'s listing, summary and table are the report\'s, block for block', () => {
  const cases = [
    // options, record, wipe-out lines expected
    [['-m', '3', '-a'], 'aabac.[bc]a', false],
    [['-a', '-b', '3'], 'CBCDADBCBAAB', true],
    [['-a0', '-m', '12'], 'aabac.[bc]a', true],
    [['-a6'], 'ACCCACACACDA', false], // the last one's current position wraps to 0004h
    [['-a', '-m', '8'], 'ACCCACACACDA', true],
    [[], 'ACCCACACACDA', false],
    [['-a', '5', '-m', '200'], '', false], // empty record: a wipe-out never comes sooner
    [['-m', '0', '-a'], 'aabac', false],
    [['-b', '0', '-m', '19'], 'aabac.[bc]a', false],
    [['-a'], '[]', false],
  ];
  for (const [options, record, wipeLines] of cases) {
    const label = `${options.join(' ')} ${JSON.stringify(record)}`;
    const report = decodeReport(runNative(options, `${record}\n`).output);
    const answer = core.answer(options, record);
    assert.equal(answer.status, 'ready', label);

    // Fetched a few at a time, as the page pages through them.
    const records = [];
    for (let page; (page = core.candidates(records.length, 7)).length > 0; ) {
      records.push(...page);
    }
    const fromReport = reportBlocks(report);
    const fromModule = new Map(records.map((candidate) => [candidate.number, recordBlock(candidate)]));
    assert.deepEqual([...fromModule.keys()], [...fromReport.keys()], label);
    for (const [number, block] of fromReport) {
      assert.equal(fromModule.get(number), block, `${label}: No.${number}`);
    }
    assert.equal(records.length, answer.listedCount, label);
    assert.equal(report.includes('全滅後'), wipeLines, label);
    assert.equal(Number(/^候補数: (\d+)件$/m.exec(report)[1]), answer.count, label);
    assert.equal(/^候補が\d+件を越えた/m.test(report), answer.cutShort, label);

    const rows = tableRows(report);
    assert.equal(rows.length, answer.statistics.rows, label);
    const tally = core.tally();
    rows.forEach((line, t) => {
      const numbers = line.split(':')[1].match(/\d+/g).map(Number);
      assert.deepEqual(numbers, [...tally.normal.subarray(t * 4, t * 4 + 4), ...tally.fixed.subarray(t * 2, t * 2 + 2)], label);
    });
  }
  // More than one call's worth of records, in one go.
  core.answer(['-m', '300'], '');
  assert.deepEqual(
    core.candidates(0, 300).map(({ number, initial }) => [number, initial]),
    Array.from({ length: 300 }, (_, i) => [i + 1, i]),
  );
});

test('the answer says why the table is absent and how each option came about, as the program took it', () => {
  const cases = [
    // options, record, table, origins of -m, -b and -a
    [[], 'aab', 'shown', ['notGiven', 'notGiven', 'notGiven']],
    [['-b', '0'], 'aab', 'switchedOff', ['notGiven', 'given', 'notGiven']],
    [['-b', '0'], '[]', 'switchedOff', ['notGiven', 'given', 'notGiven']],
    [['-b', '4'], '[]', 'noCandidates', ['notGiven', 'given', 'notGiven']],
    [['-m', '5x', '-b', '70000', '-a', '9'], 'aab', 'shown', ['notANumber', 'outOfRange', 'outOfRange']],
    [['-m', '1e3', '-b', ' +7', '-a'], 'aab', 'shown', ['notANumber', 'given', 'noNumber']],
    [['-m', '-5', '-b', '2.5', '-a', '0'], 'aab', 'shown', ['outOfRange', 'notANumber', 'given']],
  ];
  for (const [options, record, table, origins] of cases) {
    const label = `${options.join(' ')} ${record}`;
    const answer = core.answer(options, record);
    assert.equal(answer.statistics.table, table, label);
    assert.deepEqual(
      [answer.options.listLimit.origin, answer.options.forecastBattles.origin, answer.options.pairMinimum.origin],
      origins,
      label,
    );
    // The values are those the program runs with: its listing, its table
    // and its lowest pair count say so.
    // The record first: a rejected number is then a second pattern, which
    // the program ignores.
    const report = decodeReport(runNative([record, ...options]).output);
    assert.equal(tableRows(report).length, answer.statistics.rows, label);
    assert.equal(report.split('\n').filter((line) => line.startsWith('No.')).length, answer.listedCount, label);
    assert.equal(answer.listedCount, Math.min(answer.count, answer.options.listLimit.value), label);
    const lowest = /^  2体組(\d)回/m.exec(report);
    assert.equal(lowest ? Number(lowest[1]) : null, answer.options.pairForecast ? answer.options.pairMinimum.value : null, label);
  }
});

// The glance as the program's report implies it: the report run with every
// candidate listed, every pair count from `pairFrom` and `battles` rows.
function glanceFromReport(pattern, battles, pairFrom) {
  const report = decodeReport(runNative(['-m', '65536', '-a', String(pairFrom), '-b', String(battles), pattern]).output);
  const count = Number(/^候補数: (\d+)件$/m.exec(report)[1]);
  const next = tableRows(report).map((line) => {
    const counts = line.split(':')[1].match(/\d+/g).map(Number).slice(0, 4);
    return { letter: counts.indexOf(count), counts };
  });
  const range = (values) => ({ min: Math.min(...values), max: Math.max(...values) });
  const plan = [];
  for (let pairs = pairFrom; pairs <= 6; pairs += 1) {
    const ahead = [];
    const afterWipe = [];
    for (const [, line, wipe] of report.matchAll(new RegExp(`^  2体組${pairs}回: あと *(\\d+)回.*\\n(?:          全滅後 *(\\d+)回)?`, 'gm'))) {
      ahead.push(Number(line));
      if (wipe !== undefined) {
        afterWipe.push(Number(wipe));
      }
    }
    plan.push({ pairs, ahead: range(ahead), afterWipe: afterWipe.length > 0 ? { ...range(afterWipe), candidates: afterWipe.length } : null });
  }
  const first = /^No\.1: 現在乱数位置: (\w{4})h, 初期乱数位置: (\w{4})h$/m.exec(report);
  return {
    count,
    glance: {
      sole: count === 1 ? { initial: parseInt(first[2], 16), current: parseInt(first[1], 16) } : null,
      agree: next.every(({ letter }) => letter >= 0) && plan.every(({ ahead }) => ahead.min === ahead.max),
      next,
      pairFrom,
    },
    plan,
  };
}

// The plan's parts that the report's ranges show (the positions and letters
// are held apart, against a literal scan).
function planRanges(plan) {
  return plan.map(({ pairs, ahead, afterWipe }) => ({
    pairs,
    ahead,
    afterWipe: afterWipe && { min: afterWipe.min, max: afterWipe.max, candidates: afterWipe.candidates },
  }));
}

test('the glance and the plan are what the program\'s report says of all candidates, whatever options m and a', () => {
  const cases = [
    // options, record, the next battles and the lowest pair count the glance covers
    [['-m', '0'], 'CBCDADBCBAAB', 10, 3],
    [['-a', '-b', '3'], 'CBCDADBCBAAB', 3, 3],
    [['-a0', '-m', '2'], 'aabac.[bc]a', 10, 0],
    [['-b', '0', '-a', '5'], 'ACCCACACACDA', 10, 5],
    [['-b', '70000'], 'aab', 10, 3],
    [['-b', '9', '-a6'], 'aab', 9, 6],
  ];
  for (const [options, record, battles, pairFrom] of cases) {
    const label = `${options.join(' ')} ${record}`;
    const answer = core.answer(options, record);
    const expected = glanceFromReport(record, battles, pairFrom);
    assert.equal(answer.count, expected.count, label);
    assert.deepEqual(answer.glance, expected.glance, label);
    assert.deepEqual(planRanges(answer.plan), expected.plan, label);
    // The standing names the first battle that splits and the lowest pair
    // count whose distance differs.
    const split = expected.glance.next.findIndex(({ letter }) => letter < 0);
    assert.equal(answer.standing.firstSplit, split + 1, label);
    const differing = expected.plan.find(({ ahead }) => ahead.min !== ahead.max);
    assert.equal(answer.standing.firstDifferingPairs, differing?.pairs ?? -1, label);
  }
  // Nothing fits: no glance to speak of, and no plan.
  const none = core.answer(['-a'], '[]');
  assert.deepEqual([none.count, none.glance.next, none.plan], [0, [], []]);
});

// Records a player makes on the way through a run: true battles, a slip,
// wipe-outs with the replay after them, a group still being entered.
const kRecords = [
  'CBCDADBCBAAB',
  'aabac.[bc]a',
  'ACCCACACACDA',
  'CBCDADBCBAAB/CBCD',
  'CBCDADBCBAAB/',
  'CBCDADBCBAAB//CB',
  'aab/aa',
  'aabac.[bc]a/aab[bc',
  'CBCDADBCBAAB/CBCA', // a slip after the wipe-out
  'CBCDADBCBCAB/CBCD', // a slip before it
  '/',
];

test('records with wipe-outs: the answer is a literal scan of the sequence, part by part', () => {
  for (const record of kRecords) {
    const answered = record.replace(/\[[^\]]*$/, '');
    const scan = scanRecord(answered);
    const answer = core.answer(['-m', '65536', '-a0'], record);
    assert.equal(answer.status, 'ready', record);
    assert.equal(answer.count, scan.count, record);
    assert.equal(answer.record.parts, scan.parts.length, record);
    assert.equal(answer.record.sinceWipe, scan.sinceWipe, record);
    assert.equal(answer.record.groupOpen, answered !== record, record);
    assert.deepEqual(
      core.candidates(0, 65536).map(({ initial, current }) => ({ initial, current })),
      scan.candidates,
      record,
    );
    assert.deepEqual(answer.glance.next, scan.count > 0 ? scan.next : [], record);
    if (scan.count > 0) {
      // Every pair count, its distances, and with one candidate where the
      // stretch begins and its six letters.
      for (const plan of answer.plan) {
        const literal = planOf(scan, plan.pairs);
        assert.deepEqual(plan.ahead, literal.ahead, `${record} ${plan.pairs}`);
        assert.equal(plan.begins, literal.ahead.max === 0, `${record} ${plan.pairs}`);
        assert.equal(plan.sole?.position ?? null, literal.position, `${record} ${plan.pairs}`);
        assert.equal(plan.sole ? stretchLetters(plan.sole.bits).replaceAll(', ', '') : null, literal.letters, `${record} ${plan.pairs}`);
        const wipe = plan.afterWipe;
        const { letters: wipeLetters, ...wipeRange } = literal.afterWipe ?? {};
        assert.deepEqual(
          wipe && { min: wipe.min, max: wipe.max, candidates: wipe.candidates, position: wipe.sole?.position ?? null },
          literal.afterWipe && wipeRange,
          `${record} ${plan.pairs}`,
        );
        assert.equal(
          wipe?.sole ? stretchLetters(wipe.sole.bits).replaceAll(', ', '') : null,
          wipeLetters ?? null,
          `${record} ${plan.pairs}`,
        );
      }
    }
    // The tap check: whether every candidate before the last battle
    // foretold it, and whether it came.
    const check = checkOf(answered);
    assert.deepEqual(answer.check && { expected: answer.check.expected, matches: answer.check.matches }, check, record);
    if (answer.check) {
      assert.deepEqual(
        [answer.check.battle, answer.check.part, answer.check.inPart],
        [answer.record.battles, scan.parts.length - 1, scan.sinceWipe],
        record,
      );
    }
    // The record as the core read it.
    const slots = core.recordSlots();
    const starts = core.partStarts();
    assert.deepEqual(
      scan.parts.map((_, p) => Array.from(slots.subarray(starts[p], starts[p + 1] ?? slots.length), (slot) => slot & 0b1111)),
      scan.parts,
      record,
    );
  }
});

test('the slips name the battle by part and battle in part, as a literal scan finds them', () => {
  const cases = [
    // a record nothing fits, the likeliest battle: [part, battle in part]
    ['CBCDADBCBAAB/CBCDADBA', [1, 8]], // a slip after the wipe-out
    ['CBCDADBCBCAB/CBCD', [0, 10]], // a slip before it
    ['CBCDADBCBAAB/CBCDADBCBA/CBCDAA', [2, 6]],
    ['CBCDADBCBAABCA', [0, 14]],
    // A short replay leaves it open: four positions fit if battle 4 was A
    // before the wipe-out, one if it was D after it.
    ['CBCDADBCBAAB/CBCA', [0, 4]],
  ];
  for (const [record, [part, inPart]] of cases) {
    const answer = core.answer([], record);
    assert.equal(answer.count, 0, record);
    assert.equal(answer.showSlips, true, record);
    assert.equal(answer.slip.mismatches, 1, record);
    const literal = nearFits(record);
    assert.equal(answer.slip.positions, literal.reduce((sum, { count }) => sum + count, 0), record);
    assert.equal(answer.slip.groupTotal, literal.length, record);
    const slots = core.recordSlots();
    const key = ({ battle, brought }) => `${battle}:${brought}`;
    const byKey = new Map(literal.map((group) => [key(group), group]));
    for (const group of answer.slip.groups) {
      const [battle] = group.battles;
      const twin = byKey.get(key(battle));
      assert.ok(twin, `${record}: ${key(battle)}`);
      assert.deepEqual(
        [battle.part, battle.inPart, group.count, group.initial],
        [twin.part, twin.inPart, twin.count, twin.initial],
        record,
      );
      assert.equal(battle.entered, slots[battle.battle - 1], record);
    }
    assert.deepEqual([answer.slip.groups[0].battles[0].part, answer.slip.groups[0].battles[0].inPart], [part, inPart], record);
    assert.deepEqual(Array.from(core.slipBattles()), [...new Set(literal.map(({ battle }) => battle))].sort((a, b) => a - b), record);
  }
  // With candidates there is nothing to show.
  const fits = core.answer([], 'CBCDADBCBAAB/CBCD');
  assert.deepEqual([fits.showSlips, fits.slip, core.slipBattles().length], [false, null, 0]);
});

test('the report range: the whole record, or the battles since the last wipe-out, or the part a typo is in', () => {
  const cases = [
    // record, status, the bytes the report is run on, since a wipe-out
    ['aab[bc]', 'ready', 'aab[bc]', false],
    ['aab[b', 'ready', 'aab', false],
    ['aab/aa', 'ready', 'aa', true],
    ['aab/', 'ready', '', true],
    ['aab/a[c', 'ready', 'a', true],
    ['aab/ax', 'invalid', 'ax', false],
    ['a[b/c]', 'invalid', 'a[b/c]', false],
  ];
  for (const [record, status, reported, sinceWipe] of cases) {
    const answer = core.answer([], record);
    assert.equal(answer.status, status, record);
    assert.equal(record.slice(answer.record.report.begin, answer.record.report.end), reported, record);
    assert.equal(answer.record.report.sinceWipe, sinceWipe, record);
    if (status === 'invalid') {
      // The program's diagnostic on that part marks the answer's byte.
      const diagnostic = decodeReport(runNative([], `${reported}\n`).error).split('\n');
      assert.equal(diagnostic[2].indexOf('^') + answer.record.report.begin, answer.errorIndex, record);
    }
  }
});

test('a request carries each argument whole, whatever bytes it holds', async () => {
  // A module that has seen no request yet runs an empty one.
  const fresh = await loadCore(moduleBytes);
  const empty = fresh.run([], '');
  const native = runNative([], '');
  assert.equal(empty.status, native.status);
  assert.ok(Buffer.from(empty.output).equals(Buffer.from(native.output)));

  // An argument with a NUL ends there, as a C argument would; what follows
  // never becomes an option.
  const cases = [
    [['AAB\u0000-m1'], ['AAB']],
    [['AAB\u0000-h'], ['AAB']],
    [['-m', '2\u0000 aabac', 'aabac'], ['-m', '2', 'aabac']],
    [['\u0000-h'], []],
  ];
  for (const [args, same] of cases) {
    const label = JSON.stringify(args);
    assert.deepEqual(core.run(args), core.run(same), label);
    assert.deepEqual(core.answer(args, 'aab'), core.answer(same, 'aab'), label);
  }
  assert.equal(core.answer(['-h'], 'AAB').status, 'help');
  // A pattern among the options is not the record.
  assert.equal(core.answer(['CBCDADBCBAAB'], '').count, 65536);
});

// A request's bytes, written by hand.
function rawRequest(...numbersAndBytes) {
  const parts = numbersAndBytes.map((part) => {
    if (typeof part === 'number') {
      const bytes = new Uint8Array(4);
      new DataView(bytes.buffer).setUint32(0, part, true);
      return bytes;
    }
    return new TextEncoder().encode(part);
  });
  return Uint8Array.from(parts.flatMap((part) => [...part]));
}

test('malformed requests get clear errors, never a trap', () => {
  const cases = [
    // the request's bytes, the size the module is told, where reading stops
    ['nothing at all', new Uint8Array(0), 0, 0],
    ['a count cut short', rawRequest('ab'), 2, 0],
    ['a count past the end', rawRequest(1), 4, 0],
    ['a count far past the end', rawRequest(0x7fffffff, 1, 'a'), 9, 0],
    ['a length past the end', rawRequest(1, 100, 'abc'), 11, 4],
    ['a length cut short', rawRequest(2, 1, 'a', 'xyz'), 12, 9],
    ['a second length past the end', rawRequest(2, 1, 'a', 5, 'abcd'), 17, 9],
    ['a size past the buffer', rawRequest(0, 'aab'), 0x7fffff00, null],
  ];
  for (const [what, bytes, claimed, stoppedAt] of cases) {
    assert.throws(
      () => core.answerRequest(bytes, claimed),
      (error) =>
        error instanceof CoreError &&
        /could not read the request/.test(error.message) &&
        (stoppedAt === null || error.message.includes(`at byte ${stoppedAt})`)),
      what,
    );
    assert.throws(() => core.runRequest(bytes, claimed), /could not read the request/, what);
    // The module goes on answering.
    assert.equal(core.answer([], 'aab').status, 'ready', what);
  }
  // Well formed, but larger than any record: an answer of its own.
  const tooLong = core.answer([], 'a'.repeat(65537));
  assert.equal(tooLong.status, 'tooLong');
  assert.equal(core.answer([], 'a'.repeat(65536)).status, 'ready');
});

test('parts of an answer asked for before any record, or after one that could not be answered, are refused', async () => {
  const fresh = coreFrom(instance());
  const parts = {
    candidates: (c) => c.candidates(0, 5),
    tally: (c) => c.tally(),
    recordSlots: (c) => c.recordSlots(),
    partStarts: (c) => c.partStarts(),
    slipBattles: (c) => c.slipBattles(),
  };
  for (const [name, ask] of Object.entries(parts)) {
    assert.throws(() => ask(fresh), (error) => error instanceof CoreError && /no answer to read/.test(error.message), name);
  }
  assert.equal(fresh.answer([], 'aab').status, 'ready');
  assert.ok(fresh.candidates(0, 5).length > 0);
  for (const record of ['aaX', 'a'.repeat(65537)]) {
    assert.notEqual(fresh.answer([], record).status, 'ready', record);
    for (const [name, ask] of Object.entries(parts)) {
      assert.throws(() => ask(fresh), /no answer to read/, `${record.slice(0, 5)}: ${name}`);
    }
  }
  assert.equal(fresh.answer(['-h'], 'aab').status, 'help');
  assert.throws(() => fresh.tally(), /no answer to read/);
});

test('a request larger than the module\'s memory, and stages without memory, are out of memory, never a trap', async () => {
  assert.throws(() => core.answer([], new Uint8Array(300 * 2 ** 20)), (error) => error instanceof CoreError && /out of memory/.test(error.message));
  assert.equal(core.answer([], 'aab').status, 'ready');

  // A fresh module whose memory a request buffer has taken nearly all of:
  // the largest buffer a fresh module can give, found by halving.
  let low = 0;
  let high = 2 ** 31;
  while (high - low > 4096) {
    const middle = Math.floor((low + high) / 2);
    if (instance().skirmcast_request_buffer(middle) === 0) {
      high = middle;
    } else {
      low = middle;
    }
  }
  const exports = instance();
  assert.notEqual(exports.skirmcast_request_buffer(low), 0);
  const starved = coreFrom(exports);
  const answer = starved.answer(['-a'], 'aab');
  assert.equal(answer.status, 'outOfMemory');
  assert.throws(() => starved.candidates(0, 1), /no answer to read/);
  // The whole program says so in its own words, or cannot take the
  // request apart at all; it never traps.
  try {
    const run = starved.run([], 'aab');
    assert.equal(run.status, 1);
  } catch (error) {
    assert.match(error.message, /out of memory/);
  }
});

// A core whose module hands out a tampered answer: `tamper(values, field)`
// changes the record in place, field(section, name, i) giving an index.
function tamperedCore(tamper) {
  const exports = instance();
  const layout = new TextDecoder().decode(
    new Uint8Array(exports.memory.buffer, exports.skirmcast_answer_layout()).subarray(0, 4000),
  ).split('\0')[0];
  const offsets = {};
  let size = 0;
  for (const section of layout.split(';')) {
    const [name, repeat, fields] = section.split(':');
    offsets[name] = { offset: size, names: fields.split(',') };
    size += Number(repeat) * fields.split(',').length;
  }
  const field = (section, name, i = 0) => offsets[section].offset + i * offsets[section].names.length + offsets[section].names.indexOf(name);
  return coreFrom({
    ...exports,
    skirmcast_answer(bytes) {
      const pointer = exports.skirmcast_answer(bytes);
      tamper(new Int32Array(exports.memory.buffer, pointer, size), field);
      return pointer;
    },
  });
}

test('an answer whose counts do not fit its layout, or whose lists run past memory, is refused with a clear error', async () => {
  const cases = [
    ['more next battles than the layout holds', (v, f) => { v[f('glance', 'battles')] = 11; }, /counts 11 next, but its layout holds 10/],
    ['a negative count', (v, f) => { v[f('answer', 'planCount')] = -1; }, /counts -1 plan/],
    ['more planned stretches than the layout holds', (v, f) => { v[f('answer', 'planCount')] = 8; }, /counts 8 plan, but its layout holds 7/],
    ['more slip groups than the layout holds', (v, f) => {
      v[f('answer', 'showSlips')] = 1;
      v[f('slip', 'mismatches')] = 1;
      v[f('slip', 'groupCount')] = 33;
    }, /counts 33 groups, but its layout holds 32/],
    ['slips of three battles', (v, f) => {
      v[f('answer', 'showSlips')] = 1;
      v[f('slip', 'mismatches')] = 3;
    }, /slips of 3 battles/],
    ['a status the page does not know', (v, f) => { v[f('answer', 'status')] = 17; }, /status 17/],
    ['an origin the page does not know', (v, f) => { v[f('options', 'listLimitOrigin')] = -4; }, /origin -4/],
  ];
  for (const [what, tamper, message] of cases) {
    const tampered = tamperedCore(tamper);
    assert.throws(() => tampered.answer([], 'CBCDADBCBAAB'), (error) => error instanceof CoreError && message.test(error.message), what);
  }

  // A list longer than its answer says, or past the end of memory.
  const lists = tamperedCore((v, f) => {
    v[f('record', 'battles')] = 5;
  });
  lists.answer([], 'aab');
  assert.throws(() => lists.recordSlots(), /record has 3 entries, but its answer says 5/);
  const exports = instance();
  const pastMemory = coreFrom({ ...exports, skirmcast_list: () => exports.memory.buffer.byteLength - 8 });
  pastMemory.answer([], 'aab');
  assert.throws(() => pastMemory.recordSlots(), /runs past its memory/);
  // More candidates than asked for.
  const greedyCore = coreFrom({
    ...exports,
    skirmcast_candidates: (first, count) => exports.skirmcast_candidates(first, count) + 1,
  });
  greedyCore.answer([], '');
  assert.throws(() => greedyCore.candidates(0, 3), /listed 4 candidates where 3 were asked for/);
  // A candidate record counting more stretches than its layout holds.
  const stretchyCore = coreFrom({
    ...exports,
    skirmcast_candidate_records() {
      const pointer = exports.skirmcast_candidate_records();
      new Int32Array(exports.memory.buffer, pointer, 5)[4] = 9;
      return pointer;
    },
  });
  stretchyCore.answer(['-a'], 'aab');
  assert.throws(() => stretchyCore.candidates(0, 1), /counts 9 stretches, but its layout holds 7/);
});

test('a module whose layouts or names do not match the page is refused when it is loaded', async () => {
  const exports = instance();
  const withText = (name, text) => {
    const pointer = exports.skirmcast_request_buffer(text.length + 1);
    return {
      ...exports,
      [name]() {
        new Uint8Array(exports.memory.buffer, pointer, text.length + 1).set([...new TextEncoder().encode(text), 0]);
        return pointer;
      },
    };
  };
  const cases = [
    ['skirmcast_answer_layout', 'answer:1:status,count', /answer\.answer: errorIndex/],
    ['skirmcast_answer_layout', 'answer:x:status', /answer layout/],
    ['skirmcast_candidate_layout', 'candidate:1:number;candidate:1:number', /candidate layout/],
    ['skirmcast_names', 'status:ready,invalid;origin:notGiven', /names of status/],
  ];
  for (const [name, text, message] of cases) {
    assert.throws(() => coreFrom(withText(name, text)), (error) => error instanceof CoreError && message.test(error.message), name);
  }
});

test('the version and the limits come from the core', () => {
  assert.match(decodeReport(runNative(['-h']).output).split('\n')[0], new RegExp(`^skirmcast ${core.version()} - `));
  const limits = core.limits();
  assert.deepEqual(
    [limits.listLimitDefault, limits.listLimitMax, limits.forecastBattlesDefault, limits.forecastBattlesMax, limits.pairMinimumDefault, limits.pairMinimumMax],
    [100, 65536, 10, 65536, 3, 6],
  );
  // The longest record the core answers is the longest pattern the program reads.
  const longest = 'a'.repeat(limits.maxRecordLength);
  assert.equal(core.answer([], longest).status, 'ready');
  assert.equal(core.answer([], `${longest}a`).status, 'tooLong');
});

test('calls repeated give the same results', () => {
  const args = ['-a', '-m', '4'];
  const once = () => ({ answer: core.answer(args, 'aabac.[bc]a'), listed: core.candidates(0, 10), tally: core.tally() });
  const first = once();
  assert.deepEqual({ listed: core.candidates(0, 10), tally: core.tally() }, { listed: first.listed, tally: first.tally });
  assert.deepEqual(once(), first);
  assert.deepEqual(core.run([...args, 'aabac.[bc]a']), core.run([...args, 'aabac.[bc]a']));
});

test('the heaviest question: every candidate listed with every forecast, 65536 rows', () => {
  const all = core.answer(['-m', '65536', '-a0', '-b', '65536'], '');
  assert.equal(all.count, 65536);
  assert.equal(core.candidates(65530, 100).length, 6);
  const tally = core.tally();
  assert.equal(tally.rows, 65536);
  assert.deepEqual([...tally.normal.subarray(65535 * 4)], [20480, 20480, 20480, 4096]);
});
// A record as a player might leave it: letters of either case, ".", groups
// (empty, repeated letters, all four), and now and then a stray bracket or
// character that makes it malformed.
function randomRecord(random) {
  const pieces = ['A', 'b', 'C', 'd', '.', '[BC]', '[]', '[ABCD]', '[cB]', '[AA]', '[d]', '/', '[', ']', 'x', '[A.]', '[[B]', '[B/C]'];
  const weights = [6, 6, 6, 6, 3, 2, 1, 1, 1, 1, 1, 1, 0.2, 0.2, 0.1, 0.1, 0.1, 0.1];
  const total = weights.reduce((a, b) => a + b);
  let text = '';
  for (let n = random.below(30); n > 0; n -= 1) {
    let r = random.next() * total;
    let i = 0;
    while (r >= weights[i]) {
      r -= weights[i];
      i += 1;
    }
    text += pieces[i];
  }
  return text;
}

// Which formations a battle admits, however it is written: "." for any.
function admitted(battle) {
  return battle === '.' ? '.' : [...new Set(battle.toUpperCase().replace(/[[\]]/g, ''))].sort().join('');
}

test('the page numbers battles as the core does, wipe-outs and all, and writes each back as the record holds it', () => {
  const random = randomSource(22);
  let ready = 0;
  for (let n = 0; n < 2000; n += 1) {
    const text = randomRecord(random);
    const answer = core.answer([], text);
    if (answer.status !== 'ready') {
      continue;
    }
    ready += 1;
    const places = battlePlaces(text.slice(0, answer.record.answeredBytes));
    assert.equal(places.length, answer.record.battles, text);
    const slots = core.recordSlots();
    assert.deepEqual(
      Array.from(slots, (slot) => admitted(enteredText(slot))),
      places.map(({ start, end }) => admitted(text.slice(start, end))),
      text,
    );
    // Each battle's part and number in it, as the core's part starts say.
    const starts = core.partStarts();
    assert.equal(starts.length, answer.record.parts, text);
    assert.deepEqual(
      places.map(({ part, inPart }) => starts[part] + inPart - 1),
      places.map((_, b) => b),
      text,
    );
  }
  assert.ok(ready > 1000, `${ready} of the records were well formed`);
});

test('a text of the module ends at its NUL, or at the end of its bytes', () => {
  const bytes = (text) => new TextEncoder().encode(text);
  const cases = [
    ['ready,invalid\u0000junk', 'ready,invalid'],
    ['ready,invalid', 'ready,invalid'],
    ['\u0000', ''],
    ['', ''],
  ];
  for (const [raw, text] of cases) {
    assert.equal(textBeforeNul(bytes(raw)), text, JSON.stringify(raw));
  }
});
