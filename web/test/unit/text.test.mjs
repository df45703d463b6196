import assert from 'node:assert/strict';
import { test } from 'node:test';
import { hexPosition, percent, slotLetters, stretchLetters } from '../../src/format.js';
import { cutReport } from '../../src/report-text.js';
import { decodeShiftJis, encodeShiftJis } from '../../src/sjis.js';

test('Shift_JIS encoding round-trips, 0x5C trail bytes and half-width kana included', () => {
  const text = '表示 ｱｲｳ 2体組 A.[BC] ~\\';
  const bytes = encodeShiftJis(text);
  assert.deepEqual([...bytes.subarray(0, 2)], [0x95, 0x5c]);
  assert.equal(decodeShiftJis(bytes), text);
  assert.deepEqual([...encodeShiftJis('A😀')], [0x41, 0x3f]);
});

test('long reports are cut at a line end', () => {
  const bytes = new TextEncoder().encode('a\nbb\nccc\n');
  assert.deepEqual(cutReport(bytes, 5), { shown: bytes, lineCount: 3, truncated: false });
  const cut = cutReport(bytes, 2);
  assert.equal(new TextDecoder().decode(cut.shown), 'a\nbb\n');
  assert.equal(cut.lineCount, 3);
  assert.equal(cut.truncated, true);
  assert.equal(cutReport(new TextEncoder().encode('a\nb'), 1).lineCount, 2);
  assert.equal(cutReport(new Uint8Array(0)).lineCount, 0);
});

test('numbers are written the way the report writes them', () => {
  assert.equal(hexPosition(0x14c0), '14C0h');
  assert.equal(hexPosition(0x10004), '0004h');
  assert.equal(slotLetters(-1), 'ABCD');
  assert.equal(slotLetters(0b0110), 'BC');
  assert.equal(slotLetters(0), '');
  assert.equal(stretchLetters(0b100110), 'A, B, B, A, A, B');
  assert.deepEqual([percent(0, 5), percent(1, 1000), percent(19, 19)], ['0%', '<1%', '100%']);
});
