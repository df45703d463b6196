// The run companion in every engine (Chromium, Firefox ESR, WebKitGTK):
// the glance's next battles against the program's table, the glance and the
// keys in view at both phone sizes, and the slip box's battles against an
// exact scan. The Chromium-only suite (companion.test.mjs) goes further.

import assert from 'node:assert/strict';
import { before, test } from 'node:test';
import { describeEngines } from '../engines/suite.mjs';
import { agreedLetters, nativeForecast, trueBattles } from '../native.mjs';

const kPhone = { width: 390, height: 844 };
const kLandscape = { width: 844, height: 390 };

const settled = (session) =>
  session.waitFor(() => document.querySelector('[data-testid="report"]')?.getAttribute('aria-busy') === 'false', undefined, 'the answer');

// What of the glance and the keys the point at its centre does not show.
const hiddenParts = () =>
  ['#count', '[data-testid="next"] li:last-child', '.key[data-key="A"]', '#undo'].filter((selector) => {
    const element = document.querySelector(selector);
    const box = element.getBoundingClientRect();
    const x = box.left + box.width / 2;
    const y = box.top + box.height / 2;
    return !(y > 0 && y < innerHeight && x > 0 && x < innerWidth && element.contains(document.elementFromPoint(x, y)));
  });

// A true record with battle 7 entered wrong.
const sequence = trueBattles('CBCDADBC', 80);
const slipped = [...sequence.slice(40, 70)];
slipped[6] = slipped[6] === 'A' ? 'B' : 'A';

describeEngines((engine, stage) => {
  let served;
  let session;
  let visits = 0;

  before(() => {
    ({ served, session } = stage);
  });

  async function open(record, viewport) {
    visits += 1;
    await session.goto(`${served.base}?visit=${visits}#p=${record}&m=100&b=10`);
    await session.resize(viewport);
    await settled(session);
  }

  test('the glance: the next battles as the program\'s table, in view above the keys at both phone sizes', async () => {
    for (const viewport of [kPhone, kLandscape]) {
      for (const record of ['CBCDADB', sequence.slice(0, 20)]) {
        await open(record, viewport);
        assert.equal(await session.attribute('[data-testid="next"]', 'data-letters'), agreedLetters(nativeForecast(record)), record);
        await session.evaluate(() => scrollTo(0, 1e6));
        assert.deepEqual(await session.evaluate(hiddenParts), [], `${viewport.width}×${viewport.height} ${record}`);
      }
      await session.screenshot(`glance-${viewport.width}x${viewport.height}`);
    }
  });

  test('the slip box names the battles an exact scan finds, and its fix brings positions back', async () => {
    const record = slipped.join('');
    const scanned = [];
    for (let k = 1; k <= record.length; k += 1) {
      if (nativeForecast(`${record.slice(0, k - 1)}.${record.slice(k)}`, 0).count > 0) {
        scanned.push(k);
      }
    }
    await open(record, kPhone);
    assert.equal(await session.attribute('[data-testid="slip"]', 'data-battles'), scanned.join(','));
    await session.tap('[data-testid="slip"] button.fix');
    await settled(session);
    assert.ok(Number(await session.text('[data-testid="count"]')) > 0);
    assert.equal(await session.count('[data-testid="slip"]'), 0);
  });
});
