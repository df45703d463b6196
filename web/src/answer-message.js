// The core's answer to a question as the page lays it out, however it came:
// worked out on the page's thread, by the worker, or written into the page
// by the build for a first visit (the empty record with no option, the same
// for every first visit, so that its count shows before the module has
// even arrived).

// Candidates sent at a time: a screenful or two; the rest on request.
export const kListedAtOnce = 10;

// The parts of a ready answer (core: a core that has just answered it):
// the record as the core read it, the battles of its slips and, unless
// glance only, the first candidates and the table.
export function readyMessage(core, answer, { glanceOnly = false } = {}) {
  return {
    answer,
    diagnostic: null,
    slots: core.recordSlots(),
    partStarts: core.partStarts(),
    slipBattles: Array.from(core.slipBattles()),
    listed: glanceOnly ? null : core.candidates(0, kListedAtOnce),
    tally: glanceOnly ? null : core.tally(),
  };
}

// A ready answer as the build writes it into index.html: JSON, its typed
// arrays as plain ones, with "<" and "&" escaped so that the page's HTML
// parser reads all of it as text.
export function writeFirstAnswer(message) {
  const { tally } = message;
  const plain = {
    ...message,
    slots: Array.from(message.slots),
    partStarts: Array.from(message.partStarts),
    tally: { ...tally, normal: Array.from(tally.normal), fixed: Array.from(tally.fixed) },
  };
  return JSON.stringify(plain).replaceAll('<', '\\u003c').replaceAll('&', '\\u0026');
}

// The written answer as the page lays it out (seq 0: asked by no one);
// null when there is none, or none that reads.
export function readFirstAnswer(text) {
  try {
    const message = JSON.parse(text);
    const { tally } = message;
    return {
      ...message,
      type: 'answer',
      seq: 0,
      slots: Int32Array.from(message.slots),
      partStarts: Int32Array.from(message.partStarts),
      tally: { ...tally, normal: Int32Array.from(tally.normal), fixed: Int32Array.from(tally.fixed) },
    };
  } catch {
    return null;
  }
}
