// Deploys as a player meets them: two builds of the page, told apart by a
// mark in every file, served by a host with the cache headers static hosts
// send, swapped under an open page. The player must run the new build within
// two reloads, every file of it from the new build, and no store of the
// service worker may ever hold files of two builds.
//
// Chromium only: the deploy is watched through the service worker's store
// and its take-over, which this harness drives through Chromium.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { copyFileSync, mkdtempSync, readdirSync, readFileSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { startServer } from '../../tools/serve.mjs';
import { kBuildPage, kModule, needBuilt } from '../paths.mjs';
import { openBrowser, settled } from '../page.mjs';

const kSources = fileURLToPath(new URL('../../src/', import.meta.url));
const kBuildTool = fileURLToPath(new URL('../../tools/build-site.mjs', import.meta.url));

let scratch;

// A WebAssembly custom section: ignored by the module, but a different file.
function customSection(text) {
  const name = Buffer.from('build');
  const payload = Buffer.from(text);
  const body = Buffer.concat([Buffer.from([name.length]), name, payload]);
  return Buffer.concat([Buffer.from([0, body.length]), body]);
}

// The page's sources, each file marked with `mark` in a way its type
// allows, built with the real build tool.
function makeBuild(mark) {
  const pages = join(scratch, `${mark}-pages`);
  const out = join(scratch, mark);
  rmSync(pages, { recursive: true, force: true });
  execFileSync('cp', ['-r', kSources, pages]);
  for (const name of readdirSync(pages)) {
    const file = join(pages, name);
    const tail = {
      '.html': `<!-- ${mark} -->\n`,
      '.js': `// ${mark}\n`,
      '.css': `/* ${mark} */\n`,
      '.svg': `<!-- ${mark} -->\n`,
      '.webmanifest': `\n`.repeat(mark.length),
      '.png': mark,
    }[name.slice(name.lastIndexOf('.'))];
    if (name !== 'sw.js' && tail !== undefined) {
      writeFileSync(file, Buffer.concat([readFileSync(file), Buffer.from(tail)]));
    }
  }
  const module = join(scratch, `${mark}.wasm`);
  writeFileSync(module, Buffer.concat([readFileSync(needBuilt(kModule, kBuildPage)), customSection(mark)]));
  execFileSync(process.execPath, [kBuildTool, '--pages', pages, '--module', module, '--out', out], { stdio: 'ignore' });
  const digests = {};
  // Not skirmcast.wasm: the module as built, for tools; the page loads its
  // compressed copy.
  for (const name of readdirSync(out).filter((file) => file !== 'sw.js' && file !== 'skirmcast.wasm')) {
    digests[name] = createHash('sha256').update(readFileSync(join(out, name))).digest('hex');
  }
  return { mark, folder: out, digests };
}

// A deploy caught halfway: `base`'s folder with some files of `other`.
function mixed(name, base, other, files) {
  const out = join(scratch, name);
  execFileSync('cp', ['-r', base.folder, out]);
  for (const file of files) {
    copyFileSync(join(other.folder, file), join(out, file));
  }
  return out;
}

// Static hosts send the dates files were deployed, and browsers keep a file
// fresh for a tenth of its age without asking: the first build went up a
// month ago, the second an hour ago.
function deployedAgo(build, hours) {
  const when = new Date(Date.now() - hours * 3600 * 1000);
  for (const name of readdirSync(build.folder)) {
    utimesSync(join(build.folder, name), when, when);
  }
}

let one;
let two;

before(() => {
  scratch = mkdtempSync(join(tmpdir(), 'skirmcast-deploy-'));
  one = makeBuild('build-1');
  two = makeBuild('build-2');
  deployedAgo(one, 30 * 24);
  deployedAgo(two, 1);
});

after(() => rmSync(scratch, { recursive: true, force: true }));

// What the page holds: the mark of the document it runs, and every store of
// its service worker, file by file with the digest of what is stored.
async function holding(page) {
  return page.evaluate(async () => {
    const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
    const stores = {};
    for (const name of await caches.keys()) {
      const store = await caches.open(name);
      stores[name] = {};
      for (const request of await store.keys()) {
        const body = await (await store.match(request)).arrayBuffer();
        const path = new URL(request.url).pathname;
        stores[name][path.slice(path.lastIndexOf('/') + 1) || './'] = hex(await crypto.subtle.digest('SHA-256', body));
      }
    }
    const last = document.lastChild;
    return {
      document: last?.nodeType === Node.COMMENT_NODE ? last.data.trim() : null,
      controlled: navigator.serviceWorker.controller !== null,
      stores,
      offered: document.querySelector('[data-testid="update"]')?.textContent ?? null,
    };
  });
}

