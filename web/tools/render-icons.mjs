// Renders the page's icon (src/icon.svg) to the PNG sizes that phones want
// for the home screen. Run by hand when the icon changes; the PNG files are
// kept with the sources.
//
//   node tools/render-icons.mjs

import { readFileSync } from 'node:fs';
import { chromium } from 'playwright-core';
import { browserOptions } from '../test/browser.mjs';

const svg = readFileSync(new URL('../src/icon.svg', import.meta.url), 'utf8');
const browser = await chromium.launch(browserOptions());
for (const size of [192, 512]) {
  const page = await browser.newPage({ viewport: { width: size, height: size } });
  await page.setContent(`<style>html,body{margin:0}svg{display:block;width:${size}px;height:${size}px}</style>${svg}`);
  await page.screenshot({ path: new URL(`../src/icon-${size}.png`, import.meta.url).pathname, omitBackground: true });
  await page.close();
}
await browser.close();
