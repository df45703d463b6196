// The page: the record and the options make a question for the core on
// every change; its answers fill the views as they come.

import { CoreClient } from './client.js';
import { AnalysisStatus } from './core.js';
import { byId } from './dom.js';
import { bindKeypad, showKeypadState } from './keypad.js';
import { commandLine, programRequest } from './query.js';
import { addFormation, closeGroup, lastBattle, openGroup, withoutLastBattle } from './record.js';
import { emptyState, hashFromState, loadStoredState, stateFromHash, storeState } from './state.js';
import { bindTabs } from './tabs.js';
import { keepUpToDate } from './update.js';
import { clearProblem, showCount, showEcho, showInvalid, showNoCandidate, showPosition } from './view-answer.js';
import { clearCandidates, receivedCandidates, showCandidates } from './view-candidates.js';
import { bindForecast, clearForecast, forecastShown, showForecast } from './view-forecast.js';
import { bindOptions, setOptionLimits, showEffectiveOptions, showOptions } from './view-options.js';
import { bindReport, reportPending, showReport } from './view-report.js';

// A reload takes up this tab's own record (the address may be a tap
// behind, see save()); a link or a new visit takes the address, or else
// what this browser kept last.
const reloaded = performance.getEntriesByType('navigation')[0]?.type === 'reload';
let state =
  (reloaded ? loadStoredState(sessionStorage) : null) ??
  stateFromHash(location.hash) ??
  loadStoredState(localStorage) ??
  emptyState();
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
  answer({ analysis, slots, diagnostic, listed, tally, countWithoutLast }) {
    asked.analysis = analysis;
    showEcho(slots);
    showEffectiveOptions(asked.state, analysis.options);
    clearProblem();
    if (analysis.status === AnalysisStatus.invalid) {
      showCount(null);
      showPosition(null);
      clearCandidates();
      clearForecast();
      showInvalid(diagnostic, analysis.errorIndex);
    } else if (analysis.status !== AnalysisStatus.ready) {
      this.failure({ message: 'メモリが足りません' });
    } else {
      showCount(analysis.candidateCount);
      showPosition(analysis.candidateCount === 1 ? listed[0] : null);
      if (analysis.candidateCount === 0) {
        showNoCandidate(analysis.slotCount, lastBattle(asked.state.pattern), countWithoutLast, undo);
      }
      showCandidates(listed, { total: analysis.candidateCount, limit: analysis.options.listLimit });
      showForecast(tally, analysis.candidateCount);
    }
    markAnswered();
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

// Which question the views now answer (the report may still be on its
// way): for scripts that drive the page and time it.
function markAnswered() {
  document.documentElement.dataset.answered = String(asked.seq);
  addressSoon(0);
}

// Every change is stored at once, for this tab and for the browser. The
// address follows right after the answer is drawn: rewriting it costs the
// page's thread several milliseconds, which a tap should not wait for.
let addressTimer = 0;

function updateAddress() {
  clearTimeout(addressTimer);
  addressTimer = 0;
  const hash = hashFromState(state);
  if (location.hash !== hash) {
    history.replaceState(null, '', hash);
  }
}

function addressSoon(delay) {
  if (addressTimer || location.hash !== hashFromState(state)) {
    clearTimeout(addressTimer);
    addressTimer = setTimeout(updateAddress, delay);
  }
}

function save() {
  storeState(localStorage, state);
  storeState(sessionStorage, state);
  // Should no answer come, the address follows all the same.
  addressSoon(500);
}

function ask() {
  const request = programRequest(state);
  const shorter = withoutLastBattle(state.pattern);
  const withoutLast = shorter === state.pattern ? null : programRequest({ ...state, pattern: shorter });
  reportPending();
  asked = { state, request, analysis: null, seq: client.ask(request, withoutLast) };
}

function change(patch) {
  state = { ...state, ...patch };
  const field = byId('pattern');
  if (field.value !== state.pattern) {
    field.value = state.pattern;
  }
  showKeypadState(state.pattern);
  // Asked first: the core works on it while this thread saves.
  ask();
  save();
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
  bindTabs((panel) => panel === 'view-forecast' && forecastShown());
  bindForecast();
  bindReport(() => client.reportText());
  byId('candidates-more').addEventListener('click', () => client.more(asked.request, receivedCandidates()));
  // A link opened while the page is already open.
  addEventListener('hashchange', () => {
    const linked = stateFromHash(location.hash);
    if (linked && hashFromState(linked) !== hashFromState(state)) {
      change(linked);
      showOptions(state);
    }
  });
  keepUpToDate();
}

start();
