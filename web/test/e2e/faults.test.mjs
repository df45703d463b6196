// The page under what browsers, hosts and links throw at it: site data
// blocked or full, links that disagree with the tab's record or carry
// characters the field cannot hold, paging clicked too fast, options left
// unset, and an answer it does not expect.

import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { chromium } from 'playwright-core';
import { browserOptions } from '../browser.mjs';
import { browserEnvironment, removeFolder, scratchFolder } from '../engines/scratch.mjs';
import { decodeReport, runNative } from '../native.mjs';
import { kPhone, openBrowser, servePage, settled } from '../page.mjs';

let served;

before(async () => {
  served = await servePage();
});

after(() => served?.server.close());

// A browser of its own: blockSiteData as a player's privacy setting does
// it, for every site; no service worker, so that the page's own files can be
// swapped in a test.
async function ownBrowser({ blockSiteData = false } = {}) {
  // The profile and the browser's home go when the browser closes, or when
  // this process exits should a test fail first.
  const folder = scratchFolder('chromium');
  const profile = join(folder, 'profile');
  if (blockSiteData) {
    mkdirSync(join(profile, 'Default'), { recursive: true });
    writeFileSync(
      join(profile, 'Default', 'Preferences'),
      JSON.stringify({ profile: { default_content_setting_values: { cookies: 2 } } }),
    );
  }
  const context = await chromium.launchPersistentContext(profile, {
    ...browserOptions(),
    env: browserEnvironment(folder),
    viewport: kPhone,
    serviceWorkers: 'block',
  });
  const page = context.pages()[0] ?? (await context.newPage());
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  return {
    page,
    problems,
    async close() {
      try {
        await context.close();
      } finally {
        removeFolder(folder);
      }
    },
  };
}

const field = (page) => page.getByTestId('pattern').inputValue();
const count = (page) => page.getByTestId('count').textContent();
const nativeReport = (args, input = '') => {
  const { output, error } = runNative(args, input);
  return decodeReport(Buffer.concat([output, error]));
};

async function press(page, keys) {
  for (const key of keys) {
    await page.locator(`.key[data-key="${key}"]`).click();
  }
  await settled(page);
}

// A tap and a reload in one task: the address has had no moment to follow.
async function tapAndReload(page, key) {
  await Promise.all([
    page.waitForEvent('load'),
    page.evaluate((k) => {
      document.querySelector(`.key[data-key="${k}"]`).click();
      location.reload();
    }, key),
  ]);
  await settled(page);
}

// What the page says when it cannot keep the record, as shown.
const storageNotes = (page) => page.locator('#storage-note:visible').allTextContents();

describe('storage the browser refuses', () => {
  test('with site data blocked the page works from the address and says once that nothing is kept', async () => {
    const browser = await ownBrowser({ blockSiteData: true });
    try {
      const { page } = browser;
      await page.goto(`${served.base}#p=CBCDADBCBAA`);
      await settled(page);
      await press(page, ['B', 'C']);
      assert.deepEqual(await storageNotes(page), ['この端末には記録を保存できません。']);
      await page.reload();
      await settled(page);
      assert.equal(await field(page), 'CBCDADBCBAABC');
      await tapAndReload(page, 'A');
      assert.equal(await field(page), 'CBCDADBCBAABCA');
      assert.equal(await page.getByTestId('report').textContent(), nativeReport(['CBCDADBCBAABCA']));
      await press(page, ['D', 'C']);
      assert.equal((await storageNotes(page)).length, 1);
      assert.deepEqual(browser.problems, []);
    } finally {
      await browser.close();
    }
  });

  test('with storage full a reload shows the address\'s record, never an older stored one', async () => {
    const browser = await ownBrowser();
    try {
      const { page } = browser;
      await page.goto(`${served.base}#p=CBCDA`);
      await settled(page);
      await page.evaluate(() => {
        for (const storage of [localStorage, sessionStorage]) {
          let chunk = 'x'.repeat(1 << 20);
          for (let i = 0; chunk.length > 0; i += 1) {
            try {
              storage.setItem(`filler${i}`, chunk);
            } catch {
              chunk = chunk.slice(0, chunk.length >> 1);
            }
          }
        }
      });
      await press(page, ['D', 'B', 'C', 'B', 'A', 'A', 'B', 'A', 'B', 'C', 'D', 'A', 'B', 'C', 'D']);
      assert.equal((await storageNotes(page)).length, 1);
      await page.reload();
      await settled(page);
      assert.equal(await field(page), 'CBCDADBCBAABABCDABCD');
      await tapAndReload(page, 'A');
      assert.equal(await field(page), 'CBCDADBCBAABABCDABCDA');
      assert.deepEqual(browser.problems, []);
    } finally {
      await browser.close();
    }
  });
});

