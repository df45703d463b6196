// The page's words and layout in every engine: an English browser gets the
// English page and a Japanese one the Japanese page, the switch in the
// settings is remembered, and the English page shows no Japanese but the
// program's report and the terms it explains; counts and positions never
// break inside their brackets from 320 px up; "]" cannot close an empty
// group, and says why; a split shows its likeliest formation and share;
// on a phone held sideways the slip box shows its first fix whole and
// says how many more there are. Screenshots of both ways up land in
// build/web/artifacts, to be looked at.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { before, test } from 'node:test';
import { openSession } from '../engines/index.mjs';
import { describeEngines } from '../engines/suite.mjs';
import { decodeReport, nativeForecast, runNative } from '../native.mjs';
import { kPhone } from '../page.mjs';

const kLandscape = { width: 844, height: 390 };
const nativeReport = (args) => decodeReport(runNative(args).output);
const scenario = (name, fn) => test(name, { timeout: 300000 }, fn);

// Nothing fits it, and eight single battles would each explain it.
const kSlipped = 'ACABABABC';

const settled = (session) =>
  session.waitFor(() => document.querySelector('[data-testid="report"]')?.getAttribute('aria-busy') === 'false', undefined, 'the answer');

// Japanese on screen outside what may hold it: the program's report and its
// command, the language's own name in the switch, the list of terms, and a
// term's name in brackets after its English one.
function japaneseShown() {
  const japanese = /[\u3040-\u30ff\u3400-\u9fff\uff00-\uffef]/;
  const allowed = (element) => element.closest('#report, #command, option[lang="ja"], .terms');
  const found = [];
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const element = node.parentElement;
    if (element.getClientRects().length > 0 && !allowed(element) && japanese.test(node.textContent.replace(/\([^()]*\)/g, ''))) {
      found.push(node.textContent);
    }
  }
  for (const element of document.querySelectorAll('[aria-label], [title], [placeholder]')) {
    for (const name of ['aria-label', 'title', 'placeholder']) {
      const text = element.getAttribute(name) ?? '';
      if (!allowed(element) && japanese.test(text.replace(/\([^()]*\)/g, ''))) {
        found.push(`${name}: ${text}`);
      }
    }
  }
  return found;
}

// Kept pieces (a count or position in its brackets) drawn on more than one
// line, or out of the screen's width.
function brokenPieces() {
  return Array.from(document.querySelectorAll('.keep, #count-line'))
    .filter((piece) => piece.getClientRects().length > 0)
    .filter((piece) => piece.getClientRects().length > 1 || piece.getBoundingClientRect().right > document.documentElement.clientWidth + 0.5)
    .map((piece) => piece.textContent);
}

