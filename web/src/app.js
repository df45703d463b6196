// The page: the record and the options make a question for the core on
// every change; its answers fill the views as they come.

import { CoreClient } from './client.js';
import { byId } from './dom.js';
import { bindKeypad, showKeypadState } from './keypad.js';
import { commandLine, programRequest } from './query.js';
import { addFormation, closeGroup, lastBattle, openGroup, withoutLastBattle } from './record.js';
import { emptyState, hashFromState, loadStoredState, stateFromHash, storeState } from './state.js';
import { bindTabs } from './tabs.js';
import { clearProblem, showCount, showEcho, showInvalid, showNoCandidate, showPosition } from './view-answer.js';
import { clearCandidates, showCandidates, shownCandidates } from './view-candidates.js';
import { bindForecast, clearForecast, showForecast } from './view-forecast.js';
import { bindOptions, setOptionLimits, showEffectiveOptions, showOptions } from './view-options.js';
import { bindReport, reportPending, showReport } from './view-report.js';

let state = stateFromHash(location.hash) ?? loadStoredState(localStorage) ?? emptyState();
let asked = null; // the question the views are answering: { state, request, analysis }

const client = new CoreClient({
  hello({ version, limits }) {
    byId('version').textContent = `skirmcast ${version}`;
    setOptionLimits(limits);
    // A first visit starts from the program's defaults.
    if (!stateFromHash(location.hash) && !loadStoredState(localStorage)) {
      state = { ...state, listLimit: String(limits.listLimit.default), forecastBattles: String(limits.forecastBattles.default) };
      showOptions(state);
      save();
    }
    ask();
  },
  analysis({ analysis, slots, diagnostic }) {
    asked.analysis = analysis;
    showEcho(slots);
    showEffectiveOptions(asked.state, analysis.options);
    clearProblem();
    if (analysis.status === 1) {
      showCount(null);
      showPosition(null);
      clearCandidates();
      clearForecast();
      showInvalid(diagnostic, analysis.errorIndex);
      return;
    }
    showCount(analysis.candidateCount);
    if (analysis.candidateCount !== 1) {
      showPosition(null);
    }
  },
  details({ listed, tally, countWithoutLast }) {
    const { analysis, state: answered } = asked;
    if (analysis.candidateCount === 0) {
      showNoCandidate(analysis.slotCount, lastBattle(answered.pattern), countWithoutLast, undo);
    }
    if (analysis.candidateCount === 1) {
      showPosition(listed[0] ?? null);
    }
    showCandidates(listed, { total: analysis.candidateCount, limit: analysis.options.listLimit });
    showForecast(tally, analysis.candidateCount);
  },
  more({ listed }) {
    const { analysis } = asked;
    showCandidates(listed, { total: analysis.candidateCount, limit: analysis.options.listLimit }, true);
  },
  report(report) {
    showReport(report, commandLine(asked.request));
  },
  failure({ message }) {
    const box = byId('problem');
    box.className = 'problem invalid';
    box.textContent = `計算できませんでした: ${message}`;
    box.hidden = false;
  },
});

function save() {
  storeState(localStorage, state);
  history.replaceState(null, '', hashFromState(state));
}

function ask() {
  const request = programRequest(state);
  const shorter = withoutLastBattle(state.pattern);
  const withoutLast = shorter === state.pattern ? null : programRequest({ ...state, pattern: shorter });
  asked = { state, request, analysis: null };
  reportPending();
  client.ask(request, withoutLast);
}

function change(patch) {
  state = { ...state, ...patch };
  const field = byId('pattern');
  if (field.value !== state.pattern) {
    field.value = state.pattern;
  }
  showKeypadState(state.pattern);
  save();
  ask();
}

function undo() {
  change({ pattern: withoutLastBattle(state.pattern) });
}

function key(k) {
  const edit = { '[': openGroup, ']': closeGroup }[k] ?? ((text) => addFormation(text, k));
  change({ pattern: edit(state.pattern) });
}

function clear() {
  const dialog = byId('clear-dialog');
  dialog.showModal();
}

function bindClearDialog() {
  const dialog = byId('clear-dialog');
  byId('clear-cancel').addEventListener('click', () => dialog.close());
  byId('clear-confirm').addEventListener('click', () => {
    dialog.close();
    change({ pattern: '' });
  });
}

function start() {
  byId('pattern').value = state.pattern;
  showOptions(state);
  showKeypadState(state.pattern);
  byId('pattern').addEventListener('input', (event) => change({ pattern: event.target.value }));
  bindKeypad({ key, undo, clear });
  bindClearDialog();
  bindOptions(change);
  bindTabs();
  bindForecast();
  bindReport(() => client.reportText());
  byId('candidates-more').addEventListener('click', () => client.more(asked.request, shownCandidates()));
  // A link opened while the page is already open.
  addEventListener('hashchange', () => {
    const linked = stateFromHash(location.hash);
    if (linked && hashFromState(linked) !== hashFromState(state)) {
      change(linked);
      showOptions(state);
    }
  });
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('sw.js').catch(() => {
      // Without it the page still works; it only needs the network to load.
    });
  }
}

start();
