// The page's side of the core's worker: questions go out numbered, and only
// answers to the newest question reach the views.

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
// before the rest of the page's code is run: on a phone that is a good
// part of a first visit's wait. The module is fetched here rather than in
// the worker because index.html has asked for it already.
const worker = new Worker(new URL('core-worker.js', import.meta.url), { type: 'module' });
const moduleSent = fetch(new URL('skirmcast.wasm.gz', import.meta.url))
  .then(unpackedModule)
  .then((module) => worker.postMessage({ type: 'module', module }, [module]))
  .catch((error) => error);

export class CoreClient {
  #worker = worker;
  #seq = 0;
  #handlers;
  #textWaiters = [];

  // handlers: { hello, answer, report, more, failure }, each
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
    if (data.type === 'hello' || data.seq === this.#seq || (data.type === 'failure' && data.seq === 0)) {
      this.#handlers[data.type]?.(data);
    }
  }

  // question: { options, record }: the options as command-line arguments
  // and the run's record as it stands.
  ask(question) {
    this.#seq += 1;
    this.#worker.postMessage({ type: 'question', seq: this.#seq, ...question });
    return this.#seq;
  }

  // The listed candidates from number first + 1 on, for the answer to
  // question seq; the reply says both again, and none comes once a newer
  // question was asked.
  more(seq, question, first) {
    this.#worker.postMessage({ type: 'more', seq, ...question, first });
  }

  // The whole current report as text; null if a newer question overtook it.
  async reportText() {
    const seq = this.#seq;
    const answer = await new Promise((resolve) => {
      this.#textWaiters.push(resolve);
      this.#worker.postMessage({ type: 'text' });
    });
    return answer.seq === seq ? answer.text : null;
  }
}
