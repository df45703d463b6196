// Keeps the page working offline, one build at a time. The build writes in
// the SHA-256 of every file, so this worker stores a new version only once
// every file it fetched is that build's own: a host's cache headers or a
// deploy caught halfway cannot leave an older file, or a mix of two
// builds, in the store. A file that does not match fails the install; the
// version in use stays whole, and the browser tries again at a later visit.
//
// A new version does not take over by itself: the page asks it to once the
// page has everything it loads (see update.js), so that a page never runs
// with files of two builds.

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
  }
});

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
  const lookup =
    request.mode === 'navigate'
      ? caches.match('./', { cacheName: kStore })
      : caches.match(request, { cacheName: kStore, ignoreSearch: true });
  event.respondWith(lookup.then((cached) => cached ?? fetch(request)));
});
