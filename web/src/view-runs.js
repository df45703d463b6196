// The list of recent runs (runs.js): when each last changed, its battles
// and its count, the one on screen marked, any other reopened in one tap.

import { byId, el } from './dom.js';
import { language, words } from './words.js';

const formats = new Map();

function dateText(time) {
  if (!formats.has(language())) {
    formats.set(language(), new Intl.DateTimeFormat(language(), { month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit' }));
  }
  return formats.get(language()).format(time);
}

function runItem(run, current, open) {
  const w = words();
  const when = dateText(run.at);
  let action;
  if (run.id === current) {
    action = el('span', { class: 'shown' }, w.runShown);
  } else {
    action = el('button', { type: 'button', class: 'secondary', 'aria-label': w.runOpenLabel(when, run.battles) }, w.runOpen);
    action.addEventListener('click', () => open(run));
  }
  return el(
    'li',
    { 'data-run': run.id, 'aria-current': run.id === current ? 'true' : null },
    el('span', { class: 'when' }, when),
    el('span', { class: 'figures' }, `${w.runBattles(run.battles)} · ${w.runCount(run.count)}`),
    action,
  );
}

// runs: newest first; current: the run on screen; canKeep: false where the
// browser keeps no site data; open(run) reopens one.
export function showRuns({ runs, current, canKeep, open }) {
  const note = byId('runs-note');
  const text = !canKeep ? words().runsCannot : runs.length === 0 ? words().runsNone : null;
  note.hidden = text === null;
  note.textContent = text ?? '';
  byId('run-list').replaceChildren(...(canKeep ? runs.map((run) => runItem(run, current, open)) : []));
}

// Says why a run could not be opened; the next drawing of the list clears it.
export function showRunProblem(text) {
  const note = byId('runs-note');
  note.textContent = text;
  note.hidden = false;
}

export function runsShown() {
  return byId('runs').open;
}

// onShow() when the list is opened.
export function bindRuns(onShow) {
  byId('runs').addEventListener('toggle', () => runsShown() && onShow());
}
