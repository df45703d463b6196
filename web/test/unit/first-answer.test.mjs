// A first visit's answer is written into the built page, so that its count
// shows before the module has arrived: it must be the shipped module's own
// answer to the empty record, whole, and read by the page's HTML parser as
// text, never as markup or script.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { before, test } from 'node:test';
import { readFirstAnswer, readyMessage, writeFirstAnswer } from '../../src/answer-message.js';
import { loadCore } from '../../src/core.js';
import { kBuildPage, kSite, needBuilt } from '../paths.mjs';

let core;
before(async () => {
  core = await loadCore(readFileSync(needBuilt(`${kSite}/skirmcast.wasm`, kBuildPage)));
});

const answered = (options, record) => ({ type: 'answer', seq: 0, ...readyMessage(core, core.answer(options, record)) });

test('the built page holds the module\'s own answer to the empty record, as text', () => {
  const html = readFileSync(`${kSite}/index.html`, 'utf8');
  const templates = [...html.matchAll(/<template id="first-answer">([^]*?)<\/template>/g)];
  assert.equal(templates.length, 1);
  const [, written] = templates[0];
  // Nothing the HTML parser would take for a tag or a character reference.
  assert.doesNotMatch(written, /[<&]/);
  const expected = answered([], '');
  assert.equal(expected.answer.count, 65536);
  assert.deepEqual(readFirstAnswer(written), expected);
});

test('a written answer reads back whole, whatever its record', () => {
  // Candidates, a group, wipe-outs, a slip's battles and a table: none of
  // it lost on its way through the text.
  for (const [options, record] of [
    [[], 'CBCDADBCBAAB'],
    [['-m', '3', '-a'], 'aabac.[bc]a'],
    [['-b', '5'], 'AB/ABC'],
    [[], 'CBCDADACBAAB'],
  ]) {
    const message = answered(options, record);
    const written = writeFirstAnswer(message);
    assert.doesNotMatch(written, /[<&]/, record);
    assert.deepEqual(readFirstAnswer(written), message, record);
  }
  assert.equal(readFirstAnswer('{"answer":'), null);
});
