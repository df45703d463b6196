// The program's report for the same pattern and options, byte for byte
// (decoded from Shift_JIS), with copying and downloads. A long report shows
// its first lines only; the whole of it is a download away.

import { byId } from './dom.js';
import { groupedNumber } from './format.js';
import { kShownLines } from './report-text.js';
import { words } from './words.js';

let latest = null;

// report: the worker's, with sinceWipe the battles the report covers when
// the record holds a wipe-out (the program reads no wipe-out: its report is
// of the battles since the last one), null otherwise.
export function showReport(report, command) {
  latest = report;
  const w = words();
  const range = byId('report-range');
  range.hidden = report.sinceWipe === null;
  range.textContent = report.sinceWipe === null ? '' : report.sinceWipe === 0 ? w.reportNoBattles : w.reportSinceWipe(report.sinceWipe);
  byId('command').textContent = command;
  byId('report').textContent = report.text;
  byId('report').setAttribute('aria-busy', 'false');
  const note = byId('report-note');
  note.hidden = !report.truncated;
  note.textContent = words().reportCut(groupedNumber(report.lineCount), groupedNumber(kShownLines));
  for (const id of ['report-copy', 'report-sjis', 'report-utf8']) {
    byId(id).disabled = false;
  }
}

// While a new report is being made, the old one is not offered.
export function reportPending() {
  latest = null;
  byId('report').setAttribute('aria-busy', 'true');
  for (const id of ['report-copy', 'report-sjis', 'report-utf8']) {
    byId(id).disabled = true;
  }
}

function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

// wholeText: resolves to the whole report as text, or null if it changed.
export function bindReport(wholeText) {
  const fullText = async () => (latest.truncated ? wholeText() : latest.text);
  byId('report-copy').addEventListener('click', async () => {
    const button = byId('report-copy');
    const text = latest && (await fullText());
    if (text === null || text === undefined) {
      return;
    }
    try {
      await navigator.clipboard.writeText(text);
      button.textContent = words().reportCopied;
    } catch {
      button.textContent = words().reportCopyFailed;
    }
    setTimeout(() => {
      button.textContent = words().reportCopy;
    }, 2000);
  });
  byId('report-sjis').addEventListener('click', () => {
    if (latest) {
      download(latest.bytes, 'skirmcast-report-sjis.txt');
    }
  });
  byId('report-utf8').addEventListener('click', async () => {
    const text = latest && (await fullText());
    if (text !== null && text !== undefined) {
      download(new Blob([text], { type: 'text/plain; charset=utf-8' }), 'skirmcast-report-utf8.txt');
    }
  });
}
