// Firefox ESR through puppeteer-core over WebDriver BiDi. Debian's own
// firefox-esr, never a browser that a tool downloads.

import { existsSync } from 'node:fs';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';
import { browserEnvironment, removeFolder, scratchFolder } from './scratch.mjs';
import { Session } from './session.mjs';

export const kFirefox = process.env.SKIRMCAST_FIREFOX ?? '/usr/bin/firefox-esr';

// Nothing in the background that would try to reach another host.
const kPreferences = {
  'app.update.enabled': false,
  'browser.safebrowsing.malware.enabled': false,
  'browser.safebrowsing.phishing.enabled': false,
  'datareporting.policy.dataSubmissionEnabled': false,
  'extensions.update.enabled': false,
  'network.captive-portal-service.enabled': false,
  'network.connectivity-service.enabled': false,
  'toolkit.telemetry.enabled': false,
};

// What Firefox reports, naming no address, when a request the service
// worker was answering is cut off, as the tests' next navigation can do
// under load. It came once, at a scenario's end, after every check of the
// page had passed. The same report naming an address still fails a test.
const kInterceptionCutOff = 'Failed to load \u2018\u2019. A ServiceWorker intercepted the request and encountered an unexpected error.';

class FirefoxSession extends Session {
  constructor(browser, page, folder) {
    super('firefox', folder);
    this.browser = browser;
    this.page = page;
    this.errors = [];
    page.on('pageerror', (error) => {
      if (error.message !== kInterceptionCutOff) {
        this.errors.push(error.message);
      }
    });
    page.on('console', (message) => {
      if (message.type() === 'error') {
        this.errors.push(`${message.text()} (${message.location()?.url ?? 'no address'})`);
      }
    });
  }

  evaluate(fn, arg) {
    return this.page.evaluate(fn, arg);
  }

  async navigate(url) {
    await this.page.goto(url, { waitUntil: 'load' });
  }

  async reloadPage() {
    await this.page.reload({ waitUntil: 'load' });
  }

  // Puppeteer clicks the middle of the element's visible part without
  // asking what is on top there, so a tap on an element under the keypad
  // that stays at the bottom of a phone's screen would land on a key.
  // Like Playwright, this taps only where the element itself is hit; like a
  // player, it scrolls a covered element to the middle of the screen first.
  async tap(selector) {
    const clear = await this.page.$eval(selector, (element) => {
      const hit = () => {
        const box = element.getBoundingClientRect();
        const left = Math.max(box.left, 0);
        const right = Math.min(box.right, innerWidth);
        const top = Math.max(box.top, 0);
        const bottom = Math.min(box.bottom, innerHeight);
        if (right <= left || bottom <= top) {
          return false;
        }
        const found = document.elementFromPoint((left + right) / 2, (top + bottom) / 2);
        return found !== null && element.contains(found);
      };
      if (hit()) {
        return true;
      }
      element.scrollIntoView({ block: 'center', behavior: 'instant' });
      return hit();
    });
    if (!clear) {
      throw new Error(`firefox: ${selector} is covered by another element where it would be tapped`);
    }
    await this.page.click(selector);
  }

  typeText(selector, text) {
    return this.page.keyboard.type(text);
  }

  press(key) {
    return this.page.keyboard.press(key);
  }

  resize(size) {
    return this.page.setViewport(size);
  }

  async networkOff(on) {
    await this.page.setOfflineMode(on);
    return true;
  }

  capture(path) {
    return this.page.screenshot({ path });
  }

  nativeErrors() {
    return this.errors;
  }

  shut() {
    return this.browser.close();
  }
}

// blockSiteData: cookies and site data blocked for every site, as a
// player's privacy setting does it. language: the one the browser asks
// pages for.
export async function openFirefox({ viewport, blockSiteData = false, language = 'ja' }) {
  if (!existsSync(kFirefox)) {
    throw new Error(`${kFirefox} is missing: apt-get install firefox-esr`);
  }
  const folder = scratchFolder('firefox');
  try {
    const browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath: kFirefox,
      headless: true,
      userDataDir: join(folder, 'profile'),
      env: browserEnvironment(folder),
      extraPrefsFirefox: {
        ...kPreferences,
        'intl.accept_languages': language,
        ...(blockSiteData ? { 'network.cookie.cookieBehavior': 2 } : {}),
      },
      defaultViewport: viewport,
      protocolTimeout: 120000,
    });
    const page = (await browser.pages())[0] ?? (await browser.newPage());
    // The first tab does not take the default viewport.
    await page.setViewport(viewport);
    return new FirefoxSession(browser, page, folder);
  } catch (error) {
    removeFolder(folder);
    throw error;
  }
}
