// Sharing and runs, in every engine: the copied link opens the same record
// elsewhere; a clear is undone with 「元に戻す」 until the record changes;
// a run put aside (by a clear or a link) is in the list of recent runs and
// reopens whole; with storage blocked or full the page says so and never
// loses the record on screen. After each scenario the page must have had
// no error at all.

import assert from 'node:assert/strict';
import { before, test } from 'node:test';
import { describeEngines } from '../engines/suite.mjs';
import { decodeReport, nativeForecast, runNative } from '../native.mjs';

const nativeReport = (args) => decodeReport(runNative(args).output);
const scenario = (name, fn) => test(name, { timeout: 300000 }, fn);

describeEngines((engine, stage) => {
  let served;
  let session;
  let visits = 0;

  before(() => {
    ({ served, session } = stage);
  });

  const settled = () =>
    session.waitFor(() => document.querySelector('[data-testid="report"]')?.getAttribute('aria-busy') === 'false', undefined, 'the answer');
  const pattern = () => session.value('[data-testid="pattern"]');
  const report = () => session.text('[data-testid="report"]');

  // A first visit, or a later one (stored data kept) with `keep`.
  async function visit(hash = '', { keep = false, query = '' } = {}) {
    if (!keep) {
      await session.forgetSite(served.base);
    }
    visits += 1;
    await session.goto(`${served.base}?visit=${visits}${query}${hash}`);
    await settled();
  }

  async function tapKeys(keys) {
    for (const key of keys) {
      await session.tap(`.key[data-key="${key}"]`);
    }
    await settled();
  }

  // Reopens a listed run, scrolled to the middle of the screen first as a
  // player would: just scrolled into view, the keys that stay at the bottom
  // of a phone's screen may cover it.
  async function reopen(id) {
    await session.evaluate((selector) => document.querySelector(selector).scrollIntoView({ block: 'center' }), `[data-run="${id}"] button`);
    await session.tap(`[data-run="${id}"] button`);
  }

  async function clearRecord() {
    await session.tap('#clear');
    await session.tap('#clear-confirm');
    await settled();
  }

  // The recent runs as listed: the record's figures, whether it is the one
  // on screen, and its id for reopening.
  async function listedRuns() {
    // A tap the page moved away from under it at the last moment opens
    // nothing: the summary is tapped again, a few times at most.
    for (let taps = 0; !(await session.evaluate(() => document.querySelector('#runs').open)); taps += 1) {
      if (taps === 3) {
        throw new Error('the list of runs did not open after three taps');
      }
      await session.tap('#runs summary');
    }
    // Drawn as it opens: its runs, or the note that there are none.
    await session.waitFor(
      () => document.querySelector('[data-testid="runs"]').children.length > 0 || !document.querySelector('#runs-note').hidden,
      undefined,
      'the list of runs',
    );
    return session.evaluate(() =>
      Array.from(document.querySelectorAll('[data-testid="runs"] li'), (item) => ({
        id: item.dataset.run,
        figures: item.querySelector('.figures').textContent,
        shown: item.getAttribute('aria-current') === 'true',
        opens: item.querySelector('button') !== null,
      })),
    );
  }

  scenario('the copied link opens the same record and options on another visit', async () => {
    await visit('#p=CBCDADB&m=3&a=4');
    await tapKeys('A');
    await session.tap('[data-testid="copy-link"]');
    await session.waitFor(() => !document.querySelector('#link-note').hidden, undefined, 'the link note');
    const link = await session.value('#link-field');
    assert.equal(link, `${served.base}#p=CBCDADBA&m=3&a=4`);
    // Copied, or else shown to copy by hand: never neither.
    const note = await session.text('#link-note');
    const shownByHand = await session.visible('#link-field');
    assert.equal(note, shownByHand ? 'コピーできませんでした。下のリンクを選んでコピーしてください。' : 'リンクをコピーしました');
    // A share sheet is offered exactly where the browser has one.
    assert.equal(await session.visible('#share'), await session.evaluate(() => typeof navigator.share === 'function'));

    await session.forgetSite(served.base);
    await session.goto(link);
    await settled();
    assert.equal(await pattern(), 'CBCDADBA');
    assert.equal(await session.value('#opt-m'), '3');
    assert.equal(await session.value('#opt-a'), '4');
    assert.equal(await report(), nativeReport(['-m', '3', '-a', '4', 'CBCDADBA']));
  });

  scenario('a clear is undone with 「元に戻す」 until the record changes, and the cleared run stays in the list', async () => {
    await visit('#p=CBCDADB&a=3');
    await clearRecord();
    assert.equal(await pattern(), '');
    assert.equal(await session.visible('[data-testid="restore"]'), true);
    assert.equal(await session.text('[data-testid="restore"]'), '元に戻す');
    assert.equal(await session.evaluate(() => document.activeElement?.dataset.testid), 'restore');
    await session.tap('[data-testid="restore"]');
    await settled();
    assert.equal(await pattern(), 'CBCDADB');
    assert.equal(await session.value('#opt-a'), '3');
    assert.equal(await report(), nativeReport(['-a', '3', 'CBCDADB']));
    assert.equal(await session.visible('[data-testid="restore"]'), false);

    // Options are no record change; a battle is.
    await clearRecord();
    await session.tap('.options summary');
    await session.fill('#opt-m', '5');
    await settled();
    assert.equal(await session.visible('[data-testid="restore"]'), true);
    await tapKeys('AB');
    assert.equal(await session.visible('[data-testid="restore"]'), false);
    assert.equal(await pattern(), 'AB');

    // The run put aside is among the recent ones, and reopens whole.
    const runs = await listedRuns();
    assert.deepEqual(
      runs.map(({ figures, shown, opens }) => ({ figures, shown, opens })),
      [
        { figures: `2戦 · 候補数 ${nativeForecast('AB').count}件`, shown: true, opens: false },
        { figures: `7戦 · 候補数 ${nativeForecast('CBCDADB').count}件`, shown: false, opens: true },
      ],
    );
    await reopen(runs[1].id);
    await settled();
    assert.equal(await pattern(), 'CBCDADB');
    assert.equal(await session.value('#opt-a'), '3');
    assert.equal(await session.value('#opt-m'), '');
    assert.deepEqual((await listedRuns()).map(({ shown, opens }) => [shown, opens]), [[true, false], [false, true]]);
    // The page comes back in the run it shows.
    await session.reload();
    await settled();
    assert.equal(await pattern(), 'CBCDADB');
    assert.equal((await listedRuns()).find((run) => run.shown)?.id, runs[1].id);
  });

  scenario('a link opened over a run puts that run aside; reopening it brings back its record and options', async () => {
    await visit('#p=CBCDADBCBAAB&m=3&b=5&a=4');
    await tapKeys('C');
    // Another record by a link, as a friend's shared run arrives.
    await visit('#p=aabac.[bc]a', { keep: true });
    const runs = await listedRuns();
    assert.deepEqual(
      runs.map(({ figures, shown }) => ({ figures, shown })),
      [
        { figures: `8戦 · 候補数 ${nativeForecast('aabac.[bc]a').count}件`, shown: true },
        { figures: `13戦 · 候補数 ${nativeForecast('CBCDADBCBAABC').count}件`, shown: false },
      ],
    );
    await reopen(runs[1].id);
    await settled();
    assert.equal(await pattern(), 'CBCDADBCBAABC');
    assert.equal(await report(), nativeReport(['-m', '3', '-b', '5', '-a', '4', 'CBCDADBCBAABC']));
    await session.waitFor(() => location.hash === '#p=CBCDADBCBAABC&m=3&b=5&a=4', undefined, 'the address of the reopened run');
    // And the link's run is there to go back to.
    const again = await listedRuns();
    assert.equal(again.find((run) => !run.shown)?.id, runs[0].id);
  });

  scenario('whatever another version or a cut write left in storage, the page opens, answers and keeps the record on screen', async () => {
    const leftovers = [
      { 'skirmcast.runs': '[{"id":"abc","hash":"#p=CB', 'skirmcast.state': '{"p":"CBC', 'skirmcast.lang': 'fr' },
      { 'skirmcast.runs': '{"id":1}', 'skirmcast.state': '[1,2]', 'skirmcast.lang': '' },
      {
        'skirmcast.runs': JSON.stringify([{ id: 'zz9', hash: '#p=%E0%A4%A&m=1e3', count: -4, at: 1e300 }, null, 7, { id: 'x'.repeat(99) }]),
        'skirmcast.state': JSON.stringify({ p: 'AB\u0000[', m: {}, r: '../../etc', over: 5 }),
        'skirmcast.lang': 'ja',
      },
    ];
    for (const leftover of leftovers) {
      const label = JSON.stringify(leftover);
      await session.goto(`${served.base}__blank.html`);
      await session.evaluate((items) => {
        localStorage.clear();
        sessionStorage.clear();
        for (const [key, value] of Object.entries(items)) {
          localStorage.setItem(key, value);
          sessionStorage.setItem(key, value);
        }
      }, leftover);
      visits += 1;
      await session.goto(`${served.base}?visit=${visits}#p=CBCDA`);
      await settled();
      await tapKeys('D');
      assert.equal(await pattern(), 'CBCDAD', label);
      assert.equal(await report(), nativeReport(['CBCDAD']), label);
      const runs = await listedRuns();
      assert.equal(runs.find((run) => run.shown)?.figures, `6戦 · 候補数 ${nativeForecast('CBCDAD').count}件`, label);
      await session.reload();
      await settled();
      assert.equal(await pattern(), 'CBCDAD', label);
    }
  });

  scenario('storage full: no run is opened over a record that cannot be kept; blocked: the list says none is kept, and a clear is still undone', async () => {
    await visit('#p=CBCDADB');
    await visit('#p=ACCCA', { keep: true });
    const [, earlier] = await listedRuns();
    await visit('#p=DDAB', { keep: true, query: '&storage=full' });
    await tapKeys('C');
    assert.ok((await listedRuns()).some((run) => run.id === earlier.id));
    await reopen(earlier.id);
    assert.equal(
      await session.text('#runs-note'),
      'この端末に保存できないため、いまの記録を残したまま別の記録を開くことはできません。',
    );
    assert.equal(await pattern(), 'DDABC');
    assert.deepEqual(
      await session.evaluate(() => Array.from(document.querySelectorAll('#storage-note:not([hidden])'), (note) => note.textContent)),
      ['この端末には記録を保存できません。'],
    );

    await visit('#p=CBCDA', { query: '&storage=blocked' });
    assert.deepEqual(await listedRuns(), []);
    assert.equal(await session.text('#runs-note'), 'この端末には記録を保存できないため、最近の記録は残りません。');
    await session.tap('#clear');
    assert.equal(await session.visible('#clear-not-kept'), true);
    await session.tap('#clear-confirm');
    await settled();
    await session.tap('[data-testid="restore"]');
    await settled();
    assert.equal(await pattern(), 'CBCDA');
    assert.equal(await report(), nativeReport(['CBCDA']));
  });
});
