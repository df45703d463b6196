// Measures the page in Debian's Chromium, headless, on this machine:
//   - a session of 30 taps, a quarter second apart (no hand taps faster
//     after a battle): from each click to the updated view (the count and
//     the first candidates drawn and laid out), and to the next frame after
//     it, which also waits for the display's next beat (up to 16.7 ms);
//   - the same on a record of 150 battles, 30 taps more: once a true record
//     (one candidate, the glance in full), once with a slip at battle 20
//     (no candidate, the slip box), from the click to the updated glance;
//   - the same on a run of 1,000 battles in ten parts (nine wipe-outs),
//     30 taps more in its last part: true, and with a slip in the fifth;
//   - the heaviest question (empty pattern, -m 65536 -a0 -b 65536): from
//     asking to its count shown, to its report shown, and the longest task
//     that held the page's thread meanwhile;
//   - the size of the page's code, gzip-compressed.
// All of it with Chromium's CPU slowed down four times (as a phone's is,
// against this machine's), unless --cpu says otherwise (1: full speed).
// Needs the built page (cmake --workflow --preset web) and the native
// program (cmake --workflow --preset release), which tells the true battles.
//
//   node bench/page-bench.mjs [--cpu 4] [--repeat 1]

import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { gzipSync } from 'node:zlib';
import { startServer } from '../tools/serve.mjs';
import { removeFolder, scratchFolder } from '../test/engines/scratch.mjs';
import { openBrowser, servePage, settled } from '../test/page.mjs';
import { trueBattles } from '../test/native.mjs';
import { kSite } from '../test/paths.mjs';

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => `${value.toFixed(1)} ms`;

const { values } = parseArgs({ options: { cpu: { type: 'string', default: '4' }, repeat: { type: 'string', default: '1' } } });
const cpuSlowdown = Number(values.cpu);
// Loads of the page for the 150-battle true session, 30 taps each: one
// session's median moves by a millisecond or two from run to run at 4x.
const repeat = Number(values.repeat);

const { server, base } = await servePage();
const { context, page } = await openBrowser();
const cdp = await context.newCDPSession(page);

// Each page is opened with the CPU slowed down (a new document may start
// in another renderer, which would run at full speed).
async function open(url) {
  await page.goto(url);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: cpuSlowdown });
}

// The yardstick: a page that does nothing but pass a click through a worker
// and write the answer, timed the same way.
const echo = scratchFolder('echo');
writeFileSync(join(echo, 'index.html'), '<!doctype html><meta charset="utf-8"><button class="key" data-key="A">A</button><script type="module" src="echo.js"></script>');
writeFileSync(
  join(echo, 'echo.js'),
  `const worker = new Worker('worker.js');
   worker.onmessage = ({ data }) => { document.querySelector('button').textContent = data; document.documentElement.dataset.answered = data; };
   document.querySelector('button').onclick = () => worker.postMessage(Date.now());`,
);
writeFileSync(join(echo, 'worker.js'), 'onmessage = ({ data }) => postMessage(String(data));');
const echoServer = await startServer(echo);

async function tapSession(formations) {
  return page.evaluate(async (letters) => {
    const answered = () => document.documentElement.dataset.answered;
    const frame = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
    const times = [];
    const handled = [];
    const framed = [];
    for (const letter of letters) {
      const before = answered();
      const button = document.querySelector(`.key[data-key="${letter}"]`);
      const start = performance.now();
      button.click();
      while (answered() === before) {
        await new Promise((done) => setTimeout(done, 0));
      }
      handled.push(performance.now() - start);
      // Style and layout now, as the next frame would do them.
      document.body.getBoundingClientRect();
      times.push(performance.now() - start);
      await frame();
      framed.push(performance.now() - start);
      await new Promise((done) => setTimeout(done, 250));
    }
    return { times, handled, framed, count: document.querySelector('[data-testid="count"]')?.textContent };
  }, formations);
}

await open(`http://127.0.0.1:${echoServer.address().port}/`);
const yardstick = await tapSession('A'.repeat(30));
echoServer.close();
removeFolder(echo);

// 30 battles that really follow each other in the sequence, so that the
// count narrows from 65536 to a handful: the formations drawn from 0x1234.
await open(`${base}#p=&m=100&b=10&a=3`);
await settled(page);
const taps = await tapSession('BBBCBCBABBACBCCBBBCABBCDABBAAB');

// 150 battles entered, 30 more tapped: true, and with a slip at battle 20.
const sequence = trueBattles('CBCDADBC', 200);
const slipped = `${sequence.slice(0, 19)}${sequence[19] === 'A' ? 'B' : 'A'}${sequence.slice(20, 150)}`;
const long = {};
for (const [name, record] of [
  ['true', sequence.slice(0, 150)],
  ['slipped', slipped],
]) {
  for (let load = 0; load < (name === 'true' ? repeat : 1); load += 1) {
    await open(`${base}?${name}-${load}#p=${record}&m=100&b=10`);
    await settled(page);
    const session = await tapSession(sequence.slice(150, 180));
    long[name] = !long[name]
      ? session
      : { ...session, times: [...long[name].times, ...session.times], handled: [...long[name].handled, ...session.handled] };
  }
}

