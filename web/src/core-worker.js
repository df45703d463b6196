// Runs the core away from the page's thread, so that no run, however large,
// holds up a tap. Only the newest question is answered: one that a newer
// question overtakes while it waits is dropped.

import { AnalysisStatus, loadCore } from './core.js';
import { cutReport, joinBytes } from './report-text.js';
import { decodeShiftJis } from './sjis.js';

// Candidates sent at a time: a screenful or two; the rest on request.
const kListedAtOnce = 10;

// The module's bytes come from the page (see client.js).
let receiveModule;
const core = new Promise((resolve) => {
  receiveModule = resolve;
}).then(loadCore);

// The newest question and the newest request for more candidates; the
// core keeps one analysis at a time, so they take turns.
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

async function answer({ seq, request, reportRequest }) {
  const c = await core;
  const analysis = c.analyze(request.args, request.input);
  const slots = c.slots(analysis.slotCount);
  let answer = {
    type: 'answer',
    seq,
    analysis,
    slots,
    diagnostic: null,
    listed: [],
    tally: null,
    glance: null,
    slip: null,
  };
  // A malformed text is shown with the program's own diagnostic: its run is
  // quick and is the report as well.
  let run = null;
  if (analysis.status === AnalysisStatus.invalid) {
    run = c.run(request.args, request.input);
    answer.diagnostic = decodeShiftJis(run.error);
  } else if (analysis.status === AnalysisStatus.ready) {
    const listed = c.candidates(0, kListedAtOnce);
    const tally = c.tally();
    const glance = c.glance();
    // Where the record went wrong, only when nothing fits it.
    const slip = analysis.candidateCount === 0 ? c.slip() : null;
    answer = { ...answer, listed, tally, glance, slip };
  }
  // analysis.status === AnalysisStatus.help: the command line asked for the
  // help text, which the report below carries; there is nothing else to
  // answer, and it is no failure. AnalysisStatus.outOfMemory is one.
  postMessage(answer, answer.tally ? [answer.tally.normal.buffer, answer.tally.fixed.buffer] : []);
  await yieldToMessages();
  if (jobs.question) {
    return;
  }
  // The report is the program's for the record as it stands, even where
  // the views answer a shorter one (a group still being entered).
  // reportRequest: null when it is the question itself.
  run = reportRequest ? c.run(reportRequest.args, reportRequest.input) : (run ?? c.run(request.args, request.input));
  report = { seq, bytes: joinBytes(run.output, run.error) };
  const { shown, lineCount, truncated } = cutReport(report.bytes);
  postMessage({
    type: 'report',
    seq,
    text: decodeShiftJis(shown),
    lineCount,
    truncated,
    bytes: new Blob([report.bytes], { type: 'text/plain; charset=Shift_JIS' }),
  });
}

// More of the list that question seq's answer began; none once a newer
// question came, whose answer replaces that list.
async function more({ seq, request, first }) {
  const c = await core;
  if (seq !== newest) {
    return;
  }
  c.analyze(request.args, request.input);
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
        postMessage({ type: 'hello', version: c.version(), limits: c.optionLimits() });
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
