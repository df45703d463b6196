// The page in headless Chromium, held against the native program: what it
// shows for taps, groups, undo, malformed and hopeless records, and its
// report, byte for byte.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { decodeReport, runNative } from '../native.mjs';
import { kDesktop, openBrowser, screenshot, servePage, settled, tap } from '../page.mjs';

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

// A first visit: nothing stored, the state only what the address holds.
let visits = 0;
async function fresh(hash = '') {
  await page.goto(served.base);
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

describe('recording battles', () => {
  test('every tap narrows the count to the program\'s, and the views agree with its report', async () => {
    await fresh();
    const battles = 'CBCDADBCBAAB';
    for (let n = 1; n <= battles.length; n += 1) {
      await tap(page, battles[n - 1]);
      await settled(page);
      const expected = nativeReport([battles.slice(0, n), '-m', '100', '-b', '10']);
      assert.equal(`候補数: ${await count()}件`, expected.match(/候補数: \d+件/)[0], battles.slice(0, n));
      assert.equal(await report(), expected, battles.slice(0, n));
    }
    assert.equal(await page.getByTestId('pattern').inputValue(), battles);
    assert.match(await page.locator('#position').textContent(), /現在乱数位置: 0B99h初期乱数位置: 0B8Dh/);
    // The sole candidate's positions are in the glance; the list does not
    // repeat them. The table, as the page draws it.
    assert.doesNotMatch(await page.locator('#view-candidates').textContent(), /0B99h/);
    await page.getByRole('tab', { name: '今後の敵出現予測' }).click();
    const firstRow = await page.locator('#tally tbody tr').first().locator('td').allTextContents();
    assert.deepEqual(firstRow, ['0', '0', '1', '0', '1', '0']);
    assert.equal(await page.locator('#tally tbody tr').count(), 10);
  });

  test('a group slot, undo, and the keyboard', async () => {
    await fresh();
    await tap(page, ['A', 'A', 'B', 'A', 'C', '.', '[', 'B', 'C', ']', 'A']);
    await settled(page);
    assert.equal(await page.getByTestId('pattern').inputValue(), 'AABAC.[BC]A');
    assert.equal(await count(), '19');
    await page.getByTestId('undo').click();
    await settled(page);
    assert.equal(await page.getByTestId('pattern').inputValue(), 'AABAC.[BC]');
    assert.equal(await report(), nativeReport(['AABAC.[BC]', '-m', '100', '-b', '10']));
    await page.getByTestId('undo').click();
    assert.equal(await page.getByTestId('pattern').inputValue(), 'AABAC.');

    await page.locator('body').click({ position: { x: 5, y: 5 } });
    for (const key of ['[', 'b', 'c', ']', 'a', 'Backspace', 'a']) {
      await page.keyboard.press(key);
    }
    await settled(page);
    assert.equal(await page.getByTestId('pattern').inputValue(), 'AABAC.[BC]A');
    assert.equal(await count(), '19');
  });

  test('typing and pasting in the pattern field', async () => {
    await fresh();
    await page.getByTestId('pattern').fill('aabac.[bc]a');
    await settled(page);
    assert.equal(await count(), '19');
    await page.getByTestId('pattern').press('End');
    await page.keyboard.insertText('c');
    await settled(page);
    assert.equal(await report(), nativeReport(['aabac.[bc]ac', '-m', '100', '-b', '10']));
  });
});

describe('when the record goes wrong', () => {
  test('a malformed pattern shows the program\'s diagnostic with the character marked, and keeps the text', async () => {
    await fresh();
    await page.getByTestId('pattern').fill('AAXB');
    await settled(page);
    const problem = page.locator('#problem');
    assert.equal(await problem.isVisible(), true);
    assert.equal(await problem.locator('mark').textContent(), 'X');
    assert.match(await problem.textContent(), /skirmcast: 敵出現パターン文字列が不正です/);
    assert.equal(await count(), '');
    assert.equal(await report(), decodeReport(runNative(['AAXB', '-m', '100', '-b', '10']).error));
    assert.equal(await page.getByTestId('pattern').inputValue(), 'AAXB');
  });

  test('when nothing fits, the slip box comes, and goes with the answer it described', async () => {
    await fresh();
    await tap(page, ['A', 'C', 'C', 'C', 'A', 'C', 'A', 'C', 'A', 'C', 'D', 'A', 'D']);
    await settled(page);
    assert.equal(await count(), '0');
    assert.equal(await page.locator('#standing').textContent(), '当てはまる乱数位置がありません');
    assert.doesNotMatch(await page.getByTestId('slip').textContent(), /候補は0件/);
    await page.getByTestId('undo').click();
    await settled(page);
    assert.equal(await count(), '4');
    assert.equal(await page.getByTestId('slip').count(), 0);
  });
});

describe('options, the address and the report', () => {
  test('a link opens the same state, and a reload keeps it', async () => {
    await fresh('#p=CBCDADBCBAAB&m=3&b=5&a=4');
    assert.equal(await report(), nativeReport(['-m', '3', '-b', '5', '-a', '4', 'CBCDADBCBAAB']));
    assert.equal(await page.locator('#opt-a').inputValue(), '4');
    assert.equal(await page.locator('#opt-a-on').isChecked(), true);
    assert.match(await page.locator('#candidates').textContent(), /2体組4回あと66回戦闘後に出現乱数位置: 0BDBh、パターン: A, B, A, B, B, B全滅後次の戦闘から出現/);

    await tap(page, 'A');
    await settled(page);
    assert.equal(new URL(page.url()).hash, '#p=CBCDADBCBAABA&m=3&b=5&a=4');
    await page.reload();
    await settled(page);
    assert.equal(await page.getByTestId('pattern').inputValue(), 'CBCDADBCBAABA');
    // A reload in the very task of a tap, before the address can catch up.
    await Promise.all([
      page.waitForEvent('load'),
      page.evaluate(() => {
        document.querySelector('.key[data-key="C"]').click();
        location.reload();
      }),
    ]);
    await settled(page);
    assert.equal(await page.getByTestId('pattern').inputValue(), 'CBCDADBCBAABAC');
    await page.goto(served.base);
    await settled(page);
    assert.equal(await page.getByTestId('pattern').inputValue(), 'CBCDADBCBAABAC');
    assert.equal(await report(), nativeReport(['-m', '3', '-b', '5', '-a', '4', 'CBCDADBCBAABAC']));
  });

  test('options out of range fall back as on the command line', async () => {
    await fresh('#p=aabac&m=70000&b=2');
    await page.locator('summary').click();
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
  test('screenshots at phone and desktop size, light and dark', async () => {
    await fresh('#p=CBCDADBCBAAB&m=3&b=10&a=3');
    await screenshot(page, 'phone-candidates');
    await page.getByRole('tab', { name: '今後の敵出現予測' }).click();
    await fresh('#p=aabac.%5Bbc%5Da&m=3&b=10&a=3');
    await page.getByRole('tab', { name: '今後の敵出現予測' }).click();
    await screenshot(page, 'phone-forecast');
    await page.getByTestId('pattern').fill('AAXB');
    await settled(page);
    await screenshot(page, 'phone-malformed');
    await page.emulateMedia({ colorScheme: 'dark' });
    await fresh('#p=aabac.%5Bbc%5Da&m=3&b=10&a=3');
    await screenshot(page, 'phone-dark');
    await page.emulateMedia({ colorScheme: 'light' });
    await page.setViewportSize(kDesktop);
    await page.getByRole('tab', { name: 'レポート' }).click();
    await screenshot(page, 'desktop-report');
    await page.getByRole('tab', { name: '今後の敵出現予測' }).click();
    await screenshot(page, 'desktop-forecast');
    assert.deepEqual(browser.problems, []);
  });
});
