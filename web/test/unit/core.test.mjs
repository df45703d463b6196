// The WebAssembly core against the native program: the same bytes for the
// same command line, and structured results that agree with the report.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { before, test } from 'node:test';
import { AnalysisStatus, loadCore, textBeforeNul } from '../../src/core.js';
import { hexPosition as hex, stretchLetters } from '../../src/format.js';
import { enteredText } from '../../src/glance-text.js';
import { battleSpans } from '../../src/record.js';
import { encodeShiftJis } from '../../src/sjis.js';
import { decodeReport, runNative } from '../native.mjs';
import { kBuildPage, kModule, needBuilt } from '../paths.mjs';
import { randomSource } from '../random.mjs';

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

test('every candidate block of the report is a record of the module, and every record a block', () => {
  const cases = [
    // args, input, wipe-out lines expected
    [['-m', '3', '-a', 'aabac.[bc]a'], '', false],
    [['-a', '-b', '3', 'CBCDADBCBAAB'], '', true],
    [['-a0', '-m', '12', 'aabac.[bc]a'], '', true],
    [['-a6', 'ACCCACACACDA'], '', false], // the last one's current position wraps to 0004h
    [['-a', '-m', '8', 'ACCCACACACDA'], '', true],
    [['ACCCACACACDA'], '', false],
    [['-a', '5', '-m', '30'], '\n', false], // empty pattern: a wipe-out never comes sooner
    [['-m', '0', '-a', 'aabac'], '', false],
    [['-b', '0', '-m', '19', 'aabac.[bc]a'], '', false],
    [['-a', '[]'], '', false],
  ];
  for (const [args, input, wipeLines] of cases) {
    const label = `${args.join(' ')} <${JSON.stringify(input)}`;
    const report = decodeReport(runNative(args, input).output);
    const analysis = core.analyze(args, input);
    assert.equal(analysis.status, AnalysisStatus.ready, label);

    // Fetched a few at a time, as the page pages through them.
    const records = [];
    for (let page; (page = core.candidates(records.length, 7)).length > 0; ) {
      records.push(...page);
    }
    const fromReport = reportBlocks(report);
    const fromModule = new Map(records.map((record) => [record.number, recordBlock(record)]));
    assert.deepEqual([...fromModule.keys()], [...fromReport.keys()], label);
    for (const [number, block] of fromReport) {
      assert.equal(fromModule.get(number), block, `${label}: No.${number}`);
    }
    assert.equal(records.length, analysis.listedCount, label);
    assert.equal(report.includes('全滅後'), wipeLines, label);

    assert.equal(/^候補が\d+件を越えた/m.test(report), analysis.cutShort, label);
    const tableRows = report.split('\n').filter((line) => /^ +\d+回目:/.test(line));
    assert.equal(tableRows.length, analysis.tableRows, label);
    const tally = core.tally();
    assert.equal(tally.rows, analysis.tableRows, label);
    tableRows.forEach((line, t) => {
      const numbers = line.split(':')[1].match(/\d+/g).map(Number);
      assert.deepEqual(numbers, [...tally.normal.subarray(t * 4, t * 4 + 4), ...tally.fixed.subarray(t * 2, t * 2 + 2)], label);
    });
  }
});

// The glance as the program's report implies it: the report run with every
// candidate listed, every pair count from `pairFrom` and `battles` rows.
function glanceFromReport(pattern, battles, pairFrom) {
  const report = decodeReport(runNative(['-m', '65536', '-a', String(pairFrom), '-b', String(battles), pattern]).output);
  const count = Number(/^候補数: (\d+)件$/m.exec(report)[1]);
  if (count === 0) {
    return { count, sole: null, agree: false, next: [], pairFrom, stretches: [] };
  }
  const next = report
    .split('\n')
    .filter((line) => /^ +\d+回目:/.test(line))
    .map((line) => {
      const counts = line.split(':')[1].match(/\d+/g).map(Number).slice(0, 4);
      return { letter: counts.indexOf(count), counts };
    });
  const range = (values) => ({ min: Math.min(...values), max: Math.max(...values) });
  const stretches = [];
  for (let pairs = pairFrom; pairs <= 6; pairs += 1) {
    const ahead = [];
    const afterWipe = [];
    for (const [, line, wipe] of report.matchAll(new RegExp(`^  2体組${pairs}回: あと *(\\d+)回.*\\n(?:          全滅後 *(\\d+)回)?`, 'gm'))) {
      ahead.push(Number(line));
      if (wipe !== undefined) {
        afterWipe.push(Number(wipe));
      }
    }
    stretches.push({
      pairs,
      ahead: range(ahead),
      afterWipe: afterWipe.length > 0 ? { ...range(afterWipe), candidates: afterWipe.length } : null,
    });
  }
  const first = /^No\.1: 現在乱数位置: (\w{4})h, 初期乱数位置: (\w{4})h$/m.exec(report);
  return {
    count,
    sole: count === 1 ? { initial: parseInt(first[2], 16), current: parseInt(first[1], 16) } : null,
    agree: next.every(({ letter }) => letter >= 0) && stretches.every(({ ahead }) => ahead.min === ahead.max),
    next,
    pairFrom,
    stretches,
  };
}

