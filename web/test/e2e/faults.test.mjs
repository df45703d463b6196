// The page under what browsers, hosts and links throw at it, in every
// engine: site data blocked or full, links that disagree with the tab's
// record or carry characters the field cannot hold, paging clicked too
// fast, options left unset. After each scenario the page must have had no
// error at all.

import assert from 'node:assert/strict';
import { before, describe, test } from 'node:test';
import { launchPersistent } from '../browser.mjs';
import { openSession } from '../engines/index.mjs';
import { describeEngines } from '../engines/suite.mjs';
import { decodeReport, runNative } from '../native.mjs';
import { kPhone, servePage, settled as pageSettled } from '../page.mjs';

const nativeReport = (args) => {
  const { output, error } = runNative(args);
  return decodeReport(Buffer.concat([output, error]));
};

const kCannotKeep = 'この端末には記録を保存できません。';

// Where a browser lets a player block site data for every site: Chromium's
// and Firefox's settings. MiniBrowser, the WebKit engine's test browser, has
// no such switch.
const kBlockable = new Set(['chromium', 'firefox']);

describeEngines((engine, stage) => {
  let served;
  let session;

  before(() => {
    ({ served, session } = stage);
  });

  const settled = (s = session) =>
    s.waitFor(() => document.querySelector('[data-testid="report"]')?.getAttribute('aria-busy') === 'false', undefined, 'the answer');
  const pattern = (s = session) => s.value('[data-testid="pattern"]');
  const storageNotes = (s = session) => s.evaluate(() => Array.from(document.querySelectorAll('#storage-note:not([hidden])'), (note) => note.textContent));

  async function press(keys, s = session) {
    for (const key of keys) {
      await s.tap(`.key[data-key="${key}"]`);
    }
    await settled(s);
  }

  // A tap of A and a reload in one task: the address has had no moment
  // to follow.
  async function tapAndReload(s = session) {
    await s.navigateBy(() => {
      document.querySelector('.key[data-key="A"]').click();
      location.reload();
    });
    await settled(s);
  }

  // A first visit in this tab: nothing stored.
  async function visit(query, hash = '') {
    await session.forgetSite(served.base);
    await session.goto(`${served.base}?${query}${hash}`);
    await settled();
  }

  if (kBlockable.has(engine)) {
    test('with site data blocked the page works from the address and says once that nothing is kept', async () => {
      const blocked = await openSession(engine, { viewport: kPhone, blockSiteData: true });
      try {
        await blocked.goto(`${served.base}#p=CBCDADBCBAA`);
        await settled(blocked);
        await press(['B', 'C'], blocked);
        assert.deepEqual(await storageNotes(blocked), [kCannotKeep]);
        await blocked.reload();
        await settled(blocked);
        assert.equal(await pattern(blocked), 'CBCDADBCBAABC');
        await tapAndReload(blocked);
        assert.equal(await pattern(blocked), 'CBCDADBCBAABCA');
        assert.equal(await blocked.text('[data-testid="report"]'), nativeReport(['CBCDADBCBAABCA']));
        await press(['D', 'C'], blocked);
        assert.deepEqual(await storageNotes(blocked), [kCannotKeep]);
        assert.deepEqual(await blocked.takeErrors(), []);
      } finally {
        await blocked.close();
      }
    });
  }

  test('with storage full a reload shows the address\'s record, never an older stored one', async () => {
    await visit('full', '#p=CBCDA');
    try {
      await session.evaluate(() => {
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
      await press(['D', 'B', 'C', 'B', 'A', 'A', 'B', 'A', 'B', 'C', 'D', 'A', 'B', 'C', 'D']);
      assert.deepEqual(await storageNotes(), [kCannotKeep]);
      await session.reload();
      await settled();
      assert.equal(await pattern(), 'CBCDADBCBAABABCDABCD');
      await tapAndReload();
      assert.equal(await pattern(), 'CBCDADBCBAABABCDABCDA');
    } finally {
      await session.evaluate(() => {
        localStorage.clear();
        sessionStorage.clear();
      });
    }
  });

  test('a link opened in a tab holding another record wins, reload or not', async () => {
    await visit('tab', '#p=');
    await press(['C', 'B', 'C', 'D', 'A']);
    await session.goto(`${served.base}?link#p=aabac.[bc]a`);
    await settled();
    assert.equal(await pattern(), 'aabac.[bc]a');
    await session.reload();
    await settled();
    assert.equal(await pattern(), 'aabac.[bc]a');
    assert.equal(await session.text('[data-testid="count"]'), '19');
    await session.waitFor(() => location.hash === '#p=aabac.%5Bbc%5Da', undefined, 'the address');
  });

  test('a link\'s control characters never reach the core nor hide from the field', async () => {
    const cases = [
      ['#p=AAB%00-m1', 'AAB-m1'],
      ['#p=AAB%00-h', 'AAB-h'],
      ['#p=CBCD%0D%0AADB%09', 'CBCDADB'],
    ];
    for (const [hash, expected] of cases) {
      await visit(encodeURIComponent(hash), hash);
      assert.equal(await pattern(), expected, hash);
      assert.equal(await session.text('[data-testid="report"]'), nativeReport([expected]), hash);
      assert.equal(await session.value('#opt-m'), '', hash);
      assert.doesNotMatch(await session.text('main'), /メモリが足りません/, hash);
    }
  });

  test('options the player did not set stay unset, and a link\'s read as the program reads them', async () => {
    await visit('first');
    await session.waitFor(() => location.hash === '#p=', undefined, 'the address');
    const stored = await session.evaluate(() => [localStorage, sessionStorage].map((s) => JSON.parse(s.getItem('skirmcast.state'))));
    assert.deepEqual(stored.map(({ m, b }) => [m, b]), [['', ''], ['', '']]);
    assert.deepEqual([await session.attribute('#opt-m', 'placeholder'), await session.attribute('#opt-b', 'placeholder')], ['100', '10']);

    await visit('plus', '#p=aabac&m=+5&b=%203');
    assert.deepEqual([await session.value('#opt-m'), await session.value('#opt-b')], ['5', '3']);
    assert.equal(await session.text('[data-testid="report"]'), nativeReport(['aabac', '-m', '+5', '-b', ' 3']));

    // Opened as a script would: at phone size the keys may lie over it.
    await session.evaluate(() => {
      document.querySelector('details.options').open = true;
    });
    const cases = [
      ['1e3', `整数を入力してください。-m 100（既定値）として扱います。`],
      ['70000', '範囲の外なので、-m 100（既定値）として扱います。'],
      ['7', null],
      ['-', `整数を入力してください。-m 100（既定値）として扱います。`],
    ];
    for (const [typed, note] of cases) {
      await session.fill('#opt-m', typed);
      await settled();
      const shown = (await session.visible('#opt-m-note')) ? await session.text('#opt-m-note') : null;
      assert.equal(shown, note, typed);
    }
  });

  test('paging: two clicks in one task list the next candidates once; a click while a question is pending skips none', async () => {
    const numbers = () =>
      session.evaluate(() => Array.from(document.querySelectorAll('#candidates > li h3'), (title) => Number(title.textContent.match(/^No\.(\d+)/)[1])));
    const upTo = (n) => Array.from({ length: n }, (_, i) => i + 1);
    // Clicked as a script would: at phone size the keys may lie over it.
    const more = () =>
      session.evaluate(() => {
        document.querySelector('#candidates-more').click();
      });
    const answered = (n) =>
      session.waitFor(
        (k) => document.querySelectorAll('#candidates > li').length === k && !document.querySelector('#candidates-more').disabled,
        n,
        `${n} candidates listed`,
      );

    await visit('paging', '#p=A&m=100');
    await answered(10);
    await session.evaluate(() => {
      const more = document.querySelector('#candidates-more');
      more.click();
      more.click();
    });
    await answered(20);
    // A second reply would have come before the next page's.
    await more();
    await answered(30);
    assert.deepEqual(await numbers(), upTo(30));

    await session.evaluate(() => {
      document.querySelector('.key[data-key="B"]').click();
      document.querySelector('#candidates-more').click();
    });
    await settled();
    await answered(10);
    await more();
    await answered(20);
    assert.deepEqual(await numbers(), upTo(20));
    assert.equal(await pattern(), 'AB');
  });
});

describe('chromium: an answer the page does not expect', () => {
  test('the usage asked of the core shows as the usage, with nothing of the answer before', async () => {
    const { server, base } = await servePage();
    const context = await launchPersistent(kPhone);
    try {
      const page = context.pages()[0] ?? (await context.newPage());
      const problems = [];
      page.on('pageerror', (error) => problems.push(error.message));
      // The core as asked for its usage; the page itself has no way to ask.
      await page.route(/\/core-worker\.js$/, (route) =>
        route.fulfill({
          contentType: 'text/javascript',
          body: `import './core-worker.js?real';
            const real = self.onmessage;
            self.onmessage = ({ data }) => real({ data: data.record === 'HELP' ? { ...data, options: ['-h'] } : data });`,
        }),
      );
      await page.goto(`${base}#p=aabac.[bc]a`);
      await pageSettled(page);
      assert.equal(await page.getByTestId('count').textContent(), '19');
      await page.getByTestId('pattern').fill('HELP');
      await pageSettled(page);
      assert.equal(await page.locator('.count').isVisible(), false);
      assert.equal(await page.locator('#candidates > li').count(), 0);
      assert.match(await page.locator('#problem').textContent(), /使用方法/);
      assert.equal(await page.getByText('メモリが足りません').count(), 0);
      assert.equal(await page.getByTestId('report').textContent(), nativeReport(['-h']));
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
      server.close();
    }
  });
});
