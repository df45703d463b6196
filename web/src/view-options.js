// Options m, b and a, with the program's ranges and defaults (from the
// core). A value the program would not take is kept as typed, and the note
// says what the program makes of it, as the core's answer tells: each
// option's value and how it came about.

import { byId, setHidden, setText } from './dom.js';
import { words } from './words.js';

const fields = {
  listLimit: { input: 'opt-m', note: 'opt-m-note', option: '-m' },
  forecastBattles: { input: 'opt-b', note: 'opt-b-note', option: '-b' },
  pairMinimum: { input: 'opt-a', note: 'opt-a-note', option: '-a' },
};

// limits: the core's (listLimitMax, listLimitDefault and so on).
export function setOptionLimits(limits) {
  for (const [name, { input }] of Object.entries(fields)) {
    byId(input).max = String(limits[`${name}Max`]);
    byId(input).placeholder = String(limits[`${name}Default`]);
  }
}

// What the note says of an option, by how the core says its value came
// about: not a whole number, out of range, or nothing to say.
const kProblems = { notANumber: 'whole', outOfRange: 'range' };

export function showOptions(state) {
  byId('opt-m').value = state.listLimit;
  byId('opt-b').value = state.forecastBattles;
  byId('opt-a-on').checked = state.pairMinimum !== null;
  byId('opt-a').value = state.pairMinimum ?? '';
  byId('opt-a').disabled = state.pairMinimum === null;
}

// effective: the options as the core's answer has them, each with its
// value and origin.
export function showEffectiveOptions(effective) {
  for (const [name, { input, note, option }] of Object.entries(fields)) {
    const { value, origin } = effective[name];
    // A text the number field cannot read ("-", "1e") reaches the page as
    // nothing at all; the field still shows it.
    const problem = byId(input).validity.badInput ? 'whole' : (kProblems[origin] ?? null);
    const element = byId(note);
    setHidden(element, problem === null);
    // Written only when shown: every answer comes here, every tap's too.
    if (problem !== null) {
      const w = words();
      const fallback = w.fallback(option, value);
      setText(element, problem === 'whole' ? w.notWhole(fallback) : w.outOfRange(fallback));
    }
  }
}

// onChange(patch) with the changed fields of the state.
export function bindOptions(onChange) {
  byId('opt-m').addEventListener('input', (event) => onChange({ listLimit: event.target.value }));
  byId('opt-b').addEventListener('input', (event) => onChange({ forecastBattles: event.target.value }));
  byId('opt-a').addEventListener('input', (event) => onChange({ pairMinimum: event.target.value }));
  byId('opt-a-on').addEventListener('change', (event) => {
    byId('opt-a').disabled = !event.target.checked;
    onChange({ pairMinimum: event.target.checked ? byId('opt-a').value : null });
  });
}
