// The page's fixed texts in the language shown. index.html names each by
// its key (data-w: the text, data-w-label: aria-label, data-w-placeholder:
// placeholder) and holds none itself, so that every text lives in the words
// modules alone. An empty text hides its element (a note that only one
// language needs).

import { h } from './dom.js';
import { language, words } from './words.js';

export function showWords() {
  const texts = words();
  document.documentElement.lang = language();
  for (const element of document.querySelectorAll('[data-w]')) {
    const text = texts[element.dataset.w];
    element.textContent = text;
    if (element.hasAttribute('data-w-optional')) {
      element.hidden = text === '';
    }
  }
  for (const element of document.querySelectorAll('[data-w-label]')) {
    element.setAttribute('aria-label', texts[element.dataset.wLabel]);
  }
  for (const element of document.querySelectorAll('[data-w-placeholder]')) {
    element.placeholder = texts[element.dataset.wPlaceholder];
  }
  showTerms(texts.terms);
}

// The report's words with their meanings, where the page is in another
// language than the report; each term marked Japanese, so that a screen
// reader says it as such.
function showTerms(terms) {
  document.getElementById('terms').hidden = terms.length === 0;
  document.getElementById('term-list').replaceChildren(
    ...terms.flatMap(([term, meaning]) => {
      const dt = document.createElement('dt');
      dt.lang = 'ja';
      dt.textContent = term;
      const dd = document.createElement('dd');
      dd.textContent = meaning;
      return [dt, dd];
    }),
  );
}

// Texts with pieces that must not break inside ({ keep: text }, say a count
// in its brackets) as nodes: each kept piece in a span that does not wrap,
// made by span(text).
export function textNodes(pieces, span = keepSpan) {
  return [pieces]
    .flat(Infinity)
    .filter((piece) => piece !== null && piece !== undefined && piece !== '')
    .map((piece) => (typeof piece === 'string' ? piece : span(piece.keep)));
}

function keepSpan(text) {
  const span = document.createElement('span');
  span.className = 'keep';
  span.textContent = text;
  return span;
}

// The same as descriptions, for patchChildrenOf.
export function textDescriptions(pieces) {
  return textNodes(pieces, (text) => h('span', { class: 'keep' }, text));
}

// The switch in the settings; choose(code) when the player picks another.
export function bindLanguage(choose) {
  const select = document.getElementById('language');
  select.value = language();
  select.addEventListener('change', () => choose(select.value));
}
