// The page: the record and the options make a question for the core on
// every change; its answers fill the views as they come.

import { readFirstAnswer } from './answer-message.js';
import { CoreClient } from './client.js';
import { byId } from './dom.js';
import { bindKeypad, showKeypadState } from './keypad.js';
import { commandLine, optionArgs } from './query.js';
import { formationLetter } from './glance-text.js';
import { whenIdle } from './idle.js';
import { keyEdit, throughBattle, withBattle, withoutLastBattle } from './record.js';
import { RunKeeper } from './run-keeper.js';
import { loadRuns, newRunId, runOf } from './runs.js';
import {
  cleanPattern,
  hashFromState,
  initialRun,
  normalHash,
  stateFromHash,
  storeState,
} from './state.js';
import { asksFirstAnswer, startingPoint } from './start.js';
import { bindTabs } from './tabs.js';
import { keepUpToDate } from './update.js';
import { clearProblem, showEcho, showHelpAsked, showInvalid } from './view-answer.js';
import { appendCandidates, askMoreCandidates, clearCandidates, showCandidates } from './view-candidates.js';
import { bindClear, withdrawRestore } from './view-clear.js';
import { bindGlance, showGlance } from './view-glance.js';
import { bindSlip, clearSlip, showSlip } from './view-slip.js';
import { bindForecast, clearForecast, forecastShown, nameFormations, showForecast } from './view-forecast.js';
import { bindOptions, setOptionLimits, showEffectiveOptions, showOptions } from './view-options.js';
import { bindReport, reportPending, showReport } from './view-report.js';
import { bindRuns, runsShown, showRunProblem, showRuns } from './view-runs.js';
import { bindShare, forgetLink } from './view-share.js';
import { bindLanguage, showWords } from './view-words.js';
import { keepLanguage, setLanguage, words } from './words.js';

const starting = startingPoint();
const { tabStorage, deviceStorage, stored } = starting;
setLanguage(starting.language);
let state = starting.state;
let asked = null; // the question the views are answering: { state, question, answer, seq }
let recordLimit = Infinity; // the longest record the core reads, once it has said
let keeping = true; // whether the browser kept the last change
const runs = new RunKeeper(
  deviceStorage,
  initialRun(state, [stored.tab, stored.device], (s) => runOf(loadRuns(deviceStorage), s), newRunId),
  () => cannotKeep(),
  () => runsShown() && drawRuns(),
);

// The core's latest messages, drawn again when the language changes.
const latest = { answer: null, report: null, failure: null };

const handlers = {
  hello({ version, limits }) {
    byId('version').textContent = `skirmcast ${version}`;
    setOptionLimits(limits);
    // A record longer than the core reads would show battles it never saw.
    recordLimit = limits.maxRecordLength;
    const pattern = cleanPattern(state.pattern, recordLimit);
    if (pattern !== state.pattern) {
      change({ pattern });
    } else {
      ask();
    }
  },
  // The core's answer laid out: it decides everything about the record,
  // the sequence and the options; the views only say it. An answer the
  // page worked out itself has no list nor table yet: "list" brings them.
  answer({ answer, diagnostic, slots, partStarts, listed, tally, slipBattles }) {
    asked.answer = answer;
    const record = asked.state.pattern;
    const opened = answer.record.groupOpen ? record.slice(answer.record.answeredBytes) : '';
    // The likeliest slip's battles are marked in the record as understood.
    const slipped = answer.showSlips ? (answer.slip.groups[0]?.battles ?? []).map(({ battle }) => battle) : [];
    showEcho(slots, partStarts, opened, slipped);
    showEffectiveOptions(answer.options);
    clearProblem();
    if (answer.status === 'ready') {
      showGlance(answer, slots);
      if (answer.showSlips) {
        showSlip(answer.slip, slipBattles, (group) => fixSlip(record, group));
      } else {
        clearSlip();
      }
      if (listed) {
        this.list({ listed, tally });
      }
    } else {
      clearAnswer();
      if (answer.status === 'invalid') {
        showInvalid(diagnostic, record, answer.errorIndex);
      } else if (answer.status === 'help') {
        showHelpAsked();
      } else {
        this.failure({ message: answer.status === 'outOfMemory' ? words().outOfMemory : words().status(answer.status) });
      }
    }
    markAnswered();
  },
  // The candidates and the table for the answer on screen.
  list({ listed, tally }) {
    const { answer } = asked;
    showCandidates(listed, listing(answer));
    showForecast(tally, answer.count, answer.statistics.table);
  },
  more({ seq, first, listed }) {
    // Only the page it asked for, of the list on screen.
    if (seq === asked.seq && asked.answer) {
      appendCandidates(listed, first, listing(asked.answer));
    }
  },
  report(report) {
    showReport(report, report.request ? commandLine(report.request) : '');
  },
  failure({ message }) {
    clearAnswer();
    const box = byId('problem');
    box.className = 'problem invalid';
    box.textContent = words().failed(message);
    box.hidden = false;
  },
};