test('the glance is what the program\'s report says of all candidates, whatever options m and a', () => {
  const cases = [
    // args, the next battles and the lowest pair count the glance covers
    [['-m', '0', 'CBCDADBCBAAB'], 10, 3],
    [['-a', '-b', '3', 'CBCDADBCBAAB'], 3, 3],
    [['-a0', '-m', '2', 'aabac.[bc]a'], 10, 0],
    [['-b', '0', '-a', '5', 'ACCCACACACDA'], 10, 5],
    [['-b', '70000', 'aab'], 10, 3],
    [['-b', '9', '-a6', 'aab'], 9, 6],
    [['-a', '[]'], 10, 3],
  ];
  for (const [args, battles, pairFrom] of cases) {
    core.analyze(args);
    assert.deepEqual(core.glance(), glanceFromReport(args.at(-1), battles, pairFrom), args.join(' '));
  }
  // The table holds candidates that agree and candidates that do not.
  const agree = (pattern) => core.analyze([pattern]).status === AnalysisStatus.ready && core.glance().agree;
  assert.deepEqual(['CBCDADBCBAAB', 'aabac.[bc]a'].map(agree), [true, false]);
  core.analyze(['AA[B']);
  assert.equal(core.glance(), null);
});

test('calls repeated give the same results', () => {
  const args = ['-a', '-m', '4', 'aabac.[bc]a'];
  const first = { analysis: core.analyze(args), listed: core.candidates(0, 10), tally: core.tally(), glance: core.glance() };
  const again = { analysis: core.analyze(args), listed: core.candidates(0, 10), tally: core.tally(), glance: core.glance() };
  assert.deepEqual(
    { listed: core.candidates(0, 10), tally: core.tally(), glance: core.glance() },
    { listed: again.listed, tally: again.tally, glance: again.glance },
  );
  assert.deepEqual(again, first);
  assert.deepEqual(core.run(args), core.run(args));
});

test('a request carries each argument whole, whatever bytes it holds', async () => {
  // A module that has seen no request yet runs an empty one.
  const fresh = await loadCore(readFileSync(needBuilt(kModule, kBuildPage)));
  const empty = fresh.run([], '');
  const native = runNative([], '');
  assert.equal(empty.status, native.status);
  assert.ok(Buffer.from(empty.output).equals(Buffer.from(native.output)));

  // A pattern argument with a NUL ends there, as a C argument would; what
  // follows never becomes an option.
  const cases = [
    [['AAB\u0000-m1'], ['AAB']],
    [['AAB\u0000-h'], ['AAB']],
    [['-m', '2\u0000 aabac', 'aabac'], ['-m', '2', 'aabac']],
    [['\u0000-h'], []],
  ];
  for (const [args, same] of cases) {
    const label = JSON.stringify(args);
    assert.deepEqual(core.run(args), core.run(same), label);
    assert.deepEqual(core.analyze(args), core.analyze(same), label);
  }
  assert.equal(core.analyze(['AAB\u0000-h']).status, AnalysisStatus.ready);
  assert.equal(core.analyze(['AAB\u0000-m1']).options.listLimit, 100);
  assert.equal(core.analyze(['-h', 'AAB']).status, AnalysisStatus.help);
  assert.equal(core.analyze([], 'AAB\u0000-m1\n').candidateCount, core.analyze(['AAB']).candidateCount);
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

// A record as a player might leave it: letters of either case, ".", groups
// (empty, repeated letters, all four), and now and then a stray bracket or
// character that makes it malformed.
function randomRecord(random) {
  const pieces = ['A', 'b', 'C', 'd', '.', '[BC]', '[]', '[ABCD]', '[cB]', '[AA]', '[d]', '[', ']', 'x', '[A.]', '[[B]'];
  const weights = [6, 6, 6, 6, 3, 2, 1, 1, 1, 1, 1, 0.2, 0.2, 0.1, 0.1, 0.1];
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

test('the page numbers battles as the core does, and writes each back as the record holds it', () => {
  const random = randomSource(22);
  let ready = 0;
  for (let n = 0; n < 2000; n += 1) {
    const text = randomRecord(random);
    const analysis = core.analyze([], `${text}\n`);
    if (analysis.status !== AnalysisStatus.ready) {
      continue;
    }
    ready += 1;
    const spans = battleSpans(text);
    assert.equal(spans.length, analysis.slotCount, text);
    const slots = core.slots(analysis.slotCount);
    assert.deepEqual(
      Array.from(slots, (slot) => admitted(enteredText(slot))),
      spans.map(([start, end]) => admitted(text.slice(start, end))),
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
