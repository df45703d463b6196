// Once loaded, the page needs no server: a reload with the network gone and
// the server stopped still answers. And nothing it does reaches another host.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { kSite } from '../paths.mjs';
import { openBrowser, servePage, settled } from '../page.mjs';

test('an offline reload works, and no request leaves the origin', async () => {
  const { server, base } = await servePage();
  const { context, page, requests, problems } = await openBrowser();
  try {
    await page.goto(`${base}#p=aabac.%5Bbc%5Da&m=3&b=10&a=3`);
    await settled(page);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    const online = await page.getByTestId('report').textContent();

    server.closeAllConnections();
    await new Promise((done) => server.close(done));
    await context.setOffline(true);
    await page.reload();
    await settled(page);
    assert.equal(await page.getByTestId('count').textContent(), '19');
    assert.equal(await page.getByTestId('report').textContent(), online);
    await page.goto(`${base}#p=CBCDADBCBAAB`);
    await settled(page);
    assert.equal(await page.getByTestId('count').textContent(), '1');

    assert.ok(requests.length > 10);
    assert.deepEqual(requests.filter((url) => !url.startsWith(base)), []);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test('the page holds no inline script and allows no other origin', () => {
  const html = readFileSync(`${kSite}/index.html`, 'utf8');
  const policy = html.match(/http-equiv="Content-Security-Policy" content="([^"]+)"/)[1];
  assert.match(policy, /default-src 'self'/);
  assert.match(policy, /script-src 'self' 'wasm-unsafe-eval';/);
  assert.doesNotMatch(policy, /unsafe-inline|https?:|\*/);
  for (const script of html.match(/<script[^>]*>[^<]*<\/script>/g)) {
    assert.match(script, /^<script (type="module" )?src="[a-z-]+\.js"><\/script>$/);
  }
  assert.doesNotMatch(html, /\son[a-z]+="/);
  const manifest = JSON.parse(readFileSync(`${kSite}/manifest.webmanifest`, 'utf8'));
  assert.equal(manifest.display, 'standalone');
  assert.ok(manifest.icons.some((icon) => icon.sizes === '512x512'));
});
