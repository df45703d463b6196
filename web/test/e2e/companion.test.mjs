// The run companion in headless Chromium, held against the native program:
// the glance's next battles and stretches, the slip box against an exact
// scan, the glance in view at phone sizes, entry, and axe-core on every
// view in both themes.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { after, before, describe, test } from 'node:test';
import { distanceText } from '../../src/glance-text.js';
import { agreedLetters, decodeReport, nativeForecast, runNative, trueBattles } from '../native.mjs';
import { kDesktop, kPhone, openBrowser, screenshot, servePage, settled, tap } from '../page.mjs';

const kLandscape = { width: 844, height: 390 };
const kTrueStart = 'CBCDADBC'; // pins down one position: 0B8Dh

let served;
let browser;
let page;

before(async () => {
  served = await servePage();
  browser = await openBrowser();
  page = browser.page;
});

after(async () => {
  await browser?.context.close();
  served?.server.close();
});

let visits = 0;
async function open(hash = '', viewport = kPhone) {
  await page.setViewportSize(viewport);
  await page.goto(served.base);
  await page.evaluate(() => {
    localStorage.clear();
    sessionStorage.clear();
  });
  visits += 1;
  await page.goto(`${served.base}?visit=${visits}${hash}`);
  await settled(page);
}

const hashOf = (pattern) => `#p=${encodeURIComponent(pattern)}&m=100&b=10`;
const count = async () => Number(await page.getByTestId('count').textContent());
const letters = () => page.getByTestId('next').getAttribute('data-letters');

// The stretches the program lists for every candidate (with -a), as the
// glance should sum them up: one distance or a range per pair count.
function nativeStretches(pattern) {
  const report = decodeReport(runNative([pattern, '-m', '100', '-a', '3', '-b', '0']).output);
  const ranges = new Map();
  for (const [, pairs, distance] of report.matchAll(/2体組(\d)回: あと\s*(\d+)回戦闘後/g)) {
    const range = ranges.get(pairs) ?? { min: Infinity, max: -Infinity };
    ranges.set(pairs, { min: Math.min(range.min, Number(distance)), max: Math.max(range.max, Number(distance)) });
  }
  return [...ranges.values()].map(distanceText);
}

