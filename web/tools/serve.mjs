// Serves a folder of static files on 127.0.0.1 only: the built page for
// trying it out and for the tests.
//
//   node serve.mjs FOLDER [PORT] [--cache MODE]     (port 0 picks a free one)
//
// MODE is how the host lets browsers cache, as static hosts do:
//   no-cache        revalidate every time (the default)
//   max-age=N       fresh for N seconds, then revalidated
//   last-modified   only a Last-Modified date: browsers guess a freshness
//                   from the file's age
// Every mode answers If-Modified-Since and If-None-Match with 304.
// --gzip compresses text and the module for browsers that accept it, as
// most static hosts do.
//
// startServer() is the same for the tests, in-process; the server it
// returns can swap the folder it serves (server.serve(folder)), as a
// deploy does, and hold a file back (server.hold(path)); their intercept
// answers a request itself when it returns true.

import { createReadStream, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { gzipSync } from 'node:zlib';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.json': 'application/json',
  '.txt': 'text/plain; charset=utf-8',
};

const kCompressed = /^(text\/|application\/(wasm|json|manifest\+json)|image\/svg)/;

function cacheHeaders(mode, stat) {
  const headers = { 'last-modified': stat.mtime.toUTCString() };
  if (mode !== 'last-modified') {
    headers['cache-control'] = mode;
    headers.etag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}"`;
  }
  return headers;
}

function unchanged(request, headers) {
  const tag = request.headers['if-none-match'];
  if (tag !== undefined) {
    return headers.etag !== undefined && tag === headers.etag;
  }
  const since = Date.parse(request.headers['if-modified-since'] ?? '');
  return Number.isFinite(since) && Date.parse(headers['last-modified']) <= since;
}

export function startServer(folder, port = 0, { cache = 'no-cache', gzip = false, intercept = null } = {}) {
  if (!/^(no-cache|last-modified|max-age=\d+)$/.test(cache)) {
    throw new Error(`serve: unknown cache mode ${cache}`);
  }
  let root = resolve(folder);
  const held = new Map(); // path → { arrived, released }
  const server = createServer(async (request, response) => {
    const hold = held.get(new URL(request.url, 'http://localhost').pathname);
    if (hold) {
      hold.arrive();
      await hold.released;
    }
    if (intercept?.(request, response, root)) {
      return;
    }
    let file = root;
    let stat = null;
    try {
      const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
      file = normalize(join(root, path.endsWith('/') ? `${path}index.html` : path));
      stat = file.startsWith(root + sep) ? statSync(file) : null;
    } catch {
      stat = null;
    }
    if (!stat?.isFile() || (request.method !== 'GET' && request.method !== 'HEAD')) {
      response.writeHead(stat ? 405 : 404, { 'content-type': 'text/plain; charset=utf-8' });
      response.end(stat ? 'method not allowed\n' : 'not found\n');
      return;
    }
    const headers = cacheHeaders(cache, stat);
    if (unchanged(request, headers)) {
      response.writeHead(304, headers);
      response.end();
      return;
    }
    const type = kTypes[extname(file)] ?? 'application/octet-stream';
    if (gzip && kCompressed.test(type) && /\bgzip\b/.test(request.headers['accept-encoding'] ?? '')) {
      const body = gzipSync(readFileSync(file));
      response.writeHead(200, { ...headers, 'content-type': type, 'content-encoding': 'gzip', 'content-length': body.length, vary: 'accept-encoding' });
      response.end(request.method === 'HEAD' ? undefined : body);
      return;
    }
    response.writeHead(200, { ...headers, 'content-type': type, 'content-length': stat.size });
    if (request.method === 'HEAD') {
      response.end();
    } else {
      createReadStream(file).pipe(response);
    }
  });
  // A deploy: every request from now on is answered from this folder.
  server.serve = (next) => {
    root = resolve(next);
  };
  // A slow file, for the tests: its requests wait until release() is
  // called; arrived settles when the first one comes.
  server.hold = (path) => {
    const hold = {};
    hold.arrived = new Promise((done) => (hold.arrive = done));
    hold.released = new Promise((done) => (hold.release = done));
    held.set(path, hold);
    return {
      arrived: hold.arrived,
      release: () => {
        held.delete(path);
        hold.release();
      },
    };
  };
  return new Promise((ready, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => ready(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const { values, positionals } = parseArgs({ allowPositionals: true, options: { cache: { type: 'string' }, gzip: { type: 'boolean' } } });
  const [folder, port = '8080'] = positionals;
  if (!folder) {
    console.error('usage: node serve.mjs FOLDER [PORT] [--cache no-cache|max-age=N|last-modified] [--gzip]');
    process.exit(2);
  }
  if (!statSync(join(folder, 'index.html'), { throwIfNoEntry: false })) {
    console.error(`serve: ${folder} holds no index.html; build the page first (cmake --workflow --preset web)`);
    process.exit(1);
  }
  const server = await startServer(folder, Number(port), { cache: values.cache, gzip: values.gzip });
  console.log(`skirmcast page: http://127.0.0.1:${server.address().port}/`);
}