describe('the address and the record', () => {
  let browser;
  let page;
  before(async () => {
    ({ context: browser, page } = await openBrowser());
  });
  after(() => browser?.close());

  test('a link opened in a tab holding another record wins, reload or not', async () => {
    await page.goto(`${served.base}#p=`);
    await settled(page);
    await press(page, ['C', 'B', 'C', 'D', 'A']);
    await page.goto(`${served.base}?link#p=aabac.[bc]a`);
    await settled(page);
    assert.equal(await field(page), 'aabac.[bc]a');
    await page.reload();
    await settled(page);
    assert.equal(await field(page), 'aabac.[bc]a');
    assert.equal(await count(page), '19');
    await page.waitForFunction(() => location.hash === '#p=aabac.%5Bbc%5Da');
  });

  test('a link\'s control characters never reach the core nor hide from the field', async () => {
    const cases = [
      ['#p=AAB%00-m1', 'AAB-m1'],
      ['#p=AAB%00-h', 'AAB-h'],
      ['#p=CBCD%0D%0AADB%09', 'CBCDADB'],
    ];
    for (const [hash, pattern] of cases) {
      await page.goto(`${served.base}?${encodeURIComponent(hash)}${hash}`);
      await settled(page);
      assert.equal(await field(page), pattern, hash);
      assert.equal(await page.getByTestId('report').textContent(), nativeReport([pattern]), hash);
      assert.equal(await page.locator('#opt-m').inputValue(), '', hash);
      assert.equal(await page.getByText('メモリが足りません').count(), 0, hash);
    }
  });

  test('options the player did not set stay unset, and a link\'s read as the program reads them', async () => {
    await page.goto(`${served.base}?unset`);
    await page.evaluate(() => {
      localStorage.clear();
      sessionStorage.clear();
    });
    await page.goto(`${served.base}?first`);
    await settled(page);
    await page.waitForFunction(() => location.hash === '#p=');
    const stored = await page.evaluate(() => [localStorage, sessionStorage].map((s) => JSON.parse(s.getItem('skirmcast.state'))));
    assert.deepEqual(stored.map(({ m, b }) => [m, b]), [['', ''], ['', '']]);
    assert.deepEqual([await page.locator('#opt-m').getAttribute('placeholder'), await page.locator('#opt-b').getAttribute('placeholder')], ['100', '10']);

    await page.goto(`${served.base}?plus#p=aabac&m=+5&b=%203`);
    await settled(page);
    assert.deepEqual([await page.locator('#opt-m').inputValue(), await page.locator('#opt-b').inputValue()], ['5', '3']);
    assert.equal(await page.getByTestId('report').textContent(), nativeReport(['aabac', '-m', '+5', '-b', ' 3']));

    await page.locator('summary').click();
    const cases = [
      ['1e3', '整数を入力してください。-m 100（既定値）として扱います。'],
      ['70000', '範囲の外なので、-m 100（既定値）として扱います。'],
      ['7', null],
      ['-', '整数を入力してください。-m 100（既定値）として扱います。'],
    ];
    for (const [typed, note] of cases) {
      await page.locator('#opt-m').clear();
      await page.locator('#opt-m').pressSequentially(typed);
      await settled(page);
      const shown = page.locator('#opt-m-note');
      assert.equal(await shown.isVisible() ? await shown.textContent() : null, note, typed);
    }
  });
});

describe('paging', () => {
  let browser;
  let page;
  before(async () => {
    ({ context: browser, page } = await openBrowser());
  });
  after(() => browser?.close());

  const numbers = () =>
    page.locator('#candidates > li h3').evaluateAll((titles) => titles.map((title) => Number(title.textContent.match(/^No\.(\d+)/)[1])));
  const listedUpTo = (n) => Array.from({ length: n }, (_, i) => i + 1);
  const moreAnswered = () => page.waitForFunction(() => !document.querySelector('#candidates-more').disabled);
  const listHas = (n) => page.waitForFunction((k) => document.querySelectorAll('#candidates > li').length === k, n);

  test('two clicks in one task list the next candidates once; a click while a question is pending skips none', async () => {
    await page.goto(`${served.base}?paging#p=A&m=100`);
    await settled(page);
    await listHas(10);
    await page.evaluate(() => {
      const more = document.querySelector('#candidates-more');
      more.click();
      more.click();
    });
    await listHas(20);
    await moreAnswered();
    // A second reply would have come before the next page's.
    await page.locator('#candidates-more').click();
    await listHas(30);
    await moreAnswered();
    assert.deepEqual(await numbers(), listedUpTo(30));

    await page.evaluate(() => {
      document.querySelector('.key[data-key="B"]').click();
      document.querySelector('#candidates-more').click();
    });
    await settled(page);
    await listHas(10);
    await page.locator('#candidates-more').click();
    await listHas(20);
    await moreAnswered();
    assert.deepEqual(await numbers(), listedUpTo(20));
    assert.equal(await field(page), 'AB');
  });
});

describe('an answer the page does not expect', () => {
  test('the usage asked of the core shows as the usage, with nothing of the answer before', async () => {
    const browser = await ownBrowser();
    try {
      const { page } = browser;
      // The core as asked for its usage; the page itself has no way to ask.
      await page.route(/\/core-worker\.js$/, (route) =>
        route.fulfill({
          contentType: 'text/javascript',
          body: `import './core-worker.js?real';
            const real = self.onmessage;
            self.onmessage = ({ data }) => real({ data: data.request?.args[0] === 'HELP' ? { ...data, request: { args: ['-h'], input: '' } } : data });`,
        }),
      );
      await page.goto(`${served.base}#p=aabac.[bc]a`);
      await settled(page);
      assert.equal(await count(page), '19');
      await page.getByTestId('pattern').fill('HELP');
      await settled(page);
      assert.equal(await page.locator('.count').isVisible(), false);
      assert.equal(await page.locator('#candidates > li').count(), 0);
      assert.match(await page.locator('#problem').textContent(), /使用方法/);
      assert.equal(await page.getByText('メモリが足りません').count(), 0);
      assert.equal(await page.getByTestId('report').textContent(), nativeReport(['-h']));
      assert.deepEqual(browser.problems, []);
    } finally {
      await browser.close();
    }
  });
});