describeEngines((engine, stage) => {
  let served;
  let session;
  let visits = 0;

  before(() => {
    ({ served, session } = stage);
  });

  async function visit(hash = '', s = session) {
    await s.forgetSite(served.base);
    visits += 1;
    await s.goto(`${served.base}?visit=${visits}${hash}`);
    await settled(s);
  }

  // The switch in the settings, picked as a script does: what is tested is
  // the page's answer, not the engine's way with a select.
  async function chooseLanguage(code, s = session) {
    await s.evaluate((value) => {
      document.querySelector('.options').open = true;
      const select = document.querySelector('[data-testid="language"]');
      select.value = value;
      select.dispatchEvent(new Event('change', { bubbles: true }));
    }, code);
  }

  scenario('an English browser gets the English page, the choice in the settings is kept, and the report stays the program\'s', async () => {
    const english = await openSession(engine, { viewport: kPhone, language: 'en' });
    try {
      await visit('#p=C&a=3', english);
      assert.equal(await english.attribute('html', 'lang'), 'en');
      assert.equal((await english.text('#count-line')).trim(), `Candidates ${nativeForecast('C').count}`);
      assert.equal(await english.text('[data-testid="report"]'), nativeReport(['-a', '3', 'C']));
      for (const tab of ['#tab-candidates', '#tab-forecast', '#tab-report']) {
        await english.tap(tab);
        assert.deepEqual(await english.evaluate(japaneseShown), [], `${engine} ${tab}`);
      }
      await english.tap('#tab-candidates');
      // A record nothing fits: the slip box in English, its fix working.
      await english.fill('[data-testid="pattern"]', kSlipped);
      await settled(english);
      assert.deepEqual(await english.evaluate(japaneseShown), [], `${engine} slip`);
      assert.match(await english.text('[data-testid="slip"] button.fix'), /^Make battle \d+ [A-D]$/);
      await english.tap('[data-testid="slip"] button.fix');
      await settled(english);
      assert.ok(Number(await english.text('[data-testid="count"]')) > 0);

      await chooseLanguage('ja', english);
      assert.equal(await english.attribute('html', 'lang'), 'ja');
      assert.match((await english.text('#count-line')).trim(), /^候補数 \d+件$/);
      await english.reload();
      await settled(english);
      assert.equal(await english.attribute('html', 'lang'), 'ja', 'the choice outlives a reload');
      assert.equal(await english.value('[data-testid="language"]'), 'ja');
      assert.deepEqual(await english.takeErrors(), []);
    } finally {
      await english.close();
    }
  });

  scenario('a Japanese browser gets the Japanese page; switched to English, every view and note follows at once', async () => {
    await visit('#p=CBCDADB&a=0');
    assert.equal(await session.attribute('html', 'lang'), 'ja');
    assert.equal(await session.value('[data-testid="language"]'), 'ja');
    await session.tap('#tab-forecast');
    await chooseLanguage('en');
    assert.equal(await session.attribute('html', 'lang'), 'en');
    assert.deepEqual(await session.evaluate(japaneseShown), []);
    assert.equal(await session.text('#tally thead th:nth-child(2)'), 'Normal A');
    await session.tap('#tab-candidates');
    assert.deepEqual(await session.evaluate(japaneseShown), []);
    await session.reload();
    await settled(session);
    assert.equal(await session.attribute('html', 'lang'), 'en');
    await chooseLanguage('ja');
    assert.match(await session.text('#stretches'), /^2体組0回/);
  });

  scenario('counts and positions never break inside their brackets, from 320 px up, in either language', async () => {
    // Four-figure wipe-out counts, a sole candidate's positions, a long
    // record's total, and a slip's example position.
    const records = ['#p=C&a=3', '#p=CBCDADBCBAAB&a=0', `#p=${'ACBD'.repeat(12)}`, `#p=${kSlipped}`];
    try {
      for (const language of ['ja', 'en']) {
        for (const width of [320, 360, 390]) {
          await session.resize({ width, height: 740 });
          for (const hash of records) {
            await visit(hash);
            if (language === 'en') {
              await chooseLanguage('en');
            }
            assert.deepEqual(await session.evaluate(brokenPieces), [], `${language} ${width} px ${hash}`);
          }
        }
        assert.ok((await session.count('.keep')) > 0);
      }
      // The case that broke: a bracketed count of four figures.
      await visit('#p=C&a=3');
      assert.ok((await session.texts('.stretches .keep')).some((text) => /^（\d{4}件）$/.test(text)));
    } finally {
      await session.resize(kPhone);
    }
  });

  scenario('"]" cannot close an empty group, and says why', async () => {
    await visit('#p=CB');
    const closing = () => session.evaluate(() => {
      const key = document.querySelector('.key[data-key="]"]');
      const reasons = key.getAttribute('aria-describedby').split(' ').map((id) => document.getElementById(id)?.textContent ?? '');
      return { disabled: key.disabled, reason: reasons[0] };
    });
    assert.deepEqual(await closing(), { disabled: true, reason: '[ で組を始めてから使います。' });
    await session.tap('.key[data-key="["]');
    assert.deepEqual(await closing(), { disabled: true, reason: '組に文字を1つ以上入れてから閉じます。' });
    await session.pressOnPage(']');
    assert.equal(await session.value('[data-testid="pattern"]'), 'CB[');
    await session.tap('.key[data-key="D"]');
    assert.deepEqual(await closing(), { disabled: false, reason: '' });
    await session.tap('.key[data-key="]"]');
    await settled(session);
    assert.equal(await session.value('[data-testid="pattern"]'), 'CB[D]');
    assert.equal(await session.text('[data-testid="report"]'), nativeReport(['CB[D]']));
  });

  scenario('a split shows its likeliest formation and its share of the candidates, large enough to read', async () => {
    // Shares as fractions of a few candidates, and as percentages of many.
    for (const record of ['BADBDA', 'CBCD']) {
      await visit(`#p=${record}`);
      await checkSplits(record);
    }
  });

  async function checkSplits(record) {
    const { count, rows } = nativeForecast(record);
    const cells = await session.evaluate(() =>
      Array.from(document.querySelectorAll('[data-testid="next"] .letter.split'), (cell) => ({
        battle: Number(cell.closest('li').querySelector('.ordinal').textContent),
        first: cell.firstElementChild.textContent,
        others: cell.lastElementChild.textContent,
        // The figures and letters; a "%" may be smaller.
        size: Math.min(...Array.from(cell.querySelectorAll(':not(small)'), (part) => parseFloat(getComputedStyle(part).fontSize))),
      })),
    );
    assert.ok(cells.length > 0, `${record} splits`);
    for (const { battle, first, others, size } of cells) {
      const counts = rows[battle - 1];
      const order = [0, 1, 2, 3].filter((code) => counts[code] > 0).sort((a, b) => counts[b] - counts[a] || a - b);
      const lead = counts[order[0]];
      const share = count < 10 ? `${lead}/${count}` : `${Math.min(99, Math.round((lead / count) * 100))}%`;
      assert.equal(first, `${'ABCD'[order[0]]}${share}`, `${record} battle ${battle}`);
      assert.equal(others, order.slice(1).map((code) => 'ABCD'[code]).join(''), `${record} battle ${battle}`);
      assert.ok(size >= 11, `${record} battle ${battle}: ${size} px`);
    }
  }

  scenario('on its side the slip box shows its first fix whole and how many more; screenshots both ways up', async () => {
    const groups = 8;
    const shots = [];
    try {
      for (const language of ['ja', 'en']) {
        await session.resize(kLandscape);
        await visit(`#p=${kSlipped}`);
        if (language === 'en') {
          await chooseLanguage('en');
        }
        const box = await session.evaluate(() => {
          const fix = document.querySelector('[data-testid="slip"] button.fix').getBoundingClientRect();
          const glance = document.querySelector('#glance').getBoundingClientRect();
          return {
            fixes: document.querySelectorAll('[data-testid="slip"] > .slips > li').length,
            more: document.querySelector('[data-testid="slip"] details summary')?.textContent,
            whole: fix.top >= glance.top && fix.bottom <= glance.bottom && fix.bottom <= innerHeight && fix.right <= innerWidth,
          };
        });
        assert.deepEqual(box, { fixes: 1, more: language === 'ja' ? `ほかに${groups - 1}通り` : `${groups - 1} more`, whole: true }, language);
        shots.push(await session.screenshot(`landscape-slip-${language}`));
        await session.resize(kPhone);
        // Turned upright: three at once.
        await session.waitFor(() => document.querySelectorAll('[data-testid="slip"] > .slips > li').length === 3, undefined, 'three fixes');
        shots.push(await session.screenshot(`phone-slip-${language}`));
      }
      // Mid-run, with the list of runs and the undo of a clear on screen.
      await session.resize(kLandscape);
      await visit('#p=CBCD&a=3');
      shots.push(await session.screenshot('landscape-split'));
      await session.tap('#clear');
      await session.tap('#clear-confirm');
      await settled(session);
      shots.push(await session.screenshot('landscape-cleared'));
      await session.resize(kPhone);
      await session.tap('#runs summary');
      await session.evaluate(() => document.querySelector('#runs').scrollIntoView());
      // A page left still for a while still gives its picture (WebKit's
      // driver did not: webkit.mjs).
      await new Promise((done) => setTimeout(done, 6000));
      shots.push(await session.screenshot('phone-runs'));
    } finally {
      await session.resize(kPhone);
    }
    for (const path of shots) {
      assert.equal(readFileSync(path).toString('latin1', 1, 4), 'PNG', path);
    }
  });
});
