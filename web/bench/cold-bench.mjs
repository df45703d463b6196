// A player's first visit on a phone's connection: from the address entered
// to the count on screen, in Debian's Chromium with its network emulation
// (150 ms round trip, 1.6 Mbit/s down, 750 kbit/s up), each visit in a
// fresh profile (nothing cached, no service worker), at full CPU speed and
// at a quarter of it. Prints the median of several visits and what the
// first visit fetched.
// Needs the built page (cmake --workflow --preset web).
//
//   node bench/cold-bench.mjs [--visits 7] [--cache max-age=600] [--gzip]

import { parseArgs } from 'node:util';
import { chromium } from 'playwright-core';
import { startServer } from '../tools/serve.mjs';
import { browserOptions } from '../test/browser.mjs';
import { kBuildPage, kSite, needBuilt } from '../test/paths.mjs';

const { values } = parseArgs({
  options: {
    visits: { type: 'string', default: '7' },
    cache: { type: 'string', default: 'max-age=600' },
    gzip: { type: 'boolean', default: false },
  },
});

const kNetwork = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 };

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

needBuilt(`${kSite}/index.html`, kBuildPage);
const server = await startServer(kSite, 0, { cache: values.cache, gzip: values.gzip });
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await chromium.launch(browserOptions());

// When the count is first on screen, on the page's own clock (from the
// start of the navigation): the frame drawn once it has a number and is not
// hidden has been laid out and painted (what the page's thread does for it).
function watchCount() {
  new MutationObserver((_, observer) => {
    const count = document.querySelector('[data-testid="count"]');
    if (count && count.textContent !== '' && count.checkVisibility() && self.countSetAt === undefined) {
      self.countSetAt = performance.now();
      observer.disconnect();
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => {
          self.countShownAt = performance.now();
        };
        channel.port2.postMessage(null);
      });
    }
  }).observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
}

async function visit(cpuSlowdown) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 } });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', kNetwork);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: cpuSlowdown });
  await page.addInitScript(watchCount);
  const fetched = [];
  context.on('request', (request) => fetched.push(new URL(request.url()).pathname));
  await page.goto(base, { waitUntil: 'commit' });
  await page.waitForFunction(() => self.countShownAt !== undefined, null, { timeout: 60_000, polling: 50 });
  const shown = await page.evaluate(() => self.countShownAt);
  // What the first load brings in before the page settles (the service
  // worker's own fetches included).
  await page.waitForTimeout(1500);
  await context.close();
  return { shown, fetched };
}

const rows = [];
let first = null;
for (const cpuSlowdown of [1, 4]) {
  const times = [];
  for (let i = 0; i < Number(values.visits); i += 1) {
    const { shown, fetched } = await visit(cpuSlowdown);
    times.push(shown);
    first ??= fetched;
  }
  rows.push({ cpuSlowdown, times });
}
await browser.close();
server.close();

console.log(`cache: ${values.cache}, ${values.gzip ? 'gzip' : 'no compression'}, ${values.visits} visits each`);
console.log('| CPU | count shown, median | fastest | slowest |');
console.log('|---|---:|---:|---:|');
for (const { cpuSlowdown, times } of rows) {
  const ms = (value) => `${Math.round(value)} ms`;
  console.log(`| ${cpuSlowdown === 1 ? 'full speed' : `${cpuSlowdown}x slower`} | ${ms(median(times))} | ${ms(Math.min(...times))} | ${ms(Math.max(...times))} |`);
}
console.log(`\nrequests of one visit (${first.length}): ${first.join(' ')}`);
