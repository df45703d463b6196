// A run followed to its stretch, in every engine, held against a literal
// scan of the sequence (test/literal.mjs) and the native program: the plan
// (each pair count's nearest stretch, its six letters and where it begins
// with one candidate, a countdown that falls with each tap, the sign when
// it begins); the check of a tap against what every candidate foretold;
// wipe-outs (the key, the mark in the record, the address, undo, the true
// replay after one, a slip before it and a slip after it, the report); in
// both languages. Screenshots upright and on its side land in
// build/web/artifacts, to be looked at.

import assert from 'node:assert/strict';
import { before, test } from 'node:test';
import { describeEngines } from '../engines/suite.mjs';
import { checkOf, kLetters, nearFits, nextLetters, normalAt, planOf, scanRecord } from '../literal.mjs';
import { decodeReport, runNative } from '../native.mjs';
import { kPhone } from '../page.mjs';

const kLandscape = { width: 844, height: 390 };
const scenario = (name, fn) => test(name, { timeout: 300000 }, fn);

// One candidate, at 0B8Dh.
const kKnown = 'CBCDADBCBAAB';
const kSole = 0x0b8d;

// `length` battles as the sequence brings them from `position`.
function battlesFrom(position, length) {
  return Array.from({ length }, (_, t) => kLetters[normalAt(position + t)]).join('');
}

const settled = (session) =>
  session.waitFor(() => document.querySelector('[data-testid="report"]')?.getAttribute('aria-busy') === 'false', undefined, 'the answer');

// The plan as the glance gives it to scripts.
function readPlans() {
  return Array.from(document.querySelectorAll('[data-testid="plan"]'), (item) => ({
    pairs: Number(item.dataset.pairs),
    in: Number(item.dataset.in),
    letters: item.dataset.letters ?? null,
    wipeIn: item.dataset.wipeIn === undefined ? null : Number(item.dataset.wipeIn),
    wipeLetters: item.dataset.wipeLetters ?? null,
    begins: item.classList.contains('begins'),
    sign: getComputedStyle(item.querySelector('.ahead'), '::before').content,
    text: item.textContent,
  }));
}

function readCheck() {
  const check = document.querySelector('[data-testid="check"]');
  return check ? { result: check.dataset.result, text: check.textContent } : null;
}

