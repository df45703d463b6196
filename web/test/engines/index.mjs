// The engines the page is tested in, and how to open a session in each.
// SKIRMCAST_ENGINES (comma-separated) narrows the list, for a quick run
// while working on one engine; CI runs them all.

import { openChromium } from './chromium.mjs';
import { openFirefox } from './firefox.mjs';
import { openWebKit } from './webkit.mjs';

const kOpen = { chromium: openChromium, firefox: openFirefox, webkit: openWebKit };

export const kEngines = Object.keys(kOpen);

export function chosenEngines() {
  const asked = (process.env.SKIRMCAST_ENGINES ?? '').split(',').filter(Boolean);
  for (const name of asked) {
    if (!kOpen[name]) {
      throw new Error(`SKIRMCAST_ENGINES: no engine ${name} (known: ${kEngines.join(', ')})`);
    }
  }
  return asked.length > 0 ? asked : kEngines;
}

export function openSession(engine, options) {
  return kOpen[engine](options);
}
