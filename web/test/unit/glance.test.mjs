// The glance's and the slip box's words from answers shaped as the core
// gives them (core.js: the answer's glance, standing, plan, check and slip).

import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  battleName,
  cellLabel,
  cellsShown,
  checkTexts,
  distanceText,
  fixLabel,
  nextLetters,
  planWhere,
  shareText,
  slipIntro,
  slipLine,
  splitShares,
  standingText,
  wipeText,
} from '../../src/glance-text.js';
import { plainText, setLanguage } from '../../src/words.js';

// Words in English for the length of fn.
function inEnglish(fn) {
  setLanguage('en');
  try {
    fn();
  } finally {
    setLanguage('ja');
  }
}

// An upcoming battle as the core describes it.
const battle = (letter, counts) => ({ letter, counts });

test('the row shows what fits, never fewer than five, never more than the core gave', () => {
  const cases = [
    // available, width in pixels, shown
    [10, 360, 10],
    [10, 240, 7],
    [10, 100, 5],
    [3, 100, 3],
    [7, 360, 7],
    [10, 0, 10], // not laid out yet
  ];
  for (const [available, width, shown] of cases) {
    assert.equal(cellsShown(available, width), shown, `${available} in ${width}px`);
  }
});

test('one letter per battle shown, "?" where the candidates split', () => {
  const next = [battle(2, [0, 0, 7, 0]), battle(-1, [3, 4, 0, 0]), battle(0, [7, 0, 0, 0]), battle(3, [0, 0, 0, 7])];
  assert.equal(nextLetters(next, 4), 'C?AD');
  assert.equal(nextLetters(next, 2), 'C?');
  assert.equal(cellLabel(1, next[1]), '2戦先: B 4件、A 3件');
  assert.equal(cellLabel(0, next[0]), '1戦先: C');
});

test('distances read as a player says them', () => {
  const cases = [
    [{ min: 0, max: 0 }, '次の戦闘から'],
    [{ min: 12, max: 12 }, 'あと12戦'],
    [{ min: 3, max: 40 }, 'あと3〜40戦'],
    [{ min: 0, max: 9 }, '次〜あと9戦'],
  ];
  for (const [distance, text] of cases) {
    assert.equal(distanceText(distance), text);
  }
  assert.equal(wipeText(null, 4), null);
  assert.equal(plainText(wipeText({ min: 5, max: 5, candidates: 4 }, 4)), '全滅ならあと5戦');
  assert.equal(plainText(wipeText({ min: 0, max: 8, candidates: 1 }, 4)), '全滅なら次〜あと8戦（1件）');
});

test('the line beside the count names what the candidates disagree on', () => {
  const next = Array.from({ length: 10 }, () => battle(0, [7, 0, 0, 0]));
  const answer = (count, firstSplit, firstDifferingPairs) => ({ count, glance: { next }, standing: { firstSplit, firstDifferingPairs } });
  const cases = [
    [answer(0, 0, -1), '当てはまる乱数位置がありません'],
    [answer(1, 0, -1), null],
    [answer(7, 0, -1), 'どの候補でも予測は同じです'],
    [answer(7, 0, 4), 'この先10戦は同じ、2体組4回までの戦闘数は候補で違います'],
    [answer(7, 0, 0), 'この先10戦は同じ、2体組0回までの戦闘数は候補で違います'],
    [answer(7, 1, 3), '候補によって次の敵が分かれます'],
    // Never "the next enemy splits" while the next battle is agreed.
    [answer(7, 5, 3), '4戦先まで同じ、5戦先で敵が分かれます'],
  ];
  for (const [shown, text] of cases) {
    assert.equal(standingText(shown), text, JSON.stringify(shown.standing));
  }
});

