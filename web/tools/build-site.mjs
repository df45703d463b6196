// Assembles the page into a folder of static files that any static host can
// serve: the page's modules bundled, the other sources, the WebAssembly
// module, and the service worker with the list of files to keep offline,
// each with its SHA-256, and a store name that changes with any byte of
// them.
//
// A first visit on a phone's connection waits on every round trip: as
// separate modules the page took some eight of them one after another
// (each import found only once its importer arrived), and browsers open
// only six connections to a host. So each script the page starts (those
// index.html loads, and workers made with new URL('x.js', import.meta.url))
// becomes one minified file; code that several of them share, or that one
// imports only when it needs it (import()), goes into files of its own,
// and index.html asks at once for those the page's script imports. The
// style sheet is minified too. Needs esbuild from web's npm packages
// (npm ci).
//
// A first visit has no record, and the answer to the empty record with no
// option is the same for every one: the build works it out with the very
// module it ships and writes it into index.html (as text in a template,
// never as a script), so that a first visit shows its count before the
// module has arrived. The page's tests hold it to the module's own answer.
//
//   node build-site.mjs --pages web/src --module skirmcast.wasm --out build/web/site

import { createHash } from 'node:crypto';
import { copyFileSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';
import { gzipSync } from 'node:zlib';

const { values } = parseArgs({
  options: { pages: { type: 'string' }, module: { type: 'string' }, out: { type: 'string' } },
});
for (const name of ['pages', 'module', 'out']) {
  if (!values[name]) {
    console.error(`build-site: --${name} is needed`);
    process.exit(2);
  }
}

rmSync(values.out, { recursive: true, force: true });
mkdirSync(values.out, { recursive: true });

let esbuild;
try {
  esbuild = await import('esbuild');
} catch {
  console.error('build-site: esbuild is missing: run npm ci in web first');
  process.exit(1);
}

// What the page promises to run on: Safari 16.4 and Firefox ESR.
const kTargets = ['chrome111', 'firefox115', 'safari16.4'];

const sources = readdirSync(values.pages);
const html = readFileSync(join(values.pages, 'index.html'), 'utf8');
const started = new Set([...html.matchAll(/<script type="module" src="([a-z-]+\.js)"><\/script>/g)].map((m) => m[1]));
const workers = new Set();
for (const name of sources.filter((file) => file.endsWith('.js'))) {
  for (const [, worker] of readFileSync(join(values.pages, name), 'utf8').matchAll(/new URL\('([a-z-]+\.js)', import\.meta\.url\)/g)) {
    workers.add(worker);
  }
}
// What every script of the page is built with.
const kScriptBuild = {
  // The files' names (and so the pages that name them) hash the sources'
  // paths as seen from the working folder: seen from the sources' own, the
  // same sources give the same site whatever folder it is built in.
  absWorkingDir: resolve(values.pages),
  outdir: resolve(values.out),
  bundle: true,
  minify: true,
  target: kTargets,
  legalComments: 'none',
  // Texts as UTF-8 rather than escaped: a Japanese character is three
  // bytes instead of six, on a first visit from a host that does not
  // compress. (Module scripts are always read as UTF-8; a classic one as
  // the page is, UTF-8 too.)
  charset: 'utf8',
  logLevel: 'warning',
};
const { metafile } = await esbuild.build({
  ...kScriptBuild,
  entryPoints: [...started, ...workers].map((name) => resolve(values.pages, name)),
  splitting: true,
  chunkNames: '[name]-[hash]',
  format: 'esm',
  metafile: true,
});
// A classic script that index.html runs before the first paint holds the
// parser until it has come: one file, and nothing it imports later.
const classic = [...html.matchAll(/<script src="([a-z-]+\.js)"><\/script>/g)].map((m) => m[1]);
await esbuild.build({
  ...kScriptBuild,
  entryPoints: classic.map((name) => resolve(values.pages, name)),
  format: 'iife',
});

// The files each script index.html starts imports before it runs, found
// at once rather than one after another.
const outputs = Object.entries(metafile.outputs);
const staticImports = (started) => {
  const found = new Set();
  const visit = (path) => {
    for (const { path: imported, kind } of metafile.outputs[path]?.imports ?? []) {
      if (kind === 'import-statement' && !found.has(imported)) {
        found.add(imported);
        visit(imported);
      }
    }
  };
  for (const [path] of outputs.filter(([path]) => started.has(path.split('/').pop()))) {
    visit(path);
  }
  return [...found].map((path) => path.split('/').pop());
};

// The module travels gzip-compressed whatever the host does (a third of
// its size); skirmcast.wasm stays beside it, as built, for tools.
const module = readFileSync(values.module);
writeFileSync(join(values.out, 'skirmcast.wasm'), module);
writeFileSync(join(values.out, 'skirmcast.wasm.gz'), gzipSync(module, { level: 9 }));

const preloads = staticImports(started).map((name) => `<link rel="modulepreload" href="${name}">`);
const pageModule = (name) => import(pathToFileURL(resolve(values.pages, name)).href);
const { loadCore } = await pageModule('core.js');
const { readyMessage, writeFirstAnswer } = await pageModule('answer-message.js');
const core = await loadCore(module);
const firstMessage = readyMessage(core, core.answer([], ''));
const first = writeFirstAnswer(firstMessage);

// Each text the page names (data-w) written in both languages, each marked
// with its own, so that the first paint, before the page's script has come,
// already reads in the language first-paint.js chose; the page's script
// then writes the one shown in their place.
const { kLanguages } = await pageModule('words.js');
const escapeText = (text) => text.replaceAll('&', '&amp;').replaceAll('<', '&lt;').replaceAll('>', '&gt;');
const textsIn = (key) =>
  Object.entries(kLanguages)
    .map(([code, texts]) => {
      if (typeof texts[key] !== 'string') {
        console.error(`build-site: index.html names the text ${key}, which ${code} has not as a text`);
        process.exit(1);
      }
      return `<span lang="${code}">${escapeText(texts[key])}</span>`;
    })
    .join('');
const written = html
  .replace(/(<([a-z0-9]+)\b[^>]*\sdata-w="([A-Za-z0-9]+)"[^>]*>)(<\/\2>)/g, (_, open, tag, key, close) => open + textsIn(key) + close)
  // The count of the answer written below, shown only on a first visit.
  .replace(/(<strong id="count"[^>]*>)(<\/strong>)/, (_, open, close) => `${open}${firstMessage.answer.count}${close}`);
if (!written.includes(`>${firstMessage.answer.count}</strong>`)) {
  console.error('build-site: index.html has no empty count to write the first answer\'s into');
  process.exit(1);
}
writeFileSync(
  join(values.out, 'index.html'),
  written
    .replace('</head>', preloads.map((link) => `${link}\n`).join('') + '</head>')
    .replace('</body>', `<template id="first-answer">${first}</template>\n</body>`),
);

for (const name of sources.filter((file) => !file.endsWith('.js') && file !== 'index.html')) {
  if (name.endsWith('.css')) {
    const { code } = await esbuild.transform(readFileSync(join(values.pages, name), 'utf8'), {
      loader: 'css',
      minify: true,
      target: kTargets,
      legalComments: 'none',
    });
    writeFileSync(join(values.out, name), code);
  } else {
    copyFileSync(join(values.pages, name), join(values.out, name));
  }
}
const files = readdirSync(values.out)
  .filter((name) => name !== 'skirmcast.wasm')
  .sort();

// The worker holds each file's SHA-256, and its store is named after all
// of them and its own code: a new build is a new worker, which keeps
// nothing that is not this build's.
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');
const template = readFileSync(join(values.pages, 'sw.js'), 'utf8');
const digests = Object.fromEntries(files.map((name) => [name, [sha256(readFileSync(join(values.out, name)))]]));
// A host that marks .gz files as gzip-encoded hands over the module
// unpacked: that is the build's file too.
digests['skirmcast.wasm.gz'].push(sha256(module));
const build = sha256(JSON.stringify([digests, template])).slice(0, 16);
const worker = template
  .replace('__BUILD__', build)
  .replace('__FILES__', JSON.stringify({ './': digests['index.html'], ...digests }, null, 1));
writeFileSync(join(values.out, 'sw.js'), worker);
console.log(`build-site: ${files.length + 1} files in ${values.out}`);
