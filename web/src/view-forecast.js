// The upcoming-battle statistics: a chart of the shares for the next few
// battles, to read at a glance, and the table of counts as the report has it.

import { byId, el } from './dom.js';
import { groupedNumber, percent } from './format.js';
import { words } from './words.js';

const kChartRows = 12;
const kTableStep = 100;

function segments(counts, total, classes, names) {
  return Array.from(counts, (count, i) => {
    const share = percent(count, total);
    const segment = el('span', { class: classes[i], title: words().segmentTitle(names[i], count, share) });
    segment.style.flexGrow = String(count);
    // A label only where it fits.
    if (count / total >= 0.12) {
      segment.textContent = `${names[i].slice(-1)} ${share}`;
    }
    return segment;
  });
}

function chartRow(t, normal, fixed, total) {
  const w = words();
  const { normal: normalNames, fixed: fixedNames } = w;
  const summary = [
    ...normalNames.map((n, i) => w.shareOf(n, percent(normal[i], total))),
    ...fixedNames.map((n, i) => w.shareOf(n, percent(fixed[i], total))),
  ];
  return el(
    'div',
    { class: 'bar-row', role: 'listitem', 'aria-label': `${w.battleRow(t + 1)}: ${summary.join(', ')}` },
    el('span', { 'aria-hidden': 'true' }, w.battleRow(t + 1)),
    el(
      'div',
      { 'aria-hidden': 'true' },
      el('div', { class: 'bar' }, segments(normal, total, ['f-a', 'f-b', 'f-c', 'f-d'], normalNames)),
      el('div', { class: 'bar fixed' }, segments(fixed, total, ['x-a', 'x-b'], fixedNames)),
    ),
    el('span', { 'aria-hidden': 'true' }, w.shareOf(fixedNames[1], percent(fixed[1], total))),
  );
}

function tableRow(t, tally) {
  const cells = [...tally.normal.subarray(t * 4, t * 4 + 4), ...tally.fixed.subarray(t * 2, t * 2 + 2)];
  return el('tr', {}, el('th', { scope: 'row' }, words().battleRow(t + 1)), cells.map((count) => el('td', {}, groupedNumber(count))));
}

let current = null;

function addTableRows() {
  const body = byId('tally').tBodies[0];
  const from = body.rows.length;
  const to = Math.min(current.tally.rows, from + kTableStep);
  for (let t = from; t < to; t += 1) {
    body.append(tableRow(t, current.tally));
  }
  byId('tally-more').hidden = to >= current.tally.rows;
}

// Why the table is absent, as the core's answer says.
function noteText({ tally, candidateCount, table }) {
  const w = words();
  switch (table) {
    case 'switchedOff':
      return w.forecastOff;
    case 'noCandidates':
      return w.forecastNone;
    default:
      return w.forecastCounted(groupedNumber(candidateCount), groupedNumber(tally.rows));
  }
}

function render() {
  const { tally, candidateCount } = current;
  const chart = byId('chart');
  const rows = [];
  for (let t = 0; t < Math.min(tally.rows, kChartRows); t += 1) {
    rows.push(chartRow(t, tally.normal.subarray(t * 4, t * 4 + 4), tally.fixed.subarray(t * 2, t * 2 + 2), candidateCount));
  }
  chart.replaceChildren(...rows);
  byId('tally').tBodies[0].replaceChildren();
  byId('forecast-note').textContent = noteText(current);
  byId('tally').hidden = tally.rows === 0;
  document.querySelector('.legend').hidden = tally.rows === 0;
  addTableRows();
  current.drawn = true;
}

// Drawn when its view is on screen: a tap costs nothing for a view unseen.
// table: why the table is there or not ('shown', 'noCandidates',
// 'switchedOff'), as the core's answer says.
export function showForecast(tally, candidateCount, table) {
  current = { tally, candidateCount, table, drawn: false };
  if (!byId('view-forecast').hidden) {
    render();
  }
}

// Called when the view comes on screen.
export function forecastShown() {
  if (current && !current.drawn) {
    render();
  }
}

export function clearForecast() {
  current = { tally: { rows: 0, normal: new Int32Array(0), fixed: new Int32Array(0) }, candidateCount: 0, table: 'noCandidates', drawn: true };
  byId('chart').replaceChildren();
  byId('tally').tBodies[0].replaceChildren();
  byId('tally').hidden = true;
  document.querySelector('.legend').hidden = true;
  byId('tally-more').hidden = true;
  byId('forecast-note').textContent = '';
}

// The legend's and the table's names of the formations.
export function nameFormations() {
  const { normal, fixed, battleColumn } = words();
  [...normal, ...fixed].forEach((name, i) => {
    byId(`swatch-${i}`).textContent = name;
  });
  byId('tally-head').replaceChildren(...[battleColumn, ...normal, ...fixed].map((name) => el('th', { scope: 'col' }, name)));
}

export function bindForecast() {
  byId('tally-more').addEventListener('click', addTableRows);
}