// The page runs `build` and every store holds that build whole.
function assertWhole(held, build, when) {
  assert.equal(held.document, build.mark, `${when}: the document`);
  assert.ok(held.controlled, `${when}: the service worker serves the page`);
  const expected = { './': build.digests['index.html'], ...build.digests };
  const stores = Object.values(held.stores);
  assert.ok(stores.length >= 1, `${when}: a store`);
  for (const store of stores) {
    assert.deepEqual(store, expected, `${when}: a store holds ${build.mark} whole`);
  }
}

// Has the browser look for a new worker, and waits until its install has
// ended, however it ended.
async function installConcluded(page) {
  await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    await registration.update().catch(() => {});
    while (registration.installing) {
      await new Promise((done) => setTimeout(done, 50));
    }
  });
}

// After the first reload the new version is offered, or already runs (a
// check the browser made meanwhile may have stored it before that load).
async function offeredOrRunning(page, build) {
  await page.waitForFunction(
    (mark) => document.querySelector('[data-testid="update"]') !== null || document.lastChild?.data?.trim() === mark,
    build.mark,
  );
  const { offered } = await holding(page);
  assert.ok(offered === null || offered === '新しい版があります更新する', offered);
}

async function visit(page, load) {
  await load();
  await settled(page);
}

describe('a new build reaches the player', () => {
  for (const cache of ['max-age=600', 'last-modified', 'no-cache']) {
    test(`within two reloads, whole, when the host sends ${cache}`, async () => {
      const server = await startServer(one.folder, 0, { cache });
      const base = `http://127.0.0.1:${server.address().port}/`;
      const { context, page, problems } = await openBrowser();
      try {
        await visit(page, () => page.goto(`${base}#p=CBCDA`));
        await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
        assertWhole(await holding(page), one, 'first visit');
        const count = await page.getByTestId('count').textContent();

        server.serve(two.folder);
        await visit(page, () => page.reload());
        // The new version takes over once this page is loaded, and says so.
        await offeredOrRunning(page, two);
        await visit(page, () => page.reload());
        const held = await holding(page);
        assertWhole(held, two, 'second reload');
        assert.equal(held.offered, null);
        assert.equal(await page.getByTestId('count').textContent(), count);
        assert.deepEqual(problems, []);
      } finally {
        await context.close();
        server.close();
      }
    });
  }

  test('a reload while the new version is still being stored brings it whole', async () => {
    const server = await startServer(one.folder, 0, { cache: 'max-age=600' });
    const base = `http://127.0.0.1:${server.address().port}/`;
    const { context, page, problems } = await openBrowser();
    try {
      await visit(page, () => page.goto(`${base}#p=CBCDA`));
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null);

      server.serve(two.folder);
      const module = server.hold('/skirmcast.wasm.gz');
      await visit(page, () => page.reload());
      // The new version is being stored: the player reloads; it arrives.
      await module.arrived;
      const reloading = visit(page, () => page.reload());
      await page.waitForTimeout(500);
      module.release();
      await reloading;
      await page.waitForFunction(async () => (await caches.keys()).length === 1);
      const held = await holding(page);
      assertWhole(held, two, 'the second reload');
      assert.equal(held.offered, null, 'the page runs the new version already');
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
      server.close();
    }
  });

  test('a deploy caught halfway never mixes two builds, and once done arrives whole', async () => {
    const server = await startServer(one.folder, 0, { cache: 'no-cache' });
    const base = `http://127.0.0.1:${server.address().port}/`;
    const { context, page, problems } = await openBrowser();
    try {
      await visit(page, () => page.goto(`${base}#p=CBCDA`));
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
      // In this order: an install of the new worker that a reload set off
      // may still be fetching when the next stage goes up, and no stage
      // after one with the new worker holds every new file (that install
      // would then rightly succeed, whole, and the test would not know).
      const halfway = [
        // The new code and module, the old worker still.
        ['old worker, new files', mixed('half-b', two, one, ['sw.js'])],
        // The new worker, page and code, with the old module and the rest.
        ['new worker, old module', mixed('half-a', one, two, ['sw.js', 'index.html', 'app.js'])],
        // Everything new but the module.
        ['all but the module', mixed('half-c', two, one, ['skirmcast.wasm.gz'])],
      ];
      for (const [what, folder] of halfway) {
        server.serve(folder);
        for (const reload of [1, 2]) {
          await visit(page, () => page.reload());
          await installConcluded(page);
          const held = await holding(page);
          assertWhole(held, one, `${what}, reload ${reload}`);
          assert.equal(held.offered, null, what);
        }
      }

      server.serve(two.folder);
      await visit(page, () => page.reload());
      await offeredOrRunning(page, two);
      await visit(page, () => page.reload());
      assertWhole(await holding(page), two, 'after the deploy');
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
      server.close();
    }
  });
});