// An answer to the question on screen, from the worker or worked out here.
function answered(message) {
  latest.answer = message;
  latest.failure = null;
  handlers.answer(message);
  // The run as answered takes its place among the recent ones; an
  // answer to a record since changed waits for its own.
  if (asked.state === state) {
    const { answer } = message;
    runs.answered(state, answer.status === 'ready' ? answer.count : null);
  }
}

const client = new CoreClient({
  ...handlers,
  answer: answered,
  list(message) {
    if (latest.answer?.seq === message.seq && asked.answer) {
      latest.answer = { ...latest.answer, ...message, type: 'answer' };
      handlers.list(message);
    }
  },
  report(report) {
    latest.report = report;
    handlers.report(report);
  },
  failure(message) {
    latest.failure = message;
    handlers.failure(message);
  },
});

// No count, list nor table stays on screen from an earlier answer.
function clearAnswer() {
  showGlance(null);
  clearSlip();
  clearCandidates();
  clearForecast();
}

// What the list shows, as the core decided it for the report.
function listing(answer) {
  return {
    total: answer.count,
    limit: answer.options.listLimit.value,
    listedCount: answer.listedCount,
    cutShort: answer.cutShort,
    battles: answer.record.battles,
  };
}

// A slip box's fix writes the sequence's formations into the battles it
// names, in the record it was drawn for. Should the record have changed at
// or before those battles since (an undo, an edit), the fix no longer
// means what it says, and the next answer brings a box of its own.
function fixSlip(answered, group) {
  const last = Math.max(...group.battles.map(({ battle }) => battle));
  if (throughBattle(state.pattern, last) !== throughBattle(answered, last)) {
    return;
  }
  const pattern = group.battles.reduce((text, { battle, brought }) => withBattle(text, battle, formationLetter(brought)), state.pattern);
  change({ pattern });
}

// Which question the views now answer (the list, the table and the report
// may still be on their way): for scripts that drive the page and time it.
function markAnswered() {
  // The answer written into the page (seq 0) is not the module's: what
  // waits for the module (the service worker) waits on.
  if (asked.seq > 0) {
    document.documentElement.dataset.answered = String(asked.seq);
    keepSoon(false);
  }
}

// Every change is kept for this tab and for the browser, and written into
// the address, at a quiet moment after its answer is drawn: the storage
// writes and above all the address's rewrite cost a phone's thread several
// milliseconds, which a tap should not wait for. A change not yet kept is
// kept at once before the page is hidden or left (a reload included).
let cancelKeeping = null;
let changeToKeep = false;
let addressTimer = 0;

// store: whether the record changed (else only the address may lag).
function keepSoon(store) {
  changeToKeep ||= store;
  // One quiet moment keeps all that changed before it: asked for anew on
  // every tap, it took each tap a few tenths of a millisecond at 4x.
  cancelKeeping ??= whenIdle(() => keepNow(), { timeout: 500 });
}

// leaving: the page is being hidden or left (see updateAddress).
function keepNow({ leaving = false } = {}) {
  cancelKeeping?.();
  cancelKeeping = null;
  if (changeToKeep) {
    changeToKeep = false;
    save();
  }
  updateAddress({ leaving });
}

// Addresses the page went to itself, until their hashchange comes.
const ownHashChanges = new Set();

function replaceFragment(hash) {
  try {
    ownHashChanges.add(hash);
    location.replace(hash);
    return true;
  } catch {
    ownHashChanges.delete(hash);
    return false;
  }
}