test('a battle is named by its part and its number there; the check says whether it came as foretold', () => {
  assert.deepEqual(
    [battleName({ part: 0, inPart: 7 }), battleName({ part: 1, inPart: 3 }), battleName({ part: 12, inPart: 1 })],
    ['7戦目', '1回目の全滅後3戦目', '12回目の全滅後1戦目'],
  );
  const match = checkTexts({ battle: 13, part: 0, inPart: 13, expected: 2, matches: true }, 0b0100);
  assert.deepEqual(match, { shown: '○ 予測どおりC', full: '13戦目は予測どおりCでした' });
  const differs = checkTexts({ battle: 17, part: 1, inPart: 4, expected: 3, matches: false }, 0b0001);
  assert.deepEqual(differs, { shown: '× 予測はDでした', full: '1回目の全滅後4戦目は予測ではDでしたが、Aと入力されました' });
  assert.equal(plainText(planWhere({ position: 0x0c1a, bits: 0b110111 })), 'BBBABB（0C1Ah）');
  assert.equal(planWhere(null), null);
});

// A slip group's battle as the core gives it: among all, by part and
// battle in part, the slot entered (bit 0 for A up to bit 3 for D, "." -1)
// and the formation the sequence brought.
const slipped = (battle, part, inPart, entered, brought) => ({ battle, part, inPart, entered, brought });

test('a near fit says which battle, what was entered, what the sequence brought, and where that leads', () => {
  const cases = [
    [{ battles: [slipped(7, 0, 7, 0b0001, 1)], count: 1, initial: 0x0b8d, current: 0x0b99 }, '7戦目がAではなくBなら 1件: 現在乱数位置 0B99h', '7戦目をBに直す'],
    [{ battles: [slipped(3, 0, 3, 0b0110, 0)], count: 5, initial: 0, current: 0x10007 }, '3戦目が[BC]ではなくAなら 5件（例: 現在乱数位置 0007h）', '3戦目をAに直す'],
    [
      { battles: [slipped(2, 0, 2, 0b0010, 3), slipped(6, 0, 6, 0, 2)], count: 2, initial: 1, current: 8 },
      '2戦目がBではなくD、6戦目が[]ではなくCなら 2件（例: 現在乱数位置 0008h）',
      '2戦目・6戦目をD・Cに直す',
    ],
    [
      { battles: [slipped(4, 0, 4, 0b1111, 0), slipped(8, 0, 8, -1, 2)], count: 1, initial: 2, current: 10 },
      '4戦目が[ABCD]ではなくA、8戦目が.ではなくCなら 1件: 現在乱数位置 000Ah',
      '4戦目・8戦目をA・Cに直す',
    ],
    // After wipe-outs: the battle as the player entered it.
    [
      { battles: [slipped(20, 1, 8, 0b0001, 2)], count: 1, initial: 0x0b8d, current: 0x0b95 },
      '1回目の全滅後8戦目がAではなくCなら 1件: 現在乱数位置 0B95h',
      '1回目の全滅後8戦目をCに直す',
    ],
    [
      { battles: [slipped(10, 0, 10, 0b0100, 0), slipped(15, 2, 1, 0b0001, 1)], count: 3, initial: 0, current: 4 },
      '10戦目がCではなくA、2回目の全滅後1戦目がAではなくBなら 3件（例: 現在乱数位置 0004h）',
      '10戦目・2回目の全滅後1戦目をA・Bに直す',
    ],
  ];
  for (const [group, line, fix] of cases) {
    assert.equal(plainText(slipLine(group)), line);
    assert.equal(fixLabel(group), fix);
  }
});

test('the slip box opens with what its level of near fit means', () => {
  // slip, how many entries it says went wrong (0: none explains it)
  const cases = [
    [{ mismatches: 1 }, 1],
    [{ mismatches: 2 }, 2],
    [{ mismatches: 0 }, 0],
    [null, 0],
    [undefined, 0],
  ];
  const said = (text) => (/2戦の入力違いなら/.test(text) ? 2 : /1戦の入力違いなら/.test(text) ? 1 : 0);
  for (const [slip, wrong] of cases) {
    assert.equal(said(slipIntro(slip)), wrong, JSON.stringify(slip));
  }
  assert.equal(new Set(cases.map(([slip]) => slipIntro(slip))).size, 3);
});

