// The built page served for the browser tests, with the probe (probe.js)
// added to every document the browser opens, from the host or from the
// service worker's store. The files the service worker stores are the
// build's own bytes: it checks them against the build.

import { readFileSync } from 'node:fs';
import { connect } from 'node:net';
import { join } from 'node:path';
import { startServer } from '../../tools/serve.mjs';

const here = new URL('./', import.meta.url);
const kProbe = readFileSync(new URL('probe.js', here), 'utf8');
const kProbeTag = '<script src="__probe.js"></script>';

// Ahead of the page's first script (or at the end of its head): the probe is
// a classic script, so it runs before any module does. sw-probe.js does the
// same.
function insertProbe(html) {
  return html.replace(/<script|<\/head>/i, (found) => `${kProbeTag}${found}`);
}

const kWorkerPrelude = readFileSync(new URL('sw-probe.js', here), 'utf8')
  .replace('__PROBE__', () => JSON.stringify(kProbe))
  .replace('__TAG__', () => JSON.stringify(kProbeTag));

// A blank page of our own on the page's origin: where storage is cleared
// with no page running that could write it back, and, for an engine whose
// window cannot be made phone-sized, what holds the page in a frame of any
// size.
const kBlankPage =
  // No icon to look for: a browser's request for /favicon.ico would fail.
  '<!doctype html><meta charset="utf-8"><title>blank</title><link rel="icon" href="data:,">' +
  '<style>html,body{margin:0;padding:0;background:#888}iframe{display:block;border:0;background:#fff}</style><body></body>';

function send(response, type, body, cache = 'no-cache') {
  response.writeHead(200, { 'content-type': type, 'content-length': Buffer.byteLength(body), 'cache-control': cache });
  response.end(body);
}

function intercept(request, response, root) {
  if (request.method !== 'GET') {
    return false;
  }
  const path = new URL(request.url, 'http://localhost').pathname;
  if (path === '/__probe.js') {
    send(response, 'text/javascript; charset=utf-8', kProbe);
  } else if (path === '/__blank.html') {
    send(response, 'text/html; charset=utf-8', kBlankPage);
  } else if (path === '/sw.js') {
    send(response, 'text/javascript; charset=utf-8', `${kWorkerPrelude}\n${readFileSync(join(root, 'sw.js'), 'utf8')}`);
  } else if ((path === '/' || path === '/index.html') && /text\/html/.test(request.headers.accept ?? '')) {
    // A navigation (a browser asks for HTML); the service worker's own
    // fetches ask for anything and get the file as built.
    send(response, 'text/html; charset=utf-8', insertProbe(readFileSync(join(root, 'index.html'), 'utf8')));
  } else {
    return false;
  }
  return true;
}

export async function serveProbed(folder) {
  const server = await startServer(folder, 0, { intercept });
  const port = server.address().port;
  return {
    server,
    base: `http://127.0.0.1:${port}/`,
    async stop() {
      server.closeAllConnections();
      await new Promise((done) => server.close(done));
      // Offline means offline: nothing answers on the page's port any more.
      await new Promise((done, fail) => {
        const socket = connect(port, '127.0.0.1');
        socket.once('connect', () => {
          socket.destroy();
          fail(new Error(`the page's server still answers on port ${port}`));
        });
        socket.once('error', () => done());
      });
    },
  };
}
