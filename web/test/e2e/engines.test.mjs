// The page's main scenarios, the same in every engine (Chromium, Firefox
// ESR, WebKitGTK), held against the native program: a tapping session,
// group entry and undo, typing, clearing, the glance's next battles and the
// slip box's battles, a malformed record, a hopeless one, storage blocked
// or full, links (against the tab's record, with control characters) and
// reloads, paging clicked twice, a first visit before the module and before
// the page's script, an offline reload, and screenshots at phone size both
// ways up. After each scenario the page must have had no
// error at all.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { before, test } from 'node:test';
import { serveProbed } from '../engines/server.mjs';
import { describeEngines } from '../engines/suite.mjs';
import { agreedLetters, decodeReport, nativeForecast, runNative, trueBattles } from '../native.mjs';
import { kSite } from '../paths.mjs';

const kPhone = { width: 390, height: 844 };
const kLandscape = { width: 844, height: 390 };
const kDefaults = ['-m', '100', '-b', '10'];
const nativeReport = (args) => decodeReport(runNative(args).output);

// Waits until the views answer the latest change, the report included.
const settled = (session) =>
  session.waitFor(() => document.querySelector('[data-testid="report"]')?.getAttribute('aria-busy') === 'false', undefined, 'the answer');

async function tapKeys(session, keys) {
  for (const key of keys) {
    await session.tap(`.key[data-key="${key}"]`);
  }
}

