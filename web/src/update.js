// Keeps the page offline and up to date. The service worker is registered
// only once the first answer is drawn, so that on a first visit it does not
// download the page a second time while the page itself is loading.
//
// A new version, once its worker has stored and checked every file, takes
// over as soon as this page has loaded everything it needs (its answer is
// drawn), never earlier: the page then runs whole on its own build, and the
// next load, whatever it is, runs the new one whole. The page says so in one
// line with a button, rather than reloading by itself: a reload in the
// middle of a run would take the player's eyes off the answer they are
// reading, and the record survives a reload in any case.

import { el } from './dom.js';

// How long a page that never answers (a broken core, say) waits before it
// registers all the same: a fixed version must still be able to arrive.
const kRegisterAnyway = 10_000;
// Checks for a new version at most this often when the page comes back
// into view; a failed install is retried the same way.
const kRecheck = 60_000;

function whenAnswered(then) {
  const root = document.documentElement;
  if (root.dataset.answered !== undefined) {
    then();
    return;
  }
  let done = false;
  const once = () => {
    if (!done) {
      done = true;
      observer.disconnect();
      then();
    }
  };
  const observer = new MutationObserver(() => root.dataset.answered !== undefined && once());
  observer.observe(root, { attributes: true, attributeFilter: ['data-answered'] });
  setTimeout(once, kRegisterAnyway);
}

function offerNewVersion() {
  if (document.querySelector('[data-testid="update"]')) {
    return;
  }
  const button = el('button', { type: 'button', class: 'secondary' }, '更新する');
  button.addEventListener('click', () => location.reload());
  document.body.prepend(el('p', { class: 'update', role: 'status', 'data-testid': 'update' }, '新しい版があります', button));
}

function takeOverWhenInstalled(worker) {
  const ask = () => worker.state === 'installed' && worker.postMessage('take-over');
  if (!ask()) {
    worker.addEventListener('statechange', ask);
  }
}

async function register() {
  const registration = await navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' });
  registration.addEventListener('updatefound', () => takeOverWhenInstalled(registration.installing));
  for (const worker of [registration.waiting, registration.installing]) {
    if (worker) {
      takeOverWhenInstalled(worker);
    }
  }
  let checked = 0;
  const check = () => {
    if (registration.active && Date.now() - checked > kRecheck) {
      checked = Date.now();
      // A failed check or install leaves the version in use as it is.
      registration.update().catch(() => {});
    }
  };
  check();
  document.addEventListener('visibilitychange', () => document.visibilityState === 'visible' && check());
  addEventListener('online', check);
}

export function keepUpToDate() {
  if (!('serviceWorker' in navigator)) {
    return;
  }
  // A page its worker served is of the worker's build; when another worker
  // takes over, a newer build is ready. (A page from the network needs no
  // offer: the worker that takes it over is its first.)
  const servedByWorker = navigator.serviceWorker.controller !== null;
  navigator.serviceWorker.addEventListener('controllerchange', () => servedByWorker && offerNewVersion());
  whenAnswered(() =>
    register().catch(() => {
      // Without it the page still works; it only needs the network to load.
    }),
  );
}
