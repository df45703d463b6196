// What only Chromium's automation reaches: downloads, the dark theme, and
// the heaviest question. The main scenarios run in every engine
// (engines.test.mjs).

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { decodeReport, runNative } from '../native.mjs';
import { serveProbed } from '../engines/server.mjs';
import { kDesktop, kPhone, openBrowser, screenshot, settled } from '../page.mjs';
import { kSite } from '../paths.mjs';

let served;
let browser;
let page;

before(async () => {
  served = await serveProbed(kSite);
  browser = await openBrowser();
  page = browser.page;
});

after(async () => {
  try {
    await browser?.context.close();
  } finally {
    await served?.stop();
  }
});

// A first visit: nothing stored, the state only what the address holds.
let visits = 0;
async function fresh(hash = '') {
  // Cleared where no page runs that could write it back.
  await page.goto(`${served.base}__blank.html`);
  await page.evaluate(() => {
    localStorage.clear();
    sessionStorage.clear();
  });
  visits += 1;
  await page.goto(`${served.base}?visit=${visits}${hash}`);
  await settled(page);
}

const count = () => page.getByTestId('count').textContent();
const report = () => page.getByTestId('report').textContent();
const nativeReport = (args) => decodeReport(runNative(args).output);

describe('options, the address and the report', () => {
  test('options out of range fall back as on the command line', async () => {
    await fresh('#p=aabac&m=70000&b=2');
    await page.locator('.options summary').click();
    assert.equal(await page.locator('#opt-m-note').isVisible(), true);
    assert.equal(await report(), nativeReport(['aabac', '-m', '70000', '-b', '2']));
    await page.locator('#opt-a-on').check();
    await page.locator('#opt-a').fill('0');
    await settled(page);
    assert.equal(await report(), nativeReport(['aabac', '-m', '70000', '-b', '2', '-a', '0']));
  });

  test('the report downloads as the program\'s bytes and as UTF-8', async () => {
    await fresh('#p=aabac.%5Bbc%5Da&m=3&b=10&a=3');
    await page.getByRole('tab', { name: 'レポート' }).click();
    const native = runNative(['aabac.[bc]a', '-m', '3', '-b', '10', '-a', '3']).output;
    for (const [button, expected] of [
      ['保存 (Shift_JIS)', Buffer.from(native)],
      ['保存 (UTF-8)', Buffer.from(decodeReport(native), 'utf8')],
    ]) {
      const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: button }).click()]);
      const chunks = [];
      for await (const chunk of await download.createReadStream()) {
        chunks.push(chunk);
      }
      assert.ok(Buffer.concat(chunks).equals(expected), button);
    }
  });

  test('the heaviest question: its count at once, and only the first lines in the document', async () => {
    await fresh('#p=&m=65536&b=65536&a=0');
    assert.equal(await count(), '65536');
    const shown = await report();
    assert.equal(shown.split('\n').length - 1, 2000);
    assert.ok(nativeReport(['-m', '65536', '-b', '65536', '-a0', '']).startsWith(shown));
    assert.match(await page.locator('#report-note').textContent(), /最初の2,000行/);
    // An empty record lists nothing (every position fits); one battle lists
    // a page at a time.
    assert.equal(await page.locator('#candidates > li').count(), 0);
    await fresh('#p=A&m=65536&b=65536&a=0');
    await page.waitForFunction(() => document.querySelectorAll('#candidates > li').length === 10);
    await page.getByRole('button', { name: 'さらに表示' }).first().click();
    await page.waitForFunction(() => document.querySelectorAll('#candidates > li').length === 20);
    assert.match(await page.locator('#candidates > li').nth(19).textContent(), /^No\.20  現在乱数位置: 0047h/);
  });
});

describe('a look at it', () => {
  test('screenshots in the dark theme and at desktop size', async () => {
    await page.emulateMedia({ colorScheme: 'dark' });
    await fresh('#p=aabac.%5Bbc%5Da&m=3&b=10&a=3');
    await screenshot(page, 'phone-dark');
    await page.emulateMedia({ colorScheme: 'light' });
    await page.setViewportSize(kDesktop);
    await page.locator('#tab-report').click();
    await screenshot(page, 'desktop-report');
    await page.locator('#tab-forecast').click();
    await screenshot(page, 'desktop-forecast');
    await page.setViewportSize(kPhone);
    assert.deepEqual(browser.problems, []);
  });
});