describe('the glance', () => {
  test('a true record tapped from hidden starts until one candidate: the next battles are the program\'s', async () => {
    const sequence = trueBattles(kTrueStart, 420);
    for (const start of [0, 97, 263]) {
      await open();
      let record = '';
      while ((record === '' || (await count()) > 1) && record.length < 150) {
        await tap(page, sequence[start + record.length]);
        record += sequence[start + record.length];
        await settled(page);
      }
      assert.equal(await count(), 1, record);
      const expected = agreedLetters(nativeForecast(record));
      assert.equal(await letters(), expected, record);
      assert.doesNotMatch(expected, /\?/);
      assert.match(await page.locator('#position').textContent(), /現在乱数位置: [0-9A-F]{4}h/);
    }
  });

  test('records whose candidates agree or split: letters, stretches and the word on agreement', async () => {
    const sequence = trueBattles(kTrueStart, 60);
    // The shortest prefixes with a few candidates that all agree on the next
    // ten battles, and one where they split.
    let agreeing = null;
    for (let n = 4; n < 40 && !agreeing; n += 1) {
      const forecast = nativeForecast(sequence.slice(0, n));
      if (forecast.count > 1 && !agreedLetters(forecast).includes('?')) {
        agreeing = sequence.slice(0, n);
      }
    }
    assert.ok(agreeing, 'a prefix whose candidates agree');
    for (const record of [agreeing, 'CBCDADB', 'CBCD']) {
      await open(hashOf(record));
      const forecast = nativeForecast(record);
      assert.equal(await count(), forecast.count, record);
      assert.equal(await letters(), agreedLetters(forecast), record);
      if (forecast.count <= 100) {
        const stretches = nativeStretches(record);
        assert.deepEqual(await page.locator('#stretches .ahead').allTextContents(), stretches, record);
        // The standing names what the candidates disagree on: the first
        // battle that splits, else the lowest pair count whose stretch is
        // not equally far for all.
        const split = agreedLetters(forecast).indexOf('?') + 1;
        const differing = stretches.findIndex((text) => text.includes('〜'));
        const standing =
          split === 1
            ? '候補によって次の敵が分かれます'
            : split > 1
              ? `${split - 1}戦先まで同じ、${split}戦先で敵が分かれます`
              : differing >= 0
                ? `この先10戦は同じ、2体組${3 + differing}回までの戦闘数は候補で違います`
                : 'どの候補でも予測は同じです';
        assert.equal(await page.locator('#standing').textContent(), standing, record);
      }
    }
  });

  test('the pair stretches show with the report\'s -a off, from -a\'s value when on, and -b caps the row', async () => {
    await open('#p=CBCDADBCBAAB&m=3&b=7&a=5');
    assert.deepEqual(await page.locator('#stretches .pairs').allTextContents(), ['2体組5回', '2体組6回']);
    assert.equal((await letters()).length, 7);
    await open('#p=CBCDADBCBAAB&m=3&b=10');
    assert.deepEqual(await page.locator('#stretches .pairs').allTextContents(), ['2体組3回', '2体組4回', '2体組5回', '2体組6回']);
    assert.doesNotMatch(await page.getByTestId('report').textContent(), /2体組/);
  });

  test('in view above the keys at both phone sizes, whatever the view and the scroll', async () => {
    // Several candidates; and one, whose positions take a line, with all
    // seven pair counts (-a 0): the tallest glance without a slip.
    for (const [viewport, hash] of [kPhone, kLandscape].flatMap((v) => [[v, hashOf('CBCDADB')], [v, `${hashOf(kTrueStart + 'BAAB')}&a=0`]])) {
      await open(hash, viewport);
      for (const tab of ['tab-candidates', 'tab-forecast', 'tab-report']) {
        await page.locator(`#${tab}`).click();
        for (const scroll of [0, 1e6]) {
          await page.evaluate((y) => scrollTo(0, y), scroll);
          const seen = await page.evaluate(() => {
            // An element is in view when the point at its centre shows it.
            const visible = (selector) => {
              const element = document.querySelector(selector);
              const box = element.getBoundingClientRect();
              const x = box.left + box.width / 2;
              const y = box.top + box.height / 2;
              return y > 0 && y < innerHeight && x > 0 && x < innerWidth && element.contains(document.elementFromPoint(x, y));
            };
            return ['#count', '[data-testid="next"] li:last-child', '#stretches li', '#stretches li:last-child', '.key[data-key="A"]', '#undo'].filter((s) => !visible(s));
          });
          assert.deepEqual(seen, [], `${viewport.width}×${viewport.height} ${hash} ${tab} scrolled ${scroll}`);
        }
      }
      assert.equal((await letters()).length, 10, `${viewport.width}×${viewport.height}`);
    }
  });
});

