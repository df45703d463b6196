// The page's side of the core: questions go out numbered, and only answers
// to the newest question reach the views.
//
// The core runs twice. A tap's glance is answered here, on the page's
// thread, by a second instance of the module: a hop to the worker and back
// costs a phone several milliseconds, more than the answer itself. The
// worker keeps all that can be large (the listed candidates, the table,
// the program's report, and a whole answer for a record too long to answer
// here without holding up a tap).

import { readyMessage } from './answer-message.js';
import { afterFrame } from './idle.js';

// The longest record answered on the page's thread. Beyond it (a run of
// thousands of battles) the core's cost grows with the record; up to it,
// no answer takes longer than some 2 ms at full speed with the default
// options, 7 ms with the heaviest (bench/RESULTS.md).
export const kAnswerHereLength = 4096;

// The module travels gzip-compressed (a third of its size on any host);
// a host that marks .gz files as gzip-encoded has the browser unpack it.
async function unpackedModule(response) {
  if (!response.ok) {
    throw new Error(`skirmcast.wasm.gz: ${response.status}`);
  }
  const bytes = new Uint8Array(await response.arrayBuffer());
  if (bytes[0] !== 0x1f || bytes[1] !== 0x8b) {
    return bytes.buffer;
  }
  return new Response(new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'))).arrayBuffer();
}

// The worker and the module start loading as soon as this module runs,
// before the rest of the page's code is run. They are not asked for any
// earlier (index.html does not preload them): on a slow connection they
// would share it with the page's own script and style sheet, which a first
// visit needs first (its count is written into the page), and the module
// is no sooner used than the page's script has run. The module is fetched
// here, and handed to the worker, since the page runs it too.
const worker = new Worker(new URL('core-worker.js', import.meta.url), { type: 'module' });
const moduleBytes = fetch(new URL('skirmcast.wasm.gz', import.meta.url)).then(unpackedModule);
const moduleSent = moduleBytes
  .then((bytes) => {
    const module = bytes.slice(0);
    worker.postMessage({ type: 'module', module }, [module]);
  })
  .catch((error) => error);
// The page's own instance, once the worker has loaded its own: the code
// the two share has come by then, and is not fetched twice. Should it
// fail, the worker answers everything (and says what went wrong, since it
// loads the same module).
let here = null;
let hereAsked = false;
function loadHere() {
  if (!hereAsked) {
    hereAsked = true;
    Promise.all([moduleBytes, import('./core.js')])
      .then(([bytes, { loadCore }]) => loadCore(bytes))
      .then((core) => {
        here = core;
      })
      .catch(() => {});
  }
}

export class CoreClient {
  #worker = worker;
  #seq = 0;
  #handlers;
  #textWaiters = [];
  #unposted = null;

  // handlers: { hello, answer, list, report, more, failure }, each
  // called with the worker's message. One per page: there is one worker.
  constructor(handlers) {
    this.#handlers = handlers;
    this.#worker.onmessage = ({ data }) => this.#receive(data);
    this.#worker.onerror = (event) => handlers.failure?.({ message: event.message ?? 'worker failed' });
    moduleSent.then((error) => error && handlers.failure?.({ message: String(error) }));
    this.#worker.postMessage({ type: 'hello' });
  }

  #receive(data) {
    if (data.type === 'text') {
      this.#textWaiters.shift()?.(data);
      return;
    }
    if (data.type === 'hello') {
      loadHere();
    }
    if (data.type === 'hello' || data.seq === this.#seq || (data.type === 'failure' && data.seq === 0)) {
      this.#handlers[data.type]?.(data);
    }
  }

  // question: { options, record }: the options as command-line arguments
  // and the run's record as it stands. Returns its number, and the glance
  // when it was answered here at once: an answer message as the worker's
  // (a ready one only) without its list and table, which the worker's
  // "list" message brings. Otherwise the worker's "answer" brings it all.
  ask(question) {
    this.#seq += 1;
    const seq = this.#seq;
    const glance = this.#glance(seq, question);
    this.#unposted = { type: 'question', seq, glanced: glance !== null, ...question };
    if (glance) {
      // Posting costs the page's thread a little too: the glance is drawn
      // first. A newer question by then takes its place.
      afterFrame(() => this.#post());
    } else {
      this.#post();
    }
    return { seq, glance };
  }

  // The newest question, if it has not gone to the worker yet.
  #post() {
    if (this.#unposted) {
      this.#worker.postMessage(this.#unposted);
      this.#unposted = null;
    }
  }

  #glance(seq, { options, record }) {
    if (!here || record.length > kAnswerHereLength) {
      return null;
    }
    try {
      const answer = here.answer(options, record);
      if (answer.status !== 'ready') {
        // The program's diagnostic, or the failure, comes from the worker.
        return null;
      }
      return { type: 'answer', seq, ...readyMessage(here, answer, { glanceOnly: true }) };
    } catch {
      return null;
    }
  }

  // The listed candidates from number first + 1 on, for the answer to
  // question seq; the reply says both again, and none comes once a newer
  // question was asked.
  more(seq, question, first) {
    this.#post();
    this.#worker.postMessage({ type: 'more', seq, ...question, first });
  }

  // The whole current report as text; null if a newer question overtook it.
  async reportText() {
    const seq = this.#seq;
    this.#post();
    const answer = await new Promise((resolve) => {
      this.#textWaiters.push(resolve);
      this.#worker.postMessage({ type: 'text' });
    });
    return answer.seq === seq ? answer.text : null;
  }
}
