// A first visit on a slow connection waits on every request: the page asks
// for its pieces at once and each only once, and the service worker, which
// fetches the whole page again, starts only after the first answer.

import assert from 'node:assert/strict';
import { test } from 'node:test';
import { openBrowser, servePage } from '../page.mjs';

test('a first visit fetches each piece once, and the service worker only after the answer', async () => {
  const { server, base } = await servePage();
  const { context, page, problems } = await openBrowser();
  try {
    const requests = [];
    context.on('request', (request) => requests.push({ path: new URL(request.url()).pathname, at: Date.now() }));
    let answeredAt = null;
    await page.exposeFunction('reportAnswered', () => {
      answeredAt ??= Date.now();
    });
    await page.addInitScript(() => {
      new MutationObserver((_, observer) => {
        if (document.documentElement.dataset.answered !== undefined) {
          observer.disconnect();
          self.reportAnswered();
        }
      }).observe(document, { subtree: true, attributes: true, attributeFilter: ['data-answered'] });
    });
    await page.goto(base);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    assert.ok(answeredAt !== null);

    const before = requests.filter((request) => request.at <= answeredAt).map((request) => request.path);
    const module = before.filter((path) => path.startsWith('/skirmcast.wasm'));
    assert.deepEqual(module, ['/skirmcast.wasm.gz'], 'the module, once');
    assert.ok(!before.includes('/sw.js'), 'no service worker before the answer');
    assert.ok(requests.some((request) => request.path === '/sw.js' && request.at > answeredAt));
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
    server.close();
  }
});