// What the glance must say of a record, from the literal scan: its plans
// for the pair counts from pairFrom, its next battles, and its check.
function literalGlance(record, pairFrom) {
  const scan = scanRecord(record);
  const plans = [];
  for (let pairs = pairFrom; pairs <= 6 && scan.count > 0; pairs += 1) {
    const plan = planOf(scan, pairs);
    plans.push({
      pairs,
      in: plan.ahead.min,
      letters: plan.letters,
      wipeIn: plan.afterWipe?.min ?? null,
      wipeLetters: plan.afterWipe?.letters ?? null,
      begins: plan.ahead.max === 0,
    });
  }
  return { scan, plans, next: nextLetters(scan), check: checkOf(record) };
}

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

  async function tapKeys(keys) {
    for (const key of keys) {
      await session.tap(`.key[data-key="${key}"]`);
    }
    await settled(session);
  }

  // The switch in the settings, picked as a script does.
  async function chooseLanguage(code) {
    await session.evaluate((value) => {
      const select = document.querySelector('[data-testid="language"]');
      select.value = value;
      select.dispatchEvent(new Event('change', { bubbles: true }));
    }, code);
  }

  const pattern = () => session.value('[data-testid="pattern"]');
  const count = async () => Number(await session.text('[data-testid="count"]'));
  const nextShown = () => session.attribute('[data-testid="next"]', 'data-letters');

  // The glance against the literal scan of the record, whatever its length.
  async function expectGlance(record, pairFrom, label) {
    const literal = literalGlance(record, pairFrom);
    assert.equal(await count(), literal.scan.count, label);
    const shown = await nextShown();
    assert.equal(shown, literal.next.slice(0, shown.length), label);
    assert.ok(shown.length >= 5, label);
    const plans = await session.evaluate(readPlans);
    assert.deepEqual(
      plans.map(({ text, sign, ...plan }) => plan),
      literal.plans,
      label,
    );
    return { literal, plans };
  }

  scenario('the plan: each stretch\'s letters and position, a countdown falling with each tap, and the sign when it begins', async () => {
    await fresh(`#p=${kKnown}&a=0`);
    let record = kKnown;
    let { plans } = await expectGlance(record, 0, record);
    // The six letters and where it begins, as the glance writes them.
    const three = plans.find((plan) => plan.pairs === 3);
    assert.deepEqual([three.in, three.letters], [28, 'ABBAAB']);
    assert.match(three.text, /あと28戦ABBAAB（0BB5h）/);
    assert.match(three.text, /全滅ならあと1戦 ABBABA（0B8Eh）/);
    let beginsSeen = 0;
    const coming = battlesFrom(kSole + kKnown.length, 12);
    for (const letter of coming) {
      await tapKeys(letter);
      record += letter;
      const before = plans;
      ({ plans } = await expectGlance(record, 0, record));
      for (const plan of plans) {
        const was = before.find(({ pairs }) => pairs === plan.pairs);
        // One battle nearer, until the stretch has begun.
        if (was.in > 0) {
          assert.equal(plan.in, was.in - 1, `${record}: ${plan.pairs}`);
        }
        if (plan.begins) {
          beginsSeen += 1;
          assert.equal(plan.in, 0);
          assert.match(plan.text, /次の戦闘から/, `${record}: ${plan.pairs}`);
          assert.match(plan.sign, /▶/, `${record}: ${plan.pairs}`);
        } else {
          assert.doesNotMatch(plan.sign, /▶/, `${record}: ${plan.pairs}`);
        }
      }
    }
    assert.ok(beginsSeen > 0, 'a stretch began within twelve battles');
  });

  scenario('the check: a mark on the battle every candidate foretold, and a plain word at once on another', async () => {
    // Many candidates that all bring the same next battle: found on the way
    // through the battles drawn from 1234h.
    const drawn = battlesFrom(0x1234, 30);
    let prefix = '';
    let scan = null;
    for (let n = 1; n < drawn.length; n += 1) {
      scan = scanRecord(drawn.slice(0, n));
      if (scan.count > 1 && scan.next[0].letter >= 0) {
        prefix = drawn.slice(0, n);
        break;
      }
    }
    assert.notEqual(prefix, '', 'a record whose candidates agree on the next battle');
    const foretold = kLetters[scan.next[0].letter];
    const other = kLetters[(scan.next[0].letter + 1) % 4];
    await fresh(`#p=${prefix}`);
    const loaded = checkOf(prefix);
    assert.equal((await session.evaluate(readCheck))?.result ?? null, loaded ? (loaded.matches ? 'match' : 'differs') : null);

    await tapKeys(foretold);
    assert.deepEqual(checkOf(prefix + foretold), { expected: scan.next[0].letter, matches: true });
    let check = await session.evaluate(readCheck);
    assert.equal(check.result, 'match');
    assert.match(check.text, new RegExp(`○ 予測どおり${foretold}`));
    assert.match(check.text, new RegExp(`${prefix.length + 1}戦目は予測どおり${foretold}でした`));

    await session.tap('[data-testid="undo"]');
    await tapKeys(other);
    check = await session.evaluate(readCheck);
    assert.equal(check.result, 'differs');
    assert.match(check.text, new RegExp(`× 予測は${foretold}でした`));
    assert.equal(await count(), scanRecord(prefix + other).count);

    // One candidate, the tap wrong: said at once, with the slip box.
    await fresh(`#p=${kKnown}`);
    const next = battlesFrom(kSole + kKnown.length, 1);
    await tapKeys(kLetters[(kLetters.indexOf(next) + 2) % 4]);
    check = await session.evaluate(readCheck);
    assert.equal(check.result, 'differs');
    assert.equal(await count(), 0);
    assert.equal(await session.count('[data-testid="slip"]'), 1);

    // No check where the candidates split, nor right after a wipe-out.
    await fresh('#p=A');
    assert.equal(checkOf('A'), null);
    assert.equal(await session.evaluate(readCheck), null);
    await fresh(`#p=${kKnown}`);
    await tapKeys('/');
    assert.equal(await session.evaluate(readCheck), null);
  });

  scenario('a wipe-out: the key, its mark, the replay from the initial position, the address, undo and the report', async () => {
    await fresh(`#p=${kKnown}&a=3`);
    assert.equal(await session.attribute('.key[data-key="/"]', 'aria-label'), '全滅');
    assert.equal((await session.text('.key[data-key="/"]')).trim(), '全滅');
    await tapKeys('/');
    assert.equal(await pattern(), `${kKnown}/`);
    // Right after it: the next battles from the initial position, and the
    // stretches from there.
    assert.equal(await nextShown(), battlesFrom(kSole, (await nextShown()).length));
    await expectGlance(`${kKnown}/`, 3, 'after the wipe-out');
    assert.equal(await session.count('#echo .wipe-mark'), 1);
    assert.equal(await session.text('#echo .wipe-mark'), '全滅');
    // No battle since it: no report, and a plain word why.
    await session.tap('#tab-report');
    assert.equal(await session.text('#report-range'), '全滅のあとの戦闘がまだないので、レポートはありません。');
    assert.equal(await session.text('[data-testid="report"]'), '');
    await session.tap('#tab-candidates');

    // The true replay: every battle as foretold.
    let record = `${kKnown}/`;
    for (const letter of kKnown.slice(0, 5)) {
      await tapKeys(letter);
      record += letter;
      assert.equal((await session.evaluate(readCheck))?.result, 'match', record);
      await expectGlance(record, 3, record);
    }
    assert.equal(await count(), 1);
    assert.match(await session.text('#position'), /0B92h/);

    // The report is the program's for the battles since the wipe-out, and
    // says so.
    await session.tap('#tab-report');
    assert.equal(
      await session.text('#report-range'),
      '全滅をはさむ記録はプログラムに渡せないので、最後の全滅のあとの5戦だけのレポートです。それより前の戦闘を含まないため、候補が多めに出ることがあります。',
    );
    assert.equal(await session.text('[data-testid="report"]'), decodeReport(runNative([kKnown.slice(0, 5), '-a', '3']).output));
    await session.tap('#tab-candidates');

    // The address carries the wipe-out: a reload keeps it.
    await session.waitFor((hash) => location.hash === hash, `#p=${encodeURIComponent(record)}&a=3`, 'the address');
    await session.reload();
    await settled(session);
    assert.equal(await pattern(), record);
    await expectGlance(record, 3, 'reloaded');

    // Undo takes the battles back, then the wipe-out, like a battle.
    for (let n = 0; n < 6; n += 1) {
      await session.tap('[data-testid="undo"]');
    }
    await settled(session);
    assert.equal(await pattern(), kKnown);
    assert.equal(await session.count('#echo .wipe-mark'), 0);
    await expectGlance(kKnown, 3, 'undone');

    // The keyboard's "/" is the same key; it waits outside a group.
    await session.pressOnPage('[', 'b');
    assert.equal(await session.evaluate(() => document.querySelector('.key[data-key="/"]').disabled), true);
    await session.pressOnPage('/');
    assert.equal(await pattern(), `${kKnown}[B`);
    await session.pressOnPage(']', 'Backspace', '/');
    await settled(session);
    assert.equal(await pattern(), `${kKnown}/`);
  });

  scenario('slips before and after a wipe-out are named by part and battle, and their fixes write into that battle', async () => {
    const replay = battlesFrom(kSole, 8);
    const wrongAt = (text, index, by) => `${text.slice(0, index)}${kLetters[(kLetters.indexOf(text[index]) + by) % 4]}${text.slice(index + 1)}`;
    const cases = [
      // record, the fix's name, the record it makes
      [`${kKnown}/${wrongAt(replay, 7, 1)}`, `1回目の全滅後8戦目を${replay[7]}に直す`, `${kKnown}/${replay}`],
      [`${wrongAt(kKnown, 9, 2)}/${replay.slice(0, 4)}`, `10戦目を${kKnown[9]}に直す`, `${kKnown}/${replay.slice(0, 4)}`],
      [`${kKnown}/${replay}/${wrongAt(replay, 5, 3)}`, `2回目の全滅後6戦目を${replay[5]}に直す`, `${kKnown}/${replay}/${replay}`],
    ];
    for (const [record, fix, fixed] of cases) {
      assert.equal(scanRecord(record).count, 0, record);
      await fresh(`#p=${encodeURIComponent(record)}`);
      assert.equal(await count(), 0, record);
      const slip = '[data-testid="slip"]';
      const near = nearFits(record);
      assert.equal(
        await session.attribute(slip, 'data-battles'),
        [...new Set(near.map(({ battle }) => battle))].sort((a, b) => a - b).join(','),
        record,
      );
      assert.equal(await session.text(`${slip} button.fix`), fix, record);
      // The likeliest battle is marked in the record as understood.
      const [first] = await session.texts('#echo mark');
      assert.equal(first, record.replaceAll('/', '')[near.sort((a, b) => b.count - a.count || b.battle - a.battle)[0].battle - 1], record);
      await session.tap(`${slip} button.fix`);
      await settled(session);
      assert.equal(await pattern(), fixed, record);
      assert.equal(await count(), scanRecord(fixed).count, record);
      assert.equal(await session.count(slip), 0, record);
    }
  });

  scenario('in English: the key, the check, the plan, the slip box and the report after a wipe-out', async () => {
    await fresh(`#p=${kKnown}`);
    await chooseLanguage('en');
    try {
      assert.equal(await session.attribute('.key[data-key="/"]', 'aria-label'), 'Wipe-out (全滅)');
      const next = battlesFrom(kSole + kKnown.length, 1);
      await tapKeys(next);
      const check = await session.evaluate(readCheck);
      assert.equal(check.result, 'match');
      assert.match(check.text, new RegExp(`○ As foretold: ${next}`));
      assert.match(check.text, new RegExp(`As foretold, battle 13 was ${next}`));
      const five = (await session.evaluate(readPlans)).find(({ pairs }) => pairs === 5);
      assert.match(five.text, /in 128 battles\s*BBBABB \(0C1Ah\)/);

      const replay = battlesFrom(kSole, 8);
      const record = `${kKnown}/${replay.slice(0, 7)}${replay[7] === 'A' ? 'B' : 'A'}`;
      await session.fill('[data-testid="pattern"]', record);
      await settled(session);
      assert.equal(await session.text('[data-testid="slip"] button.fix'), `Make battle 8 after wipe-out 1 ${replay[7]}`);
      await session.fill('[data-testid="pattern"]', `${kKnown}/${replay.slice(0, 3)}`);
      await settled(session);
      await session.tap('#tab-report');
      assert.equal(
        await session.text('#report-range'),
        "A record with wipe-outs can't be given to the program, so this is its report for the 3 battles since the last wipe-out. It leaves out the earlier battles, so it may list more candidates.",
      );
      await session.tap('#tab-candidates');
    } finally {
      await chooseLanguage('ja');
    }
  });

  scenario('screenshots of the plan, a wipe-out and a slip after it, upright and on its side', async () => {
    const replay = battlesFrom(kSole, 8);
    const shots = [
      ['run-plan', `#p=${kKnown}&a=3`],
      ['run-wipe', `#p=${encodeURIComponent(`${kKnown}/${replay.slice(0, 3)}`)}&a=3`],
      ['run-slip', `#p=${encodeURIComponent(`${kKnown}/${replay.slice(0, 7)}${replay[7] === 'A' ? 'B' : 'A'}`)}`],
    ];
    for (const [name, hash] of shots) {
      await fresh(hash);
      await session.screenshot(`phone-${name}`);
    }
    try {
      await session.resize(kLandscape);
      for (const [name, hash] of shots) {
        await fresh(hash);
        await session.screenshot(`landscape-${name}`);
      }
    } finally {
      await session.resize(kPhone);
    }
  });
});