// A run of 1,000 battles in ten parts: ten times the first 100 battles,
// each replayed from the initial position after a wipe-out; 30 more
// tapped in the last part, as they come: true, and with a slip at battle
// 40 of the fifth part.
const parts = Array.from({ length: 10 }, () => sequence.slice(0, 100));
const partSlipped = parts.map((part, p) => (p === 4 ? `${part.slice(0, 39)}${part[39] === 'A' ? 'B' : 'A'}${part.slice(40)}` : part));
const run = {};
for (const [name, record] of [
  ['true', parts.join('/')],
  ['slipped', partSlipped.join('/')],
]) {
  await open(`${base}?run-${name}#p=${encodeURIComponent(record)}&m=100&b=10`);
  await settled(page);
  run[name] = await tapSession(sequence.slice(100, 130));
}

// The heaviest question, asked of a page that is already open.
await open(`${base}#p=AB&m=100&b=10`);
await settled(page);
const heavy = await page.evaluate(async () => {
  let longest = 0;
  const observer = new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      longest = Math.max(longest, entry.duration);
    }
  });
  observer.observe({ type: 'longtask', buffered: false });
  const count = document.querySelector('[data-testid="count"]');
  const report = document.querySelector('[data-testid="report"]');
  const start = performance.now();
  location.hash = '#p=&m=65536&b=65536&a=0';
  let counted = 0;
  while (count.textContent !== '65536') {
    await new Promise((done) => requestAnimationFrame(done));
  }
  counted = performance.now() - start;
  while (report.getAttribute('aria-busy') !== 'false') {
    await new Promise((done) => setTimeout(done, 5));
  }
  const reported = performance.now() - start;
  await new Promise((done) => setTimeout(done, 100));
  observer.disconnect();
  return { counted, reported, longest };
});
await context.close();
server.close();

const code = readdirSync(kSite).filter((name) => /\.(wasm|js|css|html|webmanifest)$/.test(name));
const sizes = code.map((name) => {
  const bytes = readFileSync(`${kSite}/${name}`);
  return { name, bytes: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length };
});
const total = sizes.reduce((sum, file) => sum + file.gzip, 0);
const wasm = sizes.find((file) => file.name === 'skirmcast.wasm');

console.log(`CPU: ${cpuSlowdown === 1 ? 'full speed' : `${cpuSlowdown}x slower`}\n`);
console.log(`| figure | value | goal |`);
console.log(`|---|---:|---|`);
console.log(`| tap to updated view, median of ${taps.times.length} | ${ms(median(taps.times))} | at most 16 ms |`);
console.log(`| tap to updated view, slowest | ${ms(Math.max(...taps.times))} | |`);
console.log(`| tap to the frame after it, median | ${ms(median(taps.framed))} | |`);
console.log(`| 150-battle record, 30 taps${repeat > 1 ? ` on each of ${repeat} loads` : ''}: tap to updated glance, median | ${ms(median(long.true.times))} (slowest ${ms(Math.max(...long.true.times))}) | at most 12 ms at 4x CPU |`);
console.log(`| the same: the click's handler, then style and layout, medians | ${ms(median(long.true.handled))}, ${ms(median(long.true.times.map((time, i) => time - long.true.handled[i])))} | |`);
console.log(`| the same with a slip at battle 20 (slip box each tap) | ${ms(median(long.slipped.times))} (slowest ${ms(Math.max(...long.slipped.times))}) | at most 16 ms |`);
console.log(`| 1,000-battle record in ten parts, 30 taps: tap to updated glance, median | ${ms(median(run.true.times))} (slowest ${ms(Math.max(...run.true.times))}) | at most 16 ms |`);
console.log(`| the same with a slip at battle 40 of the fifth part | ${ms(median(run.slipped.times))} (slowest ${ms(Math.max(...run.slipped.times))}) | at most 16 ms |`);
console.log(`| the same for a page that only echoes a click through a worker | ${ms(median(yardstick.times))} / ${ms(median(yardstick.framed))} | |`);
console.log(`| heaviest question: count shown | ${ms(heavy.counted)} | within 300 ms |`);
console.log(`| heaviest question: report shown | ${ms(heavy.reported)} | |`);
console.log(`| longest task on the page's thread meanwhile | ${heavy.longest > 0 ? ms(heavy.longest) : 'none over 50 ms'} | |`);
console.log(`| page code, gzip (${code.length} files) | ${(total / 1024).toFixed(1)} KiB | at most 100 KB |`);
console.log(`| of which the WebAssembly module | ${(wasm.gzip / 1024).toFixed(1)} KiB (${(wasm.bytes / 1024).toFixed(1)} KiB raw) | |`);
console.log(
  `\nthe sessions ended with ${taps.count}, ${long.true.count}, ${long.slipped.count}, ${run.true.count} and ${run.slipped.count} candidate(s)`,
);
