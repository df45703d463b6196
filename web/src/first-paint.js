// Runs before the page is first painted (a classic script in the head: it
// holds the parser until it and the style sheet have come, which the first
// paint waits for anyway): it says which of the texts the build wrote in
// both languages show, and whether the glance may show the build's answer
// to a first visit before the page's script has come. Anything more waits
// for that script.

import { asksFirstAnswer, startingPoint } from './start.js';

const { state, language } = startingPoint();
document.documentElement.lang = language;
if (asksFirstAnswer(state)) {
  document.documentElement.dataset.firstAnswer = '';
}
