// The built page, served on 127.0.0.1 and opened in Chromium, with the
// helpers the browser tests and the benchmark share.

import { mkdirSync } from 'node:fs';
import { startServer } from '../tools/serve.mjs';
import { launchPersistent } from './browser.mjs';
import { kArtifacts, kBuildPage, kSite, needBuilt } from './paths.mjs';

export const kPhone = { width: 390, height: 844 };
export const kDesktop = { width: 1280, height: 900 };

export async function servePage() {
  needBuilt(`${kSite}/index.html`, kBuildPage);
  const server = await startServer(kSite);
  return { server, base: `http://127.0.0.1:${server.address().port}/` };
}

// A fresh browser profile, with every request the page makes recorded.
export async function openBrowser(viewport = kPhone, options = {}) {
  const context = await launchPersistent(viewport, options);
  const requests = [];
  context.on('request', (request) => requests.push(request.url()));
  const page = context.pages()[0] ?? (await context.newPage());
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') {
      problems.push(message.text());
    }
  });
  return { context, page, requests, problems };
}

// Waits until the views answer the latest change, the report included.
export async function settled(page) {
  await page.waitForFunction(() => {
    const report = document.querySelector('[data-testid="report"]');
    return report.getAttribute('aria-busy') === 'false';
  });
}

// The keys by their data-key: "[", "]" and "." are named for what they do.
export async function tap(page, keys) {
  for (const key of keys) {
    await page.locator(`.key[data-key="${key}"]`).click();
  }
}

export async function screenshot(page, name) {
  mkdirSync(kArtifacts, { recursive: true });
  await page.screenshot({ path: `${kArtifacts}/chromium-${name}.png`, fullPage: false });
}
