// The page: the record and the options make a question for the core on
// every change; its answers fill the views as they come.

import { CoreClient } from './client.js';
import { AnalysisStatus } from './core.js';
import { byId } from './dom.js';
import { bindKeypad, showKeypadState } from './keypad.js';
import { commandLine, programRequest } from './query.js';
import { formationLetter } from './glance-text.js';
import {
  addFormation,
  closeGroup,
  openGroup,
  throughBattle,
  withBattle,
  withoutLastBattle,
  withoutOpenGroup,
} from './record.js';
import { emptyState, hashFromState, loadStoredState, stateFromHash, storeState } from './state.js';
import { bindTabs } from './tabs.js';
import { clearProblem, showEcho, showInvalid } from './view-answer.js';
import { clearCandidates, receivedCandidates, showCandidates } from './view-candidates.js';
import { bindGlance, showGlance } from './view-glance.js';
import { clearSlip, showSlip } from './view-slip.js';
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
  answer({ analysis, slots, diagnostic, listed, tally, glance, slip }) {
    asked.analysis = analysis;
    const pattern = asked.state.pattern;
    showEcho(slots, pattern.slice(asked.answered.length));
    showEffectiveOptions(asked.state, analysis.options);
    clearProblem();
    clearSlip();
    if (analysis.status === AnalysisStatus.invalid) {
      showGlance(null, 0);
      clearCandidates();
      clearForecast();
      showInvalid(diagnostic, analysis.errorIndex);
    } else if (analysis.status !== AnalysisStatus.ready) {
      this.failure({ message: 'メモリが足りません' });
    } else {
      showGlance(glance ?? glanceFromListing(analysis, listed), analysis.slotCount);
      if (analysis.candidateCount === 0) {
        showSlip(slip, slots, (group) => fixSlip(pattern, group));
      }
      showCandidates(listed, { total: analysis.candidateCount, limit: analysis.options.listLimit, battles: analysis.slotCount });
      showForecast(tally, analysis.candidateCount);
    }
    markAnswered();
  },
  more({ listed }) {
    const { analysis } = asked;
    showCandidates(listed, { total: analysis.candidateCount, limit: analysis.options.listLimit, battles: analysis.slotCount }, true);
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

// Until the core gives its glance: the count, and the position of a sole
// candidate when it is listed. (Nothing of the sequence is worked out here.)
function glanceFromListing(analysis, listed) {
  const count = analysis.candidateCount;
  const sole = count === 1 && listed[0] ? { initial: listed[0].initial, current: listed[0].current } : null;
  return { count, sole, agree: false, next: [], pairFrom: 3, stretches: [] };
}

// A slip box's fix writes the sequence's formations into the battles it
// names, in the record it was drawn for. Should the record have changed at
// or before those battles since (an undo, an edit), the fix no longer
// means what it says, and the next answer brings a box of its own.
function fixSlip(answered, group) {
  const last = Math.max(...group.battles);
  if (throughBattle(state.pattern, last) !== throughBattle(answered, last)) {
    return;
  }
  const pattern = group.battles.reduce(
    (text, battle, i) => withBattle(text, battle, formationLetter(group.brought[i])),
    state.pattern,
  );
  change({ pattern });
}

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

// A group being entered is no battle yet: the core answers the record
// before it, so that the last answer stays on screen until "]".
function ask() {
  const answered = withoutOpenGroup(state.pattern);
  const request = programRequest({ ...state, pattern: answered });
  reportPending();
  asked = { state, answered, request, analysis: null, seq: client.ask(request, null) };
}

// The field shows the latest battles when the record is longer than it;
// one that is being typed in keeps its caret where it is.
function showRecordEnd() {
  const field = byId('pattern');
  if (document.activeElement !== field) {
    requestAnimationFrame(() => {
      field.scrollLeft = field.scrollWidth;
    });
  }
}

function change(patch) {
  state = { ...state, ...patch };
  const field = byId('pattern');
  if (field.value !== state.pattern) {
    field.value = state.pattern;
    showRecordEnd();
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
  showRecordEnd();
  showOptions(state);
  showKeypadState(state.pattern);
  byId('pattern').addEventListener('input', (event) => change({ pattern: event.target.value }));
  bindKeypad({ key, undo, clear });
  bindClearDialog();
  bindOptions(change);
  bindGlance();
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
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('sw.js').catch(() => {
      // Without it the page still works; it only needs the network to load.
    });
  }
}

start();
