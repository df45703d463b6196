// Keeps the page offline and up to date. On a first visit the service
// worker is registered only once the first answer is drawn, so that it does
// not download the page a second time while the page itself is loading.
//
// A new version, once its worker has stored and checked every file, takes
// over as soon as this page has loaded everything it needs (its answer is
// drawn), never earlier: the page then runs whole on its own build, and the
// next load, whatever it is, runs the new one whole. The page says so in one
// line with a button, rather than reloading by itself: a reload in the
// middle of a run would take the player's eyes off the answer they are
// reading, and the record survives a reload in any case.

import { el } from './dom.js';
import { words } from './words.js';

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
  const button = el('button', { type: 'button', class: 'secondary', 'data-w': 'update' }, words().update);
  button.addEventListener('click', () => location.reload());
  document.body.prepend(
    el('p', { class: 'update', role: 'status', 'data-testid': 'update' }, el('span', { 'data-w': 'newVersion' }, words().newVersion), button),
  );
}

// Once installed, and once this page has everything it loads.
function takeOverWhenInstalled(worker, answered) {
  const ask = () => {
    if (worker.state !== 'installed') {
      return false;
    }
    answered.then(() => worker.postMessage('take-over'));
    return true;
  };
  if (!ask()) {
    worker.addEventListener('statechange', ask);
  }
}

// The store name of the build the host serves now, from its worker's code.
async function latestStore() {
  const response = await fetch('sw.js', { cache: 'no-store' });
  return response.ok ? ((await response.text()).match(/skirmcast-[0-9a-f]{16}/)?.[0] ?? null) : null;
}

async function register(served, answered) {
  // Under the worker's own address: another one would count as a new worker.
  const current = (await navigator.serviceWorker.getRegistration())?.active?.scriptURL;
  let registration = await navigator.serviceWorker.register(current ?? 'sw.js', { updateViaCache: 'none' });
  // Browsers put off the check that follows a page's load by seconds, and
  // an update() waits for that check: a player who reloads twice in that
  // time would still be on the old version. When the host holds a build
  // other than this page's, a worker address of its own starts the install
  // at once (the host serves the same file whatever the query).
  const [mine, latest] = await Promise.all([served, navigator.onLine ? latestStore().catch(() => null) : null]);
  if (mine && latest && latest !== mine) {
    registration = await navigator.serviceWorker.register(`sw.js?store=${latest}`, { updateViaCache: 'none' });
  }
  registration.addEventListener('updatefound', () => takeOverWhenInstalled(registration.installing, answered));
  for (const worker of [registration.waiting, registration.installing]) {
    if (worker) {
      takeOverWhenInstalled(worker, answered);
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

// Which build's store a worker keeps ('store'), or served this page
// ('store-of-page'); null if it does not say.
function askStore(worker, question) {
  const channel = new MessageChannel();
  return Promise.race([
    new Promise((done) => {
      channel.port1.onmessage = ({ data }) => done(data);
      worker.postMessage(question, [channel.port2]);
    }),
    new Promise((done) => setTimeout(done, 2000, null)),
  ]);
}

export function keepUpToDate() {
  if (!('serviceWorker' in navigator)) {
    return;
  }
  // When another worker takes over, the offer is made if it keeps another
  // build than the one this page came from. (A page from the network needs
  // no offer: the worker that takes it over is its first.)
  const { controller } = navigator.serviceWorker;
  const served = controller ? askStore(controller, 'store-of-page') : Promise.resolve(null);
  navigator.serviceWorker.addEventListener('controllerchange', async () => {
    const now = navigator.serviceWorker.controller;
    const [mine, theirs] = await Promise.all([served, now ? askStore(now, 'store') : null]);
    if (mine && theirs && mine !== theirs) {
      offerNewVersion();
    }
  });
  const answered = new Promise((done) => whenAnswered(done));
  const start = () =>
    register(served, answered).catch(() => {
      // Without it the page still works; it only needs the network to load.
    });
  // A page its worker served loads nothing from the network: it looks for
  // a new version at once. A first visit waits for its answer.
  if (controller) {
    start();
  } else {
    answered.then(start);
  }
}