test('a split shows the likeliest formation with its share, and the others it splits into', () => {
  const cases = [
    // counts A to D, shown
    [[0, 1, 5, 0], { letter: 'C', share: '5/6', others: 'B' }],
    [[3, 4, 0, 0], { letter: 'B', share: '4/7', others: 'A' }],
    [[2, 2, 2, 3], { letter: 'D', share: '3/9', others: 'ABC' }],
    [[1200, 0, 3479, 0], { letter: 'C', share: '74%', others: 'A' }],
    [[1, 9, 0, 0], { letter: 'B', share: '90%', others: 'A' }],
    [[1, 0, 0, 998], { letter: 'D', share: '99%', others: 'A' }], // never all of them
    [[0, 25, 25, 0], { letter: 'B', share: '50%', others: 'C' }],
  ];
  for (const [counts, shown] of cases) {
    assert.deepEqual(splitShares(counts), shown, counts.join(','));
  }
  assert.deepEqual([shareText(1, 1000), shareText(0, 5), shareText(9, 9)], ['<1%', '0/5', '9/9']);
});

test('the glance and the slip box in English', () => {
  inEnglish(() => {
    const cases = [
      [distanceText({ min: 0, max: 0 }), 'next battle'],
      [distanceText({ min: 1, max: 1 }), 'in 1 battle'],
      [distanceText({ min: 3, max: 40 }), 'in 3–40 battles'],
      [distanceText({ min: 0, max: 9 }), 'next to 9 battles'],
      [plainText(wipeText({ min: 0, max: 8, candidates: 1 }, 4)), 'wipe-out: next to 8 battles (1 candidate)'],
      [plainText(wipeText({ min: 5, max: 5, candidates: 4 }, 4)), 'wipe-out: in 5 battles'],
      [cellLabel(1, battle(-1, [3, 4, 0, 0])), 'battle 2 ahead: B for 4 candidates, A for 3 candidates'],
      [
        plainText(slipLine({ battles: [slipped(3, 0, 3, 0b0110, 0)], count: 5, initial: 0, current: 7 })),
        'If battle 3 was A, not [BC]: 5 candidates (one: position now 0007h)',
      ],
      [
        plainText(slipLine({ battles: [slipped(1, 0, 1, -1, 3), slipped(2, 0, 2, 0b0010, 2)], count: 1, initial: 0, current: 0xb99 })),
        'If battle 1 was D, not . and battle 2 was C, not B: 1 candidate, position now 0B99h',
      ],
      [fixLabel({ battles: [slipped(2, 0, 2, 1, 3), slipped(6, 0, 6, 1, 2)] }), 'Make battle 2 and battle 6 D and C'],
      [fixLabel({ battles: [slipped(19, 1, 7, 1, 0)] }), 'Make battle 7 after wipe-out 1 A'],
      [standingText({ count: 0, glance: { next: [] }, standing: { firstSplit: 0, firstDifferingPairs: -1 } }), 'No position fits the record'],
      [standingText({ count: 9, glance: { next: [] }, standing: { firstSplit: 5, firstDifferingPairs: -1 } }), 'The next 4 battles agree; battle 5 ahead splits'],
      [checkTexts({ battle: 7, part: 0, inPart: 7, expected: 1, matches: true }, 2).full, 'As foretold, battle 7 was B'],
      [checkTexts({ battle: 9, part: 1, inPart: 2, expected: 1, matches: false }, 1).shown, '× Foretold: B'],
      [plainText(planWhere({ position: 0x0b8e, bits: 0b010110 })), 'ABBABA (0B8Eh)'],
    ];
    for (const [text, expected] of cases) {
      assert.equal(text, expected);
    }
  });
  // And back: the words follow the language shown at the time of the call.
  assert.equal(distanceText({ min: 12, max: 12 }), 'あと12戦');
});