// A PNG's size in pixels, from its header.
function pngSize(path) {
  const bytes = readFileSync(path);
  assert.equal(bytes.toString('latin1', 1, 4), 'PNG', path);
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

// Generous for a loaded machine; a scenario that hangs fails instead of
// holding the run.
const scenario = (name, fn) => test(name, { timeout: 300000 }, fn);

describeEngines((engine, stage) => {
  let served;
  let session;
  let visits = 0;

  before(() => {
    ({ served, session } = stage);
  });

  // A first visit: nothing stored, the state only what the address holds.
  async function fresh(hash = '') {
    await session.forgetSite(served.base);
    visits += 1;
    await session.goto(`${served.base}?visit=${visits}${hash}`);
    await settled(session);
  }

  const count = () => session.text('[data-testid="count"]');
  const report = () => session.text('[data-testid="report"]');
  const pattern = () => session.value('[data-testid="pattern"]');

  scenario('every tap narrows the count to the program\'s; the candidates, chart and table are drawn', async () => {
    await fresh();
    const battles = 'CBCDADBCBAAB';
    for (let n = 1; n <= battles.length; n += 1) {
      await tapKeys(session, battles[n - 1]);
      await settled(session);
      const expected = nativeReport([battles.slice(0, n), ...kDefaults]);
      assert.equal(`候補数: ${await count()}件`, expected.match(/候補数: \d+件/)[0], battles.slice(0, n));
      assert.equal(await report(), expected, battles.slice(0, n));
    }
    assert.equal(await pattern(), battles);
    assert.match(await session.text('#position'), /現在乱数位置: 0B99h初期乱数位置: 0B8Dh/);
    // The sole candidate's positions are in the glance; the list does not
    // repeat them.
    assert.doesNotMatch(await session.text('#view-candidates'), /0B99h/);
    await session.tap('#tab-forecast');
    assert.equal(await session.count('#chart .bar-row'), 10);
    assert.equal(await session.count('#tally tbody tr'), 10);
    assert.deepEqual(await session.texts('#tally tbody tr:first-child td'), ['0', '0', '1', '0', '1', '0']);
    await session.tap('#tab-candidates');
  });

  scenario('a group slot, undo, and the keyboard', async () => {
    await fresh();
    await tapKeys(session, ['A', 'A', 'B', 'A', 'C', '.', '[', 'B', 'C', ']', 'A']);
    await settled(session);
    assert.equal(await pattern(), 'AABAC.[BC]A');
    assert.equal(await count(), '19');
    // The first page of the list, those out of sight drawn a moment later,
    // then the rest.
    await session.waitFor(() => document.querySelectorAll('#candidates > li').length === 10, undefined, '10 candidates drawn');
    await session.tap('#candidates-more');
    await session.waitFor(() => document.querySelectorAll('#candidates > li').length === 19, undefined, '19 candidates drawn');
    assert.equal(await session.visible('#candidates-more'), false);
    const listed = nativeReport(['AABAC.[BC]A', ...kDefaults]).match(/No\.\d+: +現在乱数位置: [0-9A-F]{4}h/g);
    assert.equal(listed.length, 19);
    const drawn = await session.texts('#candidates > li h3');
    assert.deepEqual(
      drawn.map((line) => line.match(/^No\.\d+  現在乱数位置: [0-9A-F]{4}h/)[0]),
      listed.map((line) => line.replace(/: +現在/, '  現在')),
    );

    await session.tap('[data-testid="undo"]');
    await settled(session);
    assert.equal(await pattern(), 'AABAC.[BC]');
    assert.equal(await report(), nativeReport(['AABAC.[BC]', ...kDefaults]));
    await session.tap('[data-testid="undo"]');
    assert.equal(await pattern(), 'AABAC.');

    await session.pressOnPage('[', 'b', 'c', ']', 'a', 'Backspace', 'a');
    await settled(session);
    assert.equal(await pattern(), 'AABAC.[BC]A');
    assert.equal(await count(), '19');
  });

  scenario('typing in the pattern field', async () => {
    await fresh();
    await session.fill('[data-testid="pattern"]', 'aabac.[bc]a');
    await settled(session);
    assert.equal(await count(), '19');
    await session.type('[data-testid="pattern"]', 'c');
    await settled(session);
    assert.equal(await pattern(), 'aabac.[bc]ac');
    assert.equal(await report(), nativeReport(['aabac.[bc]ac', ...kDefaults]));
  });

  scenario('clearing the record asks first', async () => {
    await fresh();
    await tapKeys(session, 'CBCD');
    await settled(session);
    await session.tap('#clear');
    assert.equal(await session.attribute('#clear-dialog', 'open'), '');
    await session.tap('#clear-cancel');
    assert.equal(await session.attribute('#clear-dialog', 'open'), null);
    assert.equal(await pattern(), 'CBCD');
    await session.tap('#clear');
    await session.tap('#clear-confirm');
    await settled(session);
    assert.equal(await session.attribute('#clear-dialog', 'open'), null);
    assert.equal(await pattern(), '');
    assert.equal(await report(), nativeReport(['', ...kDefaults]));
  });

  scenario('the glance\'s next battles and the slip box\'s battles are the program\'s', async () => {
    // Battles that follow a record pinning down one position: a start the
    // page is not told, tapped until one candidate is left.
    const sequence = trueBattles('CBCDADBC', 240);
    await fresh();
    let record = '';
    for (const battle of sequence.slice(150)) {
      await tapKeys(session, battle);
      record += battle;
      await settled(session);
      const left = Number(await count());
      if (left === 1 || record.length % 10 === 0) {
        const forecast = nativeForecast(record);
        assert.equal(left, forecast.count, record);
        assert.equal(await session.attribute('[data-testid="next"]', 'data-letters'), agreedLetters(forecast), record);
      }
      if (left === 1) {
        break;
      }
    }
    assert.equal(await count(), '1', record);

    // A slip in a group that leaves out what came, after a group that
    // holds it (a group is one battle): the battles whose "." brings a
    // position back, counted by the program.
    const slots = [...sequence.slice(40, 70)];
    slots[3] = `[${slots[3]}D]`;
    slots[9] = `[${'ABCD'.replace(slots[9], '').slice(0, 2)}]`;
    const exactScan = (battles) =>
      battles.flatMap((_, k) => (nativeForecast(battles.map((b, i) => (i === k ? '.' : b)).join(''), 0).count > 0 ? [k + 1] : [])).join(',');
    await fresh(`#p=${encodeURIComponent(slots.join(''))}`);
    assert.equal(await count(), '0');
    assert.equal(await session.attribute('[data-testid="slip"]', 'data-battles'), exactScan(slots));
    await tapKeys(session, sequence[70]);
    await settled(session);
    assert.equal(await session.attribute('[data-testid="slip"]', 'data-battles'), exactScan([...slots, sequence[70]]));
  });

  scenario('a malformed pattern shows the program\'s diagnostic with the character marked, and keeps the text', async () => {
    await fresh();
    await session.fill('[data-testid="pattern"]', 'AAXB');
    await settled(session);
    assert.equal(await session.visible('#problem'), true);
    assert.equal(await session.text('#problem mark'), 'X');
    assert.match(await session.text('#problem'), /skirmcast: 敵出現パターン文字列が不正です/);
    assert.equal(await count(), '');
    assert.equal(await report(), decodeReport(runNative(['AAXB', ...kDefaults]).error));
    assert.equal(await pattern(), 'AAXB');
  });

  scenario('when nothing fits, the slip box comes, and goes with the answer it described', async () => {
    await fresh();
    await tapKeys(session, 'ACCCACACACDAD');
    await settled(session);
    assert.equal(await count(), '0');
    assert.equal(await session.text('#standing'), '当てはまる乱数位置がありません');
    assert.doesNotMatch(await session.text('[data-testid="slip"]'), /候補は0件/);
    await session.tap('[data-testid="undo"]');
    await settled(session);
    assert.equal(await count(), '4');
    assert.equal(await session.count('[data-testid="slip"]'), 0);
  });

  scenario('storage blocked or full: the record lives in the address, and the page says once that it cannot keep it', async () => {
    for (const refusal of ['blocked', 'full']) {
      // An older record stored first, which no reload may bring back.
      await fresh('#p=CBCDA');
      await session.goto(`${served.base}?storage=${refusal}&visit=${visits}#p=CBCDADB`);
      await settled(session);
      // As after a burst of taps: WebKit then refuses the page's address
      // rewrites for some seconds, and the record must still reach it.
      await session.evaluate(() => {
        try {
          for (let n = 0; n < 120; n += 1) {
            history.replaceState(null, '', location.hash);
          }
        } catch {
          // The refusal this sets up.
        }
      });
      await tapKeys(session, 'BC');
      await settled(session);
      const notes = () => session.evaluate(() => Array.from(document.querySelectorAll('#storage-note:not([hidden])'), (note) => note.textContent));
      assert.deepEqual(await notes(), ['この端末には記録を保存できません。'], refusal);
      await session.reload();
      await settled(session);
      assert.equal(await pattern(), 'CBCDADBBC', refusal);
      // A reload in the very task of a tap.
      await session.navigateBy(() => {
        document.querySelector('.key[data-key="A"]').click();
        location.reload();
      });
      await settled(session);
      assert.equal(await pattern(), 'CBCDADBBCA', refusal);
      assert.equal(await report(), nativeReport(['CBCDADBBCA']), refusal);
      assert.equal((await notes()).length, 1, refusal);
    }
  });

  scenario('a link wins over the tab\'s record; its control characters reach neither core nor field; paging clicked twice', async () => {
    await fresh();
    await tapKeys(session, 'CBCDA');
    await settled(session);
    await session.waitFor(() => location.hash === '#p=CBCDA', undefined, 'the address #p=CBCDA');
    await session.goto(`${served.base}?link#p=aabac.[bc]a`);
    await settled(session);
    await session.reload();
    await settled(session);
    assert.equal(await pattern(), 'aabac.[bc]a');
    assert.equal(await count(), '19');

    for (const [hash, shown] of [
      ['#p=AAB%00-m1', 'AAB-m1'],
      ['#p=AAB%00-h', 'AAB-h'],
      ['#p=CBCD%0D%0AADB', 'CBCDADB'],
    ]) {
      await fresh(hash);
      assert.equal(await pattern(), shown, hash);
      assert.equal(await report(), decodeReport(Buffer.concat([runNative([shown]).output, runNative([shown]).error])), hash);
      assert.equal(await session.value('#opt-m'), '', hash);
      assert.doesNotMatch(await session.text('main'), /メモリが足りません|使用方法/, hash);
    }

    await fresh('#p=A&m=100');
    const listed = () => session.evaluate(() => Array.from(document.querySelectorAll('#candidates > li h3'), (title) => Number(title.textContent.match(/^No\.(\d+)/)[1])));
    await session.waitFor(() => document.querySelectorAll('#candidates > li').length === 10, undefined, '10 candidates');
    await session.evaluate(() => {
      const more = document.querySelector('#candidates-more');
      more.click();
      more.click();
    });
    await session.waitFor(() => !document.querySelector('#candidates-more').disabled, undefined, 'the next page');
    assert.deepEqual(await listed(), Array.from({ length: 20 }, (_, i) => i + 1));
  });

  scenario('a link opens the same state, and reloads keep it', async () => {
    await fresh('#p=CBCDADBCBAAB&m=3&b=5&a=4');
    assert.equal(await report(), nativeReport(['-m', '3', '-b', '5', '-a', '4', 'CBCDADBCBAAB']));
    assert.equal(await session.value('#opt-a'), '4');
    assert.equal(await session.checked('#opt-a-on'), true);
    assert.match(
      await session.text('#candidates'),
      /2体組4回あと66回戦闘後に出現乱数位置: 0BDBh、パターン: A, B, A, B, B, B全滅後次の戦闘から出現/,
    );

    await tapKeys(session, 'A');
    await settled(session);
    const hash = '#p=CBCDADBCBAABA&m=3&b=5&a=4';
    await session.waitFor((expected) => location.hash === expected, hash, `the address ${hash}`);
    await session.reload();
    await settled(session);
    assert.equal(await pattern(), 'CBCDADBCBAABA');
    // A reload in the very task of a tap, before the address can catch up.
    await session.navigateBy(() => {
      document.querySelector('.key[data-key="C"]').click();
      location.reload();
    });
    await settled(session);
    assert.equal(await pattern(), 'CBCDADBCBAABAC');
    await session.goto(served.base);
    await settled(session);
    assert.equal(await pattern(), 'CBCDADBCBAABAC');
    assert.equal(await report(), nativeReport(['-m', '3', '-b', '5', '-a', '4', 'CBCDADBCBAABAC']));
  });

  scenario('a first visit shows the answer written into the page before the module comes, as the module draws it', async () => {
    // A server of its own: a first visit to its origin, with no service
    // worker to hand over the module.
    const first = await serveProbed(kSite);
    const module = first.server.hold('/skirmcast.wasm.gz');
    const drawn = () =>
      session.evaluate(() => ['#glance', '#echo', '#view-candidates'].map((selector) => document.querySelector(selector).outerHTML));
    try {
      await session.goto(first.base);
      await module.arrived;
      // Drawn by the page's script (the build's own drawing, before it, is
      // held to the page's in the next scenario).
      await session.waitFor(() => document.documentElement.dataset.firstAnswer === undefined, undefined, 'the count');
      assert.equal(await count(), '65536');
      assert.equal(await session.attribute('html', 'data-answered'), null, 'no answer of the module yet');
      const written = await drawn();
      module.release();
      await settled(session);
      assert.equal(await count(), '65536');
      assert.deepEqual(await drawn(), written);
      // Not a request of the page's left hanging when its server goes.
      await session.waitFor(() => navigator.serviceWorker.controller !== null, undefined, 'the service worker');
    } finally {
      module.release();
      await first.stop();
    }
  });

  // The page as a frame of a blank page of its origin shows it, with the
  // page's script held back until release(): nothing waits there for it to
  // load. A server of its own each time, so that no service worker hands
  // over the script. Returns what a player sees (the language, the texts
  // laid out and the glance) before the script, and after it and its answer.
  async function beforeTheScript(path, language) {
    const early = await serveProbed(kSite);
    const script = early.server.hold('/app.js');
    const seen = () =>
      session.evaluate(() => {
        const d = document.querySelector('iframe').contentDocument;
        const texts = Array.from(d.querySelectorAll('[data-w]'))
          .filter((element) => element.getClientRects().length > 0)
          // WebKit ends some with a line break where a text of the other
          // language was laid out of sight.
          .map((element) => `${element.dataset.w}: ${element.innerText.replace(/\n+$/, '')}`);
        const shown = ['#loading', '#count-line'].filter((selector) => d.querySelector(selector).getClientRects().length > 0);
        return { lang: d.documentElement.lang, texts, shown, glance: d.querySelector('#glance').innerText };
      });
    try {
      await session.goto(`${early.base}__blank.html`);
      await session.evaluate((code) => code && localStorage.setItem('skirmcast.lang', code), language);
      await session.evaluate((src) => {
        const frame = document.createElement('iframe');
        Object.assign(frame, { src, width: 390, height: 844 });
        document.body.append(frame);
      }, `${early.base}${path}`);
      await script.arrived;
      await session.waitFor(
        () => {
          const d = document.querySelector('iframe').contentDocument;
          return d.readyState !== 'loading' && d.querySelector('#glance') !== null;
        },
        undefined,
        'the page before its script',
      );
      const before = await seen();
      script.release();
      await session.waitFor(
        () => document.querySelector('iframe').contentDocument.querySelector('[data-testid="report"]')?.getAttribute('aria-busy') === 'false',
        undefined,
        'the answer in the frame',
      );
      const after = await seen();
      assert.deepEqual(await session.evaluate(() => document.querySelector('iframe').contentWindow.__skirmcastProbe), [], 'no error in the frame');
      return { before, after };
    } finally {
      script.release();
      await session.goto(`${served.base}__blank.html`);
      await early.stop();
    }
  }

  scenario('before the page\'s script comes, a first visit reads in its language and shows the count the page then draws; a later one shows none', async () => {
    for (const language of ['ja', 'en']) {
      const { before, after } = await beforeTheScript(`?${language}`, language);
      assert.equal(before.lang, language);
      assert.deepEqual(before.shown, ['#count-line']);
      assert.match(before.glance, language === 'ja' ? /候補数 65536件/ : /Candidates 65536/);
      assert.deepEqual(after, before, language);
    }
    // A record in the address: the build's answer is not this visit's.
    const { before, after } = await beforeTheScript('?later#p=CBCDA', null);
    assert.deepEqual(before.shown, ['#loading']);
    assert.deepEqual(after.shown, ['#count-line']);
    assert.match(after.glance, new RegExp(` ${nativeForecast('CBCDA').count}\\b`));
  });

  scenario('once loaded, a reload offline, with the server gone, still answers', async () => {
    // A server of its own: another origin, so the service worker starts
    // afresh, and the other scenarios keep theirs.
    const gone = await serveProbed(kSite);
    let stopped = false;
    try {
      await session.goto(`${gone.base}#p=aabac.%5Bbc%5Da&m=3&b=10&a=3`);
      await settled(session);
      await session.waitFor(() => navigator.serviceWorker.controller !== null, undefined, 'the service worker');
      const online = await report();

      await gone.stop();
      stopped = true;
      // Where the engine has no network switch, the stopped server (checked
      // by stop()) is what makes the page offline.
      await session.setOffline(true);
      await session.reload();
      await settled(session);
      assert.equal(await count(), '19');
      assert.equal(await report(), online);
      await session.goto(`${gone.base}?again#p=CBCDADBCBAAB`);
      await settled(session);
      assert.equal(await count(), '1');
      assert.equal(await report(), nativeReport(['CBCDADBCBAAB', '-m', '100', '-b', '10']));
    } finally {
      await session.setOffline(false);
      if (!stopped) {
        await gone.stop();
      }
    }
  });

  scenario('screenshots at phone size, upright and in landscape', async () => {
    const shots = [];
    await fresh('#p=CBCDADBCBAAB&m=3&b=10&a=3');
    shots.push(await session.screenshot('phone-candidates'));
    await fresh('#p=aabac.%5Bbc%5Da&m=3&b=10&a=3');
    await session.tap('#tab-forecast');
    shots.push(await session.screenshot('phone-forecast'));
    await session.fill('[data-testid="pattern"]', 'AAXB');
    await settled(session);
    shots.push(await session.screenshot('phone-malformed'));
    await session.tap('#tab-report');
    shots.push(await session.screenshot('phone-report'));
    await session.tap('#tab-candidates');
    await fresh('#p=CBCDADBCBAAB&m=3&b=10&a=3');
    const sizes = [];
    try {
      // Not at desktop size: in WebKitGTK's driver a screenshot of a view
      // 900 px wide or more never comes (the page itself answers); the
      // Chromium suite takes those (page.test.mjs).
      for (const [name, size] of [['landscape', kLandscape]]) {
        await session.resize(size);
        sizes.push(size);
        shots.push(await session.screenshot(`${name}-candidates`));
      }
    } finally {
      await session.resize(kPhone);
    }
    const scale = await session.evaluate(() => window.devicePixelRatio);
    const expected = [kPhone, kPhone, kPhone, kPhone, ...sizes].map(({ width, height }) => ({ width: width * scale, height: height * scale }));
    assert.deepEqual(shots.map(pngSize), expected);
  });
});