function updateAddress({ leaving = false } = {}) {
  clearTimeout(addressTimer);
  addressTimer = 0;
  const hash = hashFromState(state);
  if (location.hash !== hash) {
    try {
      history.replaceState(null, '', hash);
    } catch {
      // WebKit refuses more than 100 rewrites in 10 seconds, counted over
      // the tab's loads (fast typing, scripts). A fragment navigation that
      // replaces the entry is not counted, and its hashchange is the page's
      // own (a tap may come before it). Where site data is blocked the
      // address is all that keeps the record, so it must not wait. Only
      // there, and never while the page is being left: that navigation
      // cancels one under way (a reload asked for in the task of a tap,
      // which the rewrite at a quiet moment follows), and where the browser
      // keeps the record the reload finds it there. Elsewhere the address
      // waits a moment.
      if (keeping || leaving || !replaceFragment(hash)) {
        addressTimer = setTimeout(updateAddress, 1000);
      }
    }
  }
}

// Said once, and left on screen: every later write would fail the same way.
function cannotKeep() {
  keeping = false;
  const note = byId('storage-note');
  if (note.hidden) {
    note.textContent = words().cannotKeep;
    note.hidden = false;
  }
}

function save() {
  const over = normalHash(location.hash);
  const kept = [tabStorage, deviceStorage].map((storage) => storeState(storage, state, over, runs.id));
  keeping = !kept.includes(false);
  if (!keeping) {
    cannotKeep();
  }
}

// The record as it stands and the options: the core answers the record
// before a group being entered, so that the last answer stays on screen
// until "]".
function ask() {
  const question = { options: optionArgs(state), record: state.pattern };
  reportPending();
  const { seq, glance } = client.ask(question);
  asked = { state, question, answer: null, seq };
  if (glance) {
    answered(glance);
  }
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
  if ('pattern' in patch) {
    state.pattern = cleanPattern(state.pattern, recordLimit);
    withdrawRestore();
    forgetLink();
  }
  const field = byId('pattern');
  if (field.value !== state.pattern) {
    field.value = state.pattern;
    showRecordEnd();
  }
  showKeypadState(state.pattern);
  ask();
  // Should no answer come, the record is kept all the same. Where the
  // browser keeps nothing, the address is all that keeps the record: it
  // cannot wait (a reload takes the address as it stands).
  keepSoon(true);
  if (!keeping) {
    updateAddress();
  }
}

function undo() {
  change({ pattern: withoutLastBattle(state.pattern) });
}

// A key that cannot act on the record as it stands ("]" with no letter in
// the group, "." or a wipe-out inside one, anything past the longest
// record) changes nothing at all.
function key(k) {
  const pattern = keyEdit(k)(state.pattern);
  if (pattern !== state.pattern && pattern.length <= recordLimit) {
    change({ pattern });
  }
}

// The count the core gave for the record on screen, if it has answered it.
function countNow() {
  const answer = asked?.state === state ? asked.answer : null;
  return answer?.status === 'ready' ? answer.count : null;
}

// Another run takes the screen: the one on screen is kept among the recent
// runs first. Where it cannot be, a clear still goes ahead (the player said
// so, and can undo it), a link opened still opens (the address has left
// the record already), but another kept run is not opened.
function switchRun(id, patch, { mustKeep = false } = {}) {
  if (!runs.leave(state, countNow()) && mustKeep) {
    return false;
  }
  runs.id = id;
  change(patch);
  showOptions(state);
  return true;
}

let cleared = null; // the run a clear put aside, until the record changes again

function clearRecord() {
  const before = { id: runs.id, pattern: state.pattern };
  switchRun(newRunId(), { pattern: '' });
  cleared = before;
}

function restoreRecord() {
  if (cleared) {
    const { id, pattern } = cleared;
    cleared = null;
    runs.id = id;
    change({ pattern });
  }
}

function reopen(run) {
  const opened = stateFromHash(run.hash);
  if (opened && run.id !== runs.id) {
    if (switchRun(run.id, opened, { mustKeep: true })) {
      drawRuns();
      // Its button is gone with the redrawn list; the focus stays at the list.
      byId('runs').querySelector('summary').focus();
    } else {
      showRunProblem(words().runKeepFailed);
    }
  }
}

function drawRuns() {
  showRuns({ runs: runs.runs(), current: runs.id, canKeep: runs.canKeep, open: reopen });
}

