// The recent runs kept in the browser: each record the player has worked
// on here, with when it last changed, its battles and its count, so that a
// new run (a clear, a link, another run reopened) never puts an earlier one
// out of reach. Kept as the address writes a record (plain text), so that
// whatever the record's language comes to hold, it is kept unchanged.
//
// Every tab reads the list afresh before it writes its own run into it:
// two tabs never undo each other's runs.

import { battleSpans } from './record.js';
import { hashFromState, stateFromHash } from './state.js';

const kRunsKey = 'skirmcast.runs';

// A short list: the newest runs, the oldest going first. A record is at
// most 64 KiB, so the list stays well inside a browser's storage.
export const kRunsKept = 10;

const kRunId = /^[0-9a-z]{1,32}$/;

// A name for a new run, unlikely to meet another tab's.
export function newRunId(now = Date.now(), random = Math.random) {
  return `${now.toString(36)}${Math.floor(random() * 36 ** 6).toString(36).padStart(6, '0')}`;
}

// One stored entry as the page can use it, or null: the record read back
// the way a link is read, the battles counted from it rather than taken
// on trust.
function usableRun(entry) {
  if (!entry || typeof entry !== 'object' || typeof entry.id !== 'string' || !kRunId.test(entry.id)) {
    return null;
  }
  const state = typeof entry.hash === 'string' ? stateFromHash(entry.hash) : null;
  // A time a date can show: 0 to the last day a Date holds.
  if (!state || !Number.isFinite(entry.at) || entry.at < 0 || entry.at > 8.64e15) {
    return null;
  }
  const battles = battleSpans(state.pattern).length;
  if (battles === 0) {
    return null;
  }
  const count = Number.isSafeInteger(entry.count) && entry.count >= 0 && entry.count <= 65536 ? entry.count : null;
  return { id: entry.id, hash: hashFromState(state), battles, count, at: entry.at };
}

// Newest first, one entry a run, at most kRunsKept.
function tidy(entries) {
  const seen = new Set();
  return entries
    .filter((entry) => entry && !seen.has(entry.id) && seen.add(entry.id))
    .sort((a, b) => b.at - a.at)
    .slice(0, kRunsKept);
}

// The runs the storage holds, whatever it holds: [] when it holds nothing
// usable or cannot be read.
export function loadRuns(storage) {
  let stored;
  try {
    stored = JSON.parse(storage?.getItem(kRunsKey) ?? '[]');
  } catch {
    return [];
  }
  return Array.isArray(stored) ? tidy(stored.map(usableRun)) : [];
}

function writeRuns(storage, runs) {
  try {
    storage.setItem(kRunsKey, JSON.stringify(runs));
    return true;
  } catch {
    return false;
  }
}

// Keeps a run as it stands now: { id, state, count } (count null when it is
// not known). A run without a battle holds nothing worth reopening, so it
// leaves the list. Returns false when the browser would not keep it.
export function keepRun(storage, { id, state, count }, now = Date.now()) {
  const hash = hashFromState(state);
  const stored = loadRuns(storage);
  // A count not known now is still the one kept for the same record.
  const known = count ?? stored.find((run) => run.id === id && run.hash === hash)?.count ?? null;
  const entry = usableRun({ id, hash, count: known, at: now });
  const others = stored.filter((run) => run.id !== id);
  // This run first, whatever times the others claim.
  let kept = entry ? [entry, ...others.slice(0, kRunsKept - 1)] : others;
  for (;;) {
    if (writeRuns(storage, kept)) {
      return true;
    }
    // Full: the oldest runs make room for this one, never the other way.
    if (kept.length <= (entry ? 1 : 0)) {
      return false;
    }
    kept = kept.slice(0, -1);
  }
}

// The run a record belongs to, found by the record itself (options
// included): a link to a run already kept opens that run.
export function runOf(runs, state) {
  const hash = hashFromState(state);
  return runs.find((run) => run.hash === hash)?.id ?? null;
}
