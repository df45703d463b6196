// The run on screen and its place among the recent runs (runs.js): written
// there after each answer, in a quiet moment (a tap never waits for it),
// and at once before the page is hidden or the run gives way to another.

import { whenIdle } from './idle.js';
import { keepRun, loadRuns } from './runs.js';

export class RunKeeper {
  #storage;
  #refused;
  #kept;
  #pending = null; // { state, count } not yet written
  #cancel = () => {};

  // storage: the device's, or null where it keeps nothing; refused(): the
  // browser would not keep the run; kept(): it did.
  constructor(storage, id, refused, kept) {
    this.#storage = storage;
    this.id = id;
    this.#refused = refused;
    this.#kept = kept;
    const flush = () => this.flush();
    addEventListener('pagehide', flush);
    document.addEventListener('visibilitychange', () => document.visibilityState === 'hidden' && flush());
  }

  get canKeep() {
    return this.#storage !== null;
  }

  // The kept runs, this one as it now stands among them.
  runs() {
    this.flush();
    return loadRuns(this.#storage);
  }

  // The record as answered, with its count (null when the core gave none).
  answered(state, count) {
    this.#pending = { state, count };
    this.#cancel();
    this.#cancel = whenIdle(() => this.flush(), { timeout: 1000 });
  }

  // Writes what waits; false when the browser refused it.
  flush() {
    this.#cancel();
    const pending = this.#pending;
    this.#pending = null;
    return pending ? this.keep(pending.state, pending.count) : true;
  }

  // Keeps the run as it stands now (an empty record leaves the list).
  keep(state, count, id = this.id, at = Date.now()) {
    if (!this.#storage) {
      return false;
    }
    const kept = keepRun(this.#storage, { id, state, count }, at);
    (kept ? this.#kept : this.#refused)();
    return kept;
  }

  // Before another run takes the screen: this one written as it stands now.
  // False when the browser refused it (nothing to keep is no refusal).
  leave(state, count) {
    this.#pending = { state, count };
    return this.flush() || state.pattern === '';
  }
}
