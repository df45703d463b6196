// Keeps the page working offline: every file of the page is stored on the
// first visit and served from the store afterwards. The list and the store's
// name are written in when the site is built, so a new build replaces the
// old store whole.

const kStore = 'skirmcast-__BUILD__';
const kFiles = __FILES__;

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(kStore)
      .then((store) => store.addAll(kFiles))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((name) => name !== kStore).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()),
  );
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) {
    return;
  }
  // The address's fragment never reaches here; the page is one document.
  const lookup = request.mode === 'navigate' ? caches.match('./', { cacheName: kStore }) : caches.match(request, { cacheName: kStore, ignoreSearch: true });
  event.respondWith(lookup.then((cached) => cached ?? fetch(request)));
});
