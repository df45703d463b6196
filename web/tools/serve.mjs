// Serves a folder of static files on 127.0.0.1 only: the built page for
// trying it out and for the tests.
//
//   node serve.mjs FOLDER [PORT]     (port 0 picks a free one)
//
// startServer() is the same for the tests, in-process; their intercept
// answers a request itself when it returns true.

import { createReadStream, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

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

export function startServer(folder, port = 0, { intercept = null } = {}) {
  const root = resolve(folder);
  const server = createServer((request, response) => {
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
    response.writeHead(200, {
      'content-type': kTypes[extname(file)] ?? 'application/octet-stream',
      'content-length': stat.size,
      'cache-control': 'no-cache',
    });
    if (request.method === 'HEAD') {
      response.end();
    } else {
      createReadStream(file).pipe(response);
    }
  });
  return new Promise((ready, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => ready(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [folder, port = '8080'] = process.argv.slice(2);
  if (!folder) {
    console.error('usage: node serve.mjs FOLDER [PORT]');
    process.exit(2);
  }
  if (!statSync(join(folder, 'index.html'), { throwIfNoEntry: false })) {
    console.error(`serve: ${folder} holds no index.html; build the page first (cmake --workflow --preset web)`);
    process.exit(1);
  }
  const server = await startServer(folder, Number(port));
  console.log(`skirmcast page: http://127.0.0.1:${server.address().port}/`);
}
