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

// Until the views read the structured answer themselves, questions come
// in as the program's command line and answers go out in the shape the
// views read: these two translate.
function questionOf(request) {
  return request.input === ''
    ? { options: request.args.slice(1), record: request.args[0] }
    : { options: request.args, record: request.input.slice(0, -1) };
}

const kStatusNumbers = { ready: 0, invalid: 1, help: 2, outOfMemory: 3, tooLong: 3 };

function viewAnswer({ seq, answer, diagnostic, slots, listed, tally, slipBattles }) {
  const ready = answer.status === 'ready';
  return {
    type: 'answer',
    seq,
    analysis: {
      status: kStatusNumbers[answer.status],
      errorIndex: answer.errorIndex,
      slotCount: answer.record.battles,
      candidateCount: answer.count,
      options: {
        listLimit: answer.options.listLimit.value,
        forecastBattles: answer.options.forecastBattles.value,
        pairMinimum: answer.options.pairMinimum.value,
        showPairForecast: answer.options.pairForecast,
      },
      listedCount: answer.listedCount,
      cutShort: answer.cutShort,
      tableRows: answer.statistics.rows,
    },
    slots,
    diagnostic,
    listed,
    tally,
    glance: ready
      ? {
          count: answer.count,
          sole: answer.glance.sole,
          agree: answer.glance.agree,
          next: answer.glance.next,
          pairFrom: answer.glance.pairFrom,
          stretches: answer.plan.map(({ pairs, ahead, afterWipe }) => ({
            pairs,
            ahead,
            afterWipe: afterWipe && { min: afterWipe.min, max: afterWipe.max, candidates: afterWipe.candidates },
          })),
        }
      : null,
    slip: answer.showSlips
      ? {
          mismatches: answer.slip.mismatches,
          positions: answer.slip.positions,
          battles: slipBattles,
          groups: answer.slip.groups.map(({ battles, count, initial, current }) => ({
            battles: battles.map(({ battle }) => battle),
            brought: battles.map(({ brought }) => brought),
            count,
            initial,
            current,
          })),
          groupTotal: answer.slip.groupTotal,
        }
      : null,
  };
}

function viewHello({ version, limits }) {
  const option = (name) => ({ default: limits[`${name}Default`], max: limits[`${name}Max`] });
  return {
    type: 'hello',
    version,
    limits: { listLimit: option('listLimit'), forecastBattles: option('forecastBattles'), pairMinimum: option('pairMinimum') },
  };
}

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
      const translate = { answer: viewAnswer, hello: viewHello }[data.type];
      this.#handlers[data.type]?.(translate ? translate(data) : data);
    }
  }

  // request: { args, input } as programRequest makes it, for the views.
  ask(request) {
    this.#seq += 1;
    this.#worker.postMessage({ type: 'question', seq: this.#seq, ...questionOf(request) });
    return this.#seq;
  }

  // The listed candidates from number first + 1 on, for the answer to
  // question seq (asked with request); the reply says both again, and none
  // comes once a newer question was asked.
  more(seq, request, first) {
    this.#worker.postMessage({ type: 'more', seq, ...questionOf(request), first });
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