describe('slips', () => {
  // A true record with the battles `slipped` (1-based) entered wrong, and
  // the battles that truly follow it.
  function slippedRecord(length, ...slipped) {
    const sequence = trueBattles(kTrueStart, 200);
    const record = [...sequence.slice(40, 40 + length)];
    for (const k of slipped) {
      record[k - 1] = record[k - 1] === 'A' ? 'B' : 'A';
    }
    return { record: record.join(''), following: sequence.slice(40 + length) };
  }

  // The battles whose "." brings a position back, by the program's count.
  function exactScan(record) {
    const battles = [];
    for (let k = 1; k <= record.length; k += 1) {
      const opened = `${record.slice(0, k - 1)}.${record.slice(k)}`;
      if (nativeForecast(opened, 0).count > 0) {
        battles.push(k);
      }
    }
    return battles.join(',');
  }

  test('the battles named are those an exact scan finds, and the likeliest fix brings positions back', async () => {
    for (const [length, slipped, named] of [
      [30, [7], /^\d+戦目を[A-D]に直す$/],
      [45, [30], /^\d+戦目を[A-D]に直す$/],
      // No single battle explains two slips far apart: the box says so and
      // offers the pairs.
      [60, [5, 50], /^\d+戦目・\d+戦目を[A-D]・[A-D]に直す$/],
    ]) {
      const { record } = slippedRecord(length, ...slipped);
      assert.equal(nativeForecast(record, 0).count, 0, record);
      await open(hashOf(record));
      const slip = page.getByTestId('slip');
      const scanned = exactScan(record);
      assert.equal(await slip.getAttribute('data-battles'), scanned, record);
      if (slipped.length === 1) {
        assert.ok(scanned.split(',').includes(String(slipped[0])), record);
      } else {
        assert.equal(scanned, '', record);
        assert.match(await slip.textContent(), /2戦の入力違いなら/);
      }
      assert.doesNotMatch(await slip.textContent(), /候補は0件/);
      const fix = await slip.locator('button.fix').first().textContent();
      assert.match(fix, named);
      // The likeliest fix's battles are marked in the echo (of the latest 40).
      const marks = await page.locator('#echo mark').evaluateAll((found) => found.map((mark) => [mark.title, mark.textContent]));
      const battles = [...fix.split('を')[0].matchAll(/(\d+)戦目/g)].map(([, k]) => k).filter((k) => Number(k) > length - 40);
      assert.deepEqual(marks, battles.map((k) => [`${k}戦目`, record[k - 1]]), record);
      await slip.locator('button.fix').first().click();
      await settled(page);
      assert.ok((await count()) > 0, record);
      assert.equal(await page.getByTestId('slip').count(), 0);
    }
  });

  test('taps after a slip keep narrowing, and a fix acts on the battle it names when a tap came in between', async () => {
    const { record, following } = slippedRecord(30, 7);
    await open(hashOf(record));
    await tap(page, following.slice(0, 2));
    await settled(page);
    const grown = `${record}${following.slice(0, 2)}`;
    assert.equal(await page.getByTestId('slip').getAttribute('data-battles'), exactScan(grown));
    const fix = await page.getByTestId('slip').locator('button.fix').first().textContent();
    const [, battle, letter] = fix.match(/^(\d+)戦目を([A-D])に直す$/);
    // A tap, and then the fix of the box drawn before it (the tap's answer
    // comes at once and may replace the box).
    await page.evaluate(() => {
      const fix = document.querySelector('[data-testid="slip"] button.fix');
      document.querySelector('.key[data-key="C"]').click();
      fix.click();
    });
    await settled(page);
    const expected = [...`${grown}C`];
    expected[Number(battle) - 1] = letter;
    assert.equal(await page.getByTestId('pattern').inputValue(), expected.join(''));
  });
});

