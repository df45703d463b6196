// The page's side of the core's worker: questions go out numbered, and only
// answers to the newest question reach the views.

export class CoreClient {
  #worker;
  #seq = 0;
  #handlers;
  #textWaiters = [];

  // handlers: { hello, answer, report, more, failure }, each
  // called with the worker's message.
  constructor(handlers) {
    this.#handlers = handlers;
    this.#worker = new Worker(new URL('core-worker.js', import.meta.url), { type: 'module' });
    this.#worker.onmessage = ({ data }) => this.#receive(data);
    this.#worker.onerror = (event) => handlers.failure?.({ message: event.message ?? 'worker failed' });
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

  // request: { args, input } as programRequest makes it; withoutLast: the
  // same without the last battle, or null.
  ask(request, withoutLast) {
    this.#seq += 1;
    this.#worker.postMessage({ type: 'question', seq: this.#seq, request, withoutLast });
    return this.#seq;
  }

  // The listed candidates from number first + 1 on, for the answer to
  // question seq (asked with request); the reply says both again, and none
  // comes once a newer question was asked.
  more(seq, request, first) {
    this.#worker.postMessage({ type: 'more', seq, request, first });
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
