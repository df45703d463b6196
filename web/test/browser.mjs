// Debian's Chromium, started the way this machine's closed network needs:
// no background traffic, no component updates, nothing that tries to reach
// another host. Never a browser that a tool downloads.

import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { browserEnvironment, removeFolder, scratchFolder } from './engines/scratch.mjs';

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
// there), closed with the returned context; its folder goes with it.
// blockSiteData: as a player's privacy setting blocks cookies and site data
// for every site. language: the one the browser asks pages for (the page
// follows it): Japanese unless a test asks for another.
export async function launchPersistent(viewport = { width: 390, height: 844 }, { blockSiteData = false, language = 'ja' } = {}) {
  const folder = scratchFolder('chromium');
  try {
    if (blockSiteData) {
      mkdirSync(join(folder, 'profile', 'Default'), { recursive: true });
      writeFileSync(
        join(folder, 'profile', 'Default', 'Preferences'),
        JSON.stringify({ profile: { default_content_setting_values: { cookies: 2 } } }),
      );
    }
    const context = await chromium.launchPersistentContext(join(folder, 'profile'), {
      ...browserOptions(),
      viewport,
      locale: language,
      env: browserEnvironment(folder),
    });
    // Removed once the browser has quit (close() waits for that); should it
    // crash instead, when this process exits (scratch.mjs).
    const close = context.close.bind(context);
    context.close = async (options) => {
      try {
        await close(options);
      } finally {
        removeFolder(folder);
      }
    };
    return context;
  } catch (error) {
    removeFolder(folder);
    throw error;
  }
}
