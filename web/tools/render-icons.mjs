// Renders the page's icon (src/icon.svg) to the PNG sizes that phones want
// for the home screen, and to the Windows program's icon file with the
// sizes Explorer shows (16, 32 and 48 pixels in its lists, 256 in its large
// views). Run by hand when the icon changes; the files are kept with the
// sources (the .ico in packaging/windows/, where the program's resources
// take it from).
//
//   node tools/render-icons.mjs

import { readFileSync, writeFileSync } from 'node:fs';
import { chromium } from 'playwright-core';
import { browserOptions } from '../test/browser.mjs';
import { icoFile } from './ico.mjs';

const svg = readFileSync(new URL('../src/icon.svg', import.meta.url), 'utf8');
const browser = await chromium.launch(browserOptions());
for (const size of [192, 512]) {
  const page = await browser.newPage({ viewport: { width: size, height: size } });
  await page.setContent(`<style>html,body{margin:0}svg{display:block;width:${size}px;height:${size}px}</style>${svg}`);
  await page.screenshot({ path: new URL(`../src/icon-${size}.png`, import.meta.url).pathname, omitBackground: true });
  await page.close();
}

// Each size drawn from the vector image itself, not scaled down from a
// larger picture, with its pixels and its PNG read from the canvas.
const page = await browser.newPage();
const images = [];
for (const size of [16, 32, 48, 256]) {
  const { rgba, png } = await page.evaluate(
    async ({ svg, size }) => {
      const image = new Image();
      image.src = `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = size;
      canvas.height = size;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0, size, size);
      return {
        rgba: Array.from(context.getImageData(0, 0, size, size).data),
        png: canvas.toDataURL('image/png').split(',')[1],
      };
    },
    { svg, size },
  );
  images.push({ size, rgba: Uint8Array.from(rgba), png: Buffer.from(png, 'base64') });
}
await page.close();
await browser.close();
writeFileSync(new URL('../../packaging/windows/skirmcast.ico', import.meta.url), icoFile(images));
