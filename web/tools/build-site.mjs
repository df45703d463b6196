// Assembles the page into a folder of static files that any static host can
// serve: the page's sources, the WebAssembly module, and the service worker
// with the list of files to keep offline, each with its SHA-256, and a
// store name that changes with any byte of them.
//
//   node build-site.mjs --pages web/src --module skirmcast.wasm --out build/web/site

import { createHash } from 'node:crypto';
import { copyFileSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';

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

const files = readdirSync(values.pages).filter((name) => name !== 'sw.js').sort();
for (const name of files) {
  copyFileSync(join(values.pages, name), join(values.out, name));
}
copyFileSync(values.module, join(values.out, 'skirmcast.wasm'));
files.push('skirmcast.wasm');
files.sort();

// The worker holds each file's SHA-256, and its store is named after all
// of them and its own code: a new build is a new worker, which keeps
// nothing that is not this build's.
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');
const template = readFileSync(join(values.pages, 'sw.js'), 'utf8');
const digests = Object.fromEntries(files.map((name) => [name, sha256(readFileSync(join(values.out, name)))]));
const build = sha256(JSON.stringify([digests, template])).slice(0, 16);
const worker = template
  .replace('__BUILD__', build)
  .replace('__FILES__', JSON.stringify({ './': digests['index.html'], ...digests }, null, 1));
writeFileSync(join(values.out, 'sw.js'), worker);
console.log(`build-site: ${files.length + 1} files in ${values.out}`);
