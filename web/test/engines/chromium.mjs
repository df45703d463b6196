// Chromium through playwright-core (the DevTools protocol).

import { launchPersistent } from '../browser.mjs';
import { Session } from './session.mjs';

class ChromiumSession extends Session {
  constructor(context, page) {
    super('chromium', null);
    this.context = context;
    this.page = page;
    this.errors = [];
    page.on('pageerror', (error) => this.errors.push(error.message));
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
    await this.page.goto(url);
  }

  async reloadPage() {
    await this.page.reload();
  }

  tap(selector) {
    return this.page.click(selector);
  }

  typeText(selector, text) {
    return this.page.keyboard.type(text);
  }

  press(key) {
    return this.page.keyboard.press(key);
  }

  resize(size) {
    return this.page.setViewportSize(size);
  }

  async networkOff(on) {
    await this.context.setOffline(on);
    return true;
  }

  capture(path) {
    return this.page.screenshot({ path });
  }

  nativeErrors() {
    return this.errors;
  }

  shut() {
    return this.context.close();
  }
}

export async function openChromium({ viewport, blockSiteData = false, language = 'ja' }) {
  const context = await launchPersistent(viewport, { blockSiteData, language });
  const page = context.pages()[0] ?? (await context.newPage());
  // The profile's folder goes when the context closes (browser.mjs).
  return new ChromiumSession(context, page);
}
