// Debian's Chromium, started the way this machine's closed network needs:
// no background traffic, no component updates, nothing that tries to reach
// another host. Never a browser that a tool downloads.

import { existsSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

export const kChromium = process.env.SKIRMCAST_CHROMIUM ?? '/usr/bin/chromium';

const kArgs = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--disable-default-apps',
  '--disable-domain-reliability',
  '--disable-features=OptimizationHints,MediaRouter,Translate',
];

export function browserOptions() {
  if (!existsSync(kChromium)) {
    throw new Error(`${kChromium} is missing: apt-get install chromium`);
  }
  return { executablePath: kChromium, headless: true, args: kArgs };
}

// A browser with a profile of its own (service workers and storage live
// there), closed with the returned context.
export async function launchPersistent(viewport = { width: 390, height: 844 }) {
  const profile = mkdtempSync(join(tmpdir(), 'skirmcast-chromium-'));
  return chromium.launchPersistentContext(profile, { ...browserOptions(), viewport });
}
