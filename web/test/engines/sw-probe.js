// Put ahead of the page's service worker by the tests' server only: the
// documents the worker serves from its store (a reload offline) get the
// probe too, and the probe itself needs no network. The page's files are
// stored and served untouched. It wraps the worker's fetch listeners, so
// the worker must add them with addEventListener.
const kSkirmcastProbe = __PROBE__;
const kSkirmcastProbeTag = __TAG__;

function skirmcastWithProbe(response) {
  const type = response.headers.get('content-type') ?? '';
  if (!type.startsWith('text/html')) {
    return response;
  }
  return response.text().then((html) => {
    const headers = new Headers(response.headers);
    headers.delete('content-length');
    return new Response(html.replace(/<script|<\/head>/i, (found) => `${kSkirmcastProbeTag}${found}`), { status: response.status, statusText: response.statusText, headers });
  });
}

{
  const addListener = self.addEventListener.bind(self);
  self.addEventListener = (type, listener, options) => {
    if (type !== 'fetch') {
      return addListener(type, listener, options);
    }
    return addListener(
      'fetch',
      (event) => {
        const { pathname } = new URL(event.request.url);
        if (pathname.endsWith('/__probe.js')) {
          event.respondWith(new Response(kSkirmcastProbe, { headers: { 'content-type': 'text/javascript; charset=utf-8' } }));
          return undefined;
        }
        if (pathname.endsWith('/__blank.html')) {
          // The tests' own page (webkit.mjs) comes from the server, never
          // as the page.
          return undefined;
        }
        if (event.request.mode === 'navigate') {
          const respondWith = event.respondWith.bind(event);
          Object.defineProperty(event, 'respondWith', {
            value: (answer) => respondWith(Promise.resolve(answer).then(skirmcastWithProbe)),
          });
        }
        return typeof listener === 'function' ? listener.call(self, event) : listener.handleEvent(event);
      },
      options,
    );
  };
}