describe('entry', () => {
  test('an open group is shown as being entered, the last answer staying on screen', async () => {
    await open();
    await tap(page, ['A', 'A', 'B', '[', 'B', 'C']);
    await settled(page);
    assert.equal(await page.locator('#problem').isVisible(), false);
    assert.equal(await count(), nativeForecast('AAB').count);
    assert.match(await page.locator('#echo').textContent(), /A, A, B, \[BC… 入力中/);
    // The report is the program's own for the record the core answered,
    // the group still being entered left out.
    assert.equal(await page.getByTestId('report').textContent(), decodeReport(runNative(['AAB', '-m', '100', '-b', '10']).output));
    await tap(page, [']']);
    await settled(page);
    assert.equal(await count(), nativeForecast('AAB[BC]').count);
  });

  test('a first visit says what to tap, the record shows its latest battles, and the chosen view comes back', async () => {
    await open();
    assert.equal(await page.locator('#glance-hint').isVisible(), true);
    assert.equal(await page.locator('#candidates > li').count(), 0);
    await open(hashOf(trueBattles(kTrueStart, 80)));
    await page.waitForFunction(() => {
      const field = document.querySelector('[data-testid="pattern"]');
      return field.scrollLeft > 0 && field.scrollLeft + field.clientWidth >= field.scrollWidth - 1;
    });
    await page.locator('#tab-forecast').click();
    await page.reload();
    await settled(page);
    assert.equal(await page.locator('#tab-forecast').getAttribute('aria-selected'), 'true');
    assert.equal(await page.locator('#view-forecast').isVisible(), true);
  });
});

describe('accessibility', () => {
  const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

  async function seriousViolations() {
    // Evaluated, not added as a script: the page's policy allows no inline
    // script, and nothing is fetched from elsewhere.
    await page.evaluate(axeSource);
    const { violations } = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
    return violations
      .filter(({ impact }) => impact === 'serious' || impact === 'critical')
      .map(({ id, nodes }) => `${id}: ${nodes.map((node) => node.target.join(' ')).join(' | ')}`);
  }

  test('keys named for what they do, the count announced with its words', async () => {
    await open(hashOf('CBCD'));
    const names = await page.locator('.key[data-key]').evaluateAll((keys) => keys.map((key) => key.getAttribute('aria-label') ?? key.textContent));
    assert.deepEqual(names.slice(0, 4), ['A', 'B', 'C', 'D']);
    // The wipe-out key is named as the game names it.
    assert.equal(names.at(-1), '全滅');
    for (const name of names.slice(4, -1)) {
      assert.match(name, /^[.[\]] .{3,}/);
    }
    const line = page.locator('#count-line');
    assert.equal(await line.getAttribute('aria-live'), 'polite');
    assert.equal((await line.textContent()).replace(/\s+/g, ' ').trim(), `候補数 ${nativeForecast('CBCD').count}件`);
  });

  test('no serious or critical violation on any view, in either theme, in either language', async () => {
    for (const language of ['ja', 'en']) {
      for (const scheme of ['light', 'dark']) {
        await page.emulateMedia({ colorScheme: scheme });
        for (const hash of [hashOf('CBCDADB') + '&a=3', hashOf(slippedRecordText())]) {
          await open(hash);
          await page.locator('[data-testid="language"]').selectOption(language, { force: true });
          assert.equal(await page.locator('html').getAttribute('lang'), language);
          // The settings and the runs open, the undo of a clear on screen.
          await page.locator('.options summary').click();
          await page.locator('#runs summary').click();
          for (const tab of ['tab-candidates', 'tab-forecast', 'tab-report']) {
            await page.locator(`#${tab}`).click();
            await settled(page);
            assert.deepEqual(await seriousViolations(), [], `${language} ${scheme} ${hash} ${tab}`);
          }
          await page.locator('#clear').click();
          await page.locator('#clear-confirm').click();
          await settled(page);
          assert.deepEqual(await seriousViolations(), [], `${language} ${scheme} ${hash} cleared`);
        }
      }
    }
    await page.emulateMedia({ colorScheme: 'light' });
  });

  function slippedRecordText() {
    const record = [...trueBattles(kTrueStart, 60).slice(20, 50)];
    record[6] = record[6] === 'A' ? 'B' : 'A';
    return record.join('');
  }
});

describe('a look at it as a player mid-run', () => {
  test('screenshots at phone, landscape and desktop size, light and dark', async () => {
    const sequence = trueBattles(kTrueStart, 80);
    const scenes = [
      ['few', hashOf(sequence.slice(30, 37))],
      ['agree', hashOf(sequence.slice(30, 50))],
      ['one', hashOf(`${kTrueStart}${sequence.slice(0, 12)}`)],
      ['slip', hashOf(`${sequence.slice(20, 26)}${sequence[26] === 'A' ? 'B' : 'A'}${sequence.slice(27, 50)}`)],
      ['first', ''],
    ];
    for (const scheme of ['light', 'dark']) {
      await page.emulateMedia({ colorScheme: scheme });
      for (const [size, viewport] of [
        ['phone', kPhone],
        ['landscape', kLandscape],
        ['desktop', kDesktop],
      ]) {
        for (const [scene, hash] of scenes) {
          await open(hash, viewport);
          await screenshot(page, `companion-${size}-${scene}-${scheme}`);
        }
      }
    }
    await page.emulateMedia({ colorScheme: 'light' });
    await page.setViewportSize(kPhone);
    assert.deepEqual(browser.problems, []);
  });
});