// The link to the record on screen, as the address will hold it.
function link() {
  return `${location.origin}${location.pathname}${hashFromState(state)}`;
}

// Every text again in the language chosen, the core's answers included.
function chooseLanguageNow(code) {
  setLanguage(code);
  keepLanguage(deviceStorage, code);
  showWords();
  nameFormations();
  showKeypadState(state.pattern);
  if (!byId('storage-note').hidden) {
    byId('storage-note').textContent = words().cannotKeep;
  }
  forgetLink();
  const seq = asked?.seq;
  if (latest.failure) {
    handlers.failure(latest.failure);
  } else if (latest.answer?.seq === seq) {
    handlers.answer(latest.answer);
  }
  if (latest.report?.seq === seq) {
    handlers.report(latest.report);
  }
  if (runsShown()) {
    drawRuns();
  }
}

// Records a link or another tab put aside: each kept among the recent
// runs, since the record on screen is another.
function keepDisplaced() {
  const shown = hashFromState(state);
  const kept = loadRuns(deviceStorage);
  const done = new Set();
  // The device's first: of one run, it holds the latest record.
  for (const place of [stored.device, stored.tab]) {
    if (place && place.state.pattern !== '' && hashFromState(place.state) !== shown) {
      let id = place.run ?? runOf(kept, place.state) ?? newRunId();
      if (id === runs.id) {
        // The run on screen went back to an earlier record of its own (an
        // older link to it): the later record is kept as a run apart.
        id = newRunId();
      }
      if (!done.has(id)) {
        done.add(id);
        const before = kept.find((run) => run.id === id && run.hash === hashFromState(place.state));
        runs.keep(place.state, null, id, before?.at ?? Date.now());
      }
    }
  }
}

// A first visit's answer, written into the page by the build (the empty
// record with no option): drawn at once, before the module has arrived.
// The module's own answer to the same question follows and replaces it.
function showFirstAnswer() {
  const written = byId('first-answer');
  const question = { options: optionArgs(state), record: state.pattern };
  const message = written && asksFirstAnswer(state) ? readFirstAnswer(written.content.textContent) : null;
  if (message) {
    asked = { state, question, answer: null, seq: 0 };
    latest.answer = message;
    handlers.answer(message);
  }
}

function start() {
  showWords();
  showFirstAnswer();
  nameFormations();
  byId('pattern').value = state.pattern;
  showRecordEnd();
  showOptions(state);
  showKeypadState(state.pattern);
  byId('pattern').addEventListener('input', (event) => change({ pattern: event.target.value }));
  bindKeypad({ key, undo });
  bindClear({ clear: clearRecord, restore: restoreRecord, kept: () => keeping && runs.canKeep });
  bindOptions(change);
  bindLanguage(chooseLanguageNow);
  bindShare(link);
  bindRuns(drawRuns);
  bindSlip();
  bindGlance();
  bindTabs((panel) => panel === 'view-forecast' && forecastShown());
  bindForecast();
  bindReport(() => client.reportText());
  // The record as the page starts from it, kept for the next reload, and
  // a change not yet kept, before the page goes.
  save();
  addEventListener('pagehide', () => keepNow({ leaving: true }));
  document.addEventListener('visibilitychange', () => document.visibilityState === 'hidden' && keepNow({ leaving: true }));
  if (runs.canKeep) {
    keepDisplaced();
  }
  // The list on screen is extended only while it answers the newest
  // question; a new answer redraws it from the start.
  byId('candidates-more').addEventListener('click', () => {
    if (asked.answer) {
      askMoreCandidates((first) => client.more(asked.seq, asked.question, first));
    }
  });
  // A link opened while the page is already open.
  addEventListener('hashchange', (event) => {
    if (ownHashChanges.delete(new URL(event.newURL).hash)) {
      return;
    }
    const linked = stateFromHash(location.hash);
    if (linked && hashFromState(linked) !== hashFromState(state)) {
      switchRun(runOf(runs.runs(), linked) ?? newRunId(), linked);
    }
  });
  // Where site data is blocked, no service worker can be kept either, and
  // asking for one only fills the console with the browser's refusals.
  if (deviceStorage) {
    keepUpToDate();
  }
}

start();
