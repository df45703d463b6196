// The page's two languages: the same texts in each, English that a player
// who reads no Japanese can use, and the language a page starts in.

import assert from 'node:assert/strict';
import { test } from 'node:test';
import { kLanguageCodes } from '../../src/language.js';
import { chooseLanguage, kLanguages, keepLanguage, plainText, storedLanguage } from '../../src/words.js';

const kJapanese = /[\u3040-\u30ff\u3400-\u9fff\uff00-\uffef]/;

function kind(value) {
  return typeof value === 'function' ? `function/${value.length}` : Array.isArray(value) ? 'array' : typeof value;
}

test('every text is there in both languages, of the same kind', () => {
  const { ja, en } = kLanguages;
  // The script before the first paint chooses among the same languages.
  assert.deepEqual(Object.keys(kLanguages), kLanguageCodes);
  assert.deepEqual(Object.keys(en).sort(), Object.keys(ja).sort());
  for (const key of Object.keys(ja)) {
    assert.equal(kind(en[key]), kind(ja[key]), key);
  }
  // Names of the formations, one each.
  assert.deepEqual([en.normal.length, en.fixed.length], [ja.normal.length, ja.fixed.length]);
  // The English page explains each word of the Japanese report.
  assert.deepEqual(ja.terms, []);
  for (const [term, meaning] of en.terms) {
    assert.match(term, kJapanese);
    assert.doesNotMatch(meaning, kJapanese);
  }
});

test('the English texts use Japanese only as a term\'s name beside its English one', () => {
  // A term in brackets after its English name, «2-enemy (2体組)», or the
  // list of terms that explains the report's words.
  const glossed = (text) => text.replace(/\([^()]*\)/g, '');
  for (const [key, value] of Object.entries(kLanguages.en)) {
    if (key === 'terms' || typeof value === 'function') {
      continue;
    }
    const text = plainText(value);
    assert.doesNotMatch(glossed(text), kJapanese, key);
  }
  // Functions, given plain figures.
  const { en } = kLanguages;
  const samples = [
    en.wipe(en.distance(5), 2),
    en.slipSole(en.slipChange(7, 'A', 'B'), '0B99h'),
    en.slipMany(en.slipChange(3, '[BC]', 'A'), 5, '0007h'),
    en.cellSplit(2, [{ letter: 'B', count: 4 }, { letter: 'A', count: 1 }]),
    en.forecastCounted('1,234', '10'),
    en.runCount(null),
    en.fixTwo([2, 6], ['D', 'C']),
  ];
  for (const sample of samples) {
    assert.doesNotMatch(glossed(plainText(sample)), kJapanese, plainText(sample));
  }
  assert.equal(plainText(en.wipe(en.distance(1), 1)), 'wipe-out: in 1 battle (1 candidate)');
  assert.equal(en.forecastCounted('1,234', '1'), 'For each of the 1,234 candidates, the enemies of the next 1 battle are counted.');
});

test('a page follows the player\'s choice, else the browser\'s languages', () => {
  const cases = [
    // stored, the browser's languages, shown
    [null, ['ja-JP', 'en'], 'ja'],
    [null, ['ja'], 'ja'],
    [null, ['en-GB', 'ja'], 'en'],
    [null, ['fr-FR', 'ja-JP'], 'ja'],
    [null, ['de', 'fr'], 'en'],
    [null, ['jav', 'en'], 'en'], // Javanese is not Japanese
    [null, [], 'en'],
    [null, undefined, 'en'],
    ['en', ['ja-JP'], 'en'],
    ['ja', ['en-US'], 'ja'],
    ['xx', ['ja-JP'], 'ja'],
    ['__proto__', ['en'], 'en'],
    [{}, ['ja'], 'ja'],
  ];
  for (const [stored, preferred, shown] of cases) {
    assert.equal(chooseLanguage(stored, preferred), shown, `${JSON.stringify(stored)} ${JSON.stringify(preferred)}`);
  }
});

test('the choice is kept where the browser keeps it, and a refusal is no error', () => {
  const store = new Map();
  const storage = { getItem: (key) => store.get(key) ?? null, setItem: (key, value) => store.set(key, String(value)) };
  assert.equal(storedLanguage(storage), null);
  assert.equal(keepLanguage(storage, 'en'), true);
  assert.equal(storedLanguage(storage), 'en');
  const refusing = {
    getItem() {
      throw new DOMException('blocked', 'SecurityError');
    },
    setItem() {
      throw new DOMException('full', 'QuotaExceededError');
    },
  };
  assert.equal(storedLanguage(refusing), null);
  assert.equal(keepLanguage(refusing, 'en'), false);
  assert.equal(storedLanguage(null), null);
  assert.equal(keepLanguage(null, 'en'), false);
});
