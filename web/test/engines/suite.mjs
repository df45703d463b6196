// One suite per chosen engine, with what every three-engine suite needs:
// the built site served with the error probe, one phone-size session for
// the suite's tests, closed after them even when a test fails, and no page
// error allowed after any test.

import assert from 'node:assert/strict';
import { after, afterEach, before, describe } from 'node:test';
import { kPhone } from '../page.mjs';
import { kBuildPage, kSite, needBuilt } from '../paths.mjs';
import { chosenEngines, openSession } from './index.mjs';
import { serveProbed } from './server.mjs';

// body(engine, stage) declares the suite's tests; stage.served and
// stage.session are set before the first of them runs.
export function describeEngines(body) {
  needBuilt(`${kSite}/index.html`, kBuildPage);
  for (const engine of chosenEngines()) {
    describe(engine, () => {
      const stage = { served: null, session: null };

      before(async () => {
        stage.served = await serveProbed(kSite);
        stage.session = await openSession(engine, { viewport: kPhone });
      });

      after(async () => {
        try {
          await stage.session?.close();
        } finally {
          await stage.served?.stop();
        }
      });

      afterEach(async () => {
        if (stage.session) {
          assert.deepEqual(await stage.session.takeErrors(), [], `page errors in ${engine}`);
        }
      });

      body(engine, stage);
    });
  }
}
