// Keeps the page working offline, one build at a time. The build writes in
// the SHA-256 of every file, so this worker stores a new version only once
// every file it fetched is that build's own: a host's cache headers or a
// deploy caught halfway cannot leave an older file, or a mix of two
// builds, in the store. A file that does not match fails the install; the
// version in use stays whole, and the browser tries again at a later visit.
//
// A new version does not take over by itself: the page asks it to once the
// page has everything it loads (see update.js), so that a page never runs
// with files of two builds. A page loaded while a new version is being
// stored or waits (a reload soon after a deploy) is given the new version
// whole, and that version then takes over.

const kStore = 'skirmcast-__BUILD__';
const kFiles = __FILES__;

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (byte) => byte.toString(16).padStart(2, '0')).join('');
}

// Straight from the host, past any HTTP cache, and checked. (The module's
// compressed copy has two accepted forms: some hosts unpack it.)
async function fetchVerified(name, digests) {
  const response = await fetch(name, { cache: 'reload', credentials: 'same-origin' });
  if (!response.ok) {
    throw new Error(`${name}: HTTP ${response.status}`);
  }
  const body = await response.arrayBuffer();
  if (!digests.includes(hex(await crypto.subtle.digest('SHA-256', body)))) {
    throw new Error(`${name} is not the file of this build`);
  }
  // A fresh response: one that came through a redirect cannot answer a
  // navigation.
  return new Response(body, { headers: { 'content-type': response.headers.get('content-type') ?? '' } });
}

async function install() {
  const names = Object.keys(kFiles);
  // Everything is fetched and checked before anything is stored.
  const verified = await Promise.all(names.map((name) => fetchVerified(name, kFiles[name])));
  const store = await caches.open(kStore);
  try {
    await Promise.all(names.map((name, i) => store.put(name, verified[i])));
  } catch (error) {
    await caches.delete(kStore);
    throw error;
  }
}

self.addEventListener('install', (event) => {
  event.waitUntil(install());
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') {
    self.skipWaiting();
  } else if (event.data === 'store') {
    event.ports[0]?.postMessage(kStore);
  } else if (event.data === 'store-of-page') {
    event.ports[0]?.postMessage(pageStores.get(event.source?.id) ?? kStore);
  }
});

// How long a page's load may wait for a new version still being stored.
const kWaitForInstall = 5000;

const timeout = (ms) => new Promise((done) => setTimeout(done, ms, null));

// The store of a newer version that has stored and checked every file and
// waits to take over, or null. One still installing is waited for, a while.
async function newerStore() {
  const installing = self.registration.installing;
  if (installing) {
    await Promise.race([
      new Promise((done) => installing.addEventListener('statechange', () => installing.state !== 'installing' && done())),
      timeout(kWaitForInstall),
    ]);
  }
  const waiting = self.registration.waiting;
  if (!waiting) {
    return null;
  }
  const channel = new MessageChannel();
  const answer = new Promise((done) => {
    channel.port1.onmessage = ({ data }) => done(data);
  });
  waiting.postMessage('store', [channel.port2]);
  return Promise.race([answer, timeout(1000)]);
}

// Pages given a newer version's store, by client id: until that version
// takes over, everything such a page asks for comes from the same store.
const pageStores = new Map();

async function navigation(event) {
  // Without the new page's id its later requests could not be told apart.
  const newer = event.resultingClientId ? await newerStore().catch(() => null) : null;
  if (newer && (await caches.has(newer))) {
    pageStores.set(event.resultingClientId, newer);
    self.registration.waiting?.postMessage('take-over');
    const page = await caches.match('./', { cacheName: newer });
    if (page) {
      return page;
    }
  }
  return (await caches.match('./', { cacheName: kStore })) ?? fetch(event.request);
}

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) =>
        Promise.all(names.filter((name) => name.startsWith('skirmcast-') && name !== kStore).map((name) => caches.delete(name))),
      )
      .then(() => self.clients.claim()),
  );
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) {
    return;
  }
  // The address's fragment never reaches here; the page is one document.
  if (request.mode === 'navigate') {
    event.respondWith(navigation(event));
    return;
  }
  const store = pageStores.get(event.clientId) ?? kStore;
  event.respondWith(caches.match(request, { cacheName: store, ignoreSearch: true }).then((cached) => cached ?? fetch(request)));
});
