// Runs the core away from the page's thread, so that no run, however large,
// holds up a tap. Only the newest question is answered: one that a newer
// question overtakes while it waits is dropped.
//
// A question is a run's record and the options as command-line arguments;
// its answer is the core's structured answer with the first candidates,
// the statistics and the record as the core read it (or, when the page has
// answered the glance itself, the candidates and the statistics alone), and
// then the program's report on the part of the record the answer names.

import { kListedAtOnce, readyMessage } from './answer-message.js';
import { loadCore } from './core.js';
import { requestFor } from './query.js';
import { cutReport, joinBytes } from './report-text.js';
import { decodeShiftJis } from './sjis.js';

// The module's bytes come from the page (see client.js).
let receiveModule;
const core = new Promise((resolve) => {
  receiveModule = resolve;
}).then(loadCore);

// The newest question and the newest request for more candidates; the
// core keeps one answer at a time, so they take turns.
const jobs = { question: null, more: null };
let working = false;
let newest = 0; // the seq of the newest question
let report = { seq: 0, bytes: new Uint8Array(0) };

// Lets messages that arrived meanwhile in, between the steps of an answer.
function yieldToMessages() {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = resolve;
    channel.port2.postMessage(null);
  });
}

// The program's command line for the part of the record the answer says
// its report can be run on; the whole question when the options ask for
// the usage (the report then is the usage); null when there is none to run
// (a record too long for it, or no battle since the last wipe-out).
function reportRequest(options, record, answer) {
  if (answer.status === 'help') {
    return requestFor(options, record);
  }
  const { begin, end, sinceWipe } = answer.record.report;
  if ((answer.status !== 'ready' && answer.status !== 'invalid') || (answer.status === 'ready' && sinceWipe && begin === end)) {
    return null;
  }
  // Every byte before the range's end is ASCII when the record was read,
  // and before its beginning when it was not: bytes and characters agree.
  const part = answer.status === 'ready' ? record.slice(begin, end) : record.slice(begin);
  return requestFor(options, part);
}

async function answer({ seq, options, record, glanced }) {
  const c = await core;
  const answered = c.answer(options, record);
  const ready = answered.status === 'ready';
  // A malformed record is shown with the program's own diagnostic: its run
  // is quick and is the report as well.
  const request = reportRequest(options, record, answered);
  const diagnosed = answered.status === 'invalid' ? c.run(request.args, request.input) : null;
  const parts = ready
    ? readyMessage(c, answered)
    : {
        answer: answered,
        diagnostic: diagnosed ? decodeShiftJis(diagnosed.error) : null,
        slots: new Int32Array(0),
        partStarts: new Int32Array(0),
        slipBattles: [],
        listed: [],
        tally: null,
      };
  const { listed, tally } = parts;
  // The page answered the glance itself (the same module, the same
  // question): only the list and the table are left to send.
  const message = glanced && ready ? { type: 'list', seq, listed, tally } : { type: 'answer', seq, ...parts };
  const transfer = message.slots ? [message.slots.buffer, message.partStarts.buffer] : [];
  if (tally) {
    transfer.push(tally.normal.buffer, tally.fixed.buffer);
  }
  postMessage(message, transfer);
  await yieldToMessages();
  if (jobs.question) {
    return;
  }
  const none = { output: new Uint8Array(0), error: new Uint8Array(0) };
  const run = diagnosed ?? (request ? c.run(request.args, request.input) : none);
  report = { seq, bytes: joinBytes(run.output, run.error) };
  const { shown, lineCount, truncated } = cutReport(report.bytes);
  postMessage({
    type: 'report',
    seq,
    request,
    // After a wipe-out the report covers only the battles since the last
    // one (null: the whole record).
    sinceWipe: answered.status === 'ready' && answered.record.report.sinceWipe ? answered.record.sinceWipe : null,
    text: decodeShiftJis(shown),
    lineCount,
    truncated,
    bytes: new Blob([report.bytes], { type: 'text/plain; charset=Shift_JIS' }),
  });
}

// More of the list that question seq's answer began; none once a newer
// question came, whose answer replaces that list.
async function more({ seq, options, record, first }) {
  const c = await core;
  if (seq !== newest) {
    return;
  }
  c.answer(options, record);
  postMessage({ type: 'more', seq, first, listed: c.candidates(first, kListedAtOnce) });
}

async function work() {
  working = true;
  while (jobs.question || jobs.more) {
    const [job, data] = jobs.question ? [answer, jobs.question] : [more, jobs.more];
    if (data === jobs.question) {
      jobs.question = null;
    } else {
      jobs.more = null;
    }
    try {
      await job(data);
    } catch (error) {
      postMessage({ type: 'failure', seq: data.seq, message: String(error) });
    }
  }
  working = false;
}

onmessage = async ({ data }) => {
  switch (data.type) {
    case 'module':
      receiveModule(data.module);
      break;
    case 'hello': {
      const c = await core.catch((error) => {
        postMessage({ type: 'failure', seq: 0, message: String(error) });
        return null;
      });
      if (c) {
        postMessage({ type: 'hello', version: c.version(), limits: c.limits() });
      }
      break;
    }
    case 'question':
    case 'more':
      if (data.type === 'question') {
        newest = data.seq;
      }
      jobs[data.type] = data;
      if (!working) {
        work();
      }
      break;
    case 'text':
      // The whole report as text, for copying and the UTF-8 download.
      postMessage({ type: 'text', seq: report.seq, text: decodeShiftJis(report.bytes) });
      break;
    default:
      break;
  }
};
