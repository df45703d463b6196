// One browser, driven the same way whatever its engine: the scenarios speak
// only this, so that one scenario file runs in every engine. Elements are
// found by CSS selector (stable hooks: ids and data-testid), which every
// automation protocol answers quickly.
//
// An engine supplies: navigate(url), reloadPage(), tap(selector),
// typeText(selector, text) (into the field that has the focus), press(key),
// evaluate(fn, arg), resize(size), networkOff(on), capture(path),
// nativeErrors(), shut().

import { mkdirSync } from 'node:fs';
import { kArtifacts } from '../paths.mjs';
import { removeFolder } from './scratch.mjs';

const kPoll = 25;

export class Session {
  // folder: what the session made on disk, removed when it closes (null
  // when the engine's launcher removes its own).
  constructor(name, folder) {
    this.name = name;
    this.folder = folder;
    this.probed = [];
  }

  // A page function run in the page: fn is serialized, so it may use its
  // one argument and nothing else from here.
  async evaluate(fn, arg) {
    throw new Error(`${this.name}: evaluate is not implemented (${fn}, ${arg})`);
  }

  async goto(url) {
    await this.collectProbe();
    await this.navigate(url);
  }

  // Nothing stored for the site at base: cleared from a blank page of its
  // origin, where no page of ours runs that could write it back.
  async forgetSite(base) {
    await this.goto(`${base}__blank.html`);
    await this.evaluate(() => {
      localStorage.clear();
      sessionStorage.clear();
    });
  }

  async reload() {
    await this.collectProbe();
    await this.reloadPage();
  }

  // Runs fn in the page, which leaves the document (a reload from within a
  // tap, say), and waits for the next document to load.
  async navigateBy(fn) {
    await this.collectProbe();
    await this.evaluate(() => {
      window.__skirmcastLeaving = true;
    });
    try {
      await this.evaluate(fn);
    } catch {
      // The document may go away before the call returns.
    }
    await this.waitFor(() => !window.__skirmcastLeaving && document.readyState === 'complete', undefined, 'the next document');
  }

  // Polls a page function until it returns something truthy.
  async waitFor(fn, arg, what = String(fn), timeout = 30000) {
    const end = Date.now() + timeout;
    let last = null;
    for (;;) {
      try {
        const result = await this.evaluate(fn, arg);
        if (result) {
          return result;
        }
      } catch (error) {
        // Between two documents there is none to ask.
        last = error;
      }
      if (Date.now() > end) {
        throw new Error(`${this.name}: waited ${timeout} ms for ${what}${last ? ` (${last.message})` : ''}`);
      }
      await new Promise((done) => setTimeout(done, kPoll));
    }
  }

  // What one element holds; the page runs no code but this (its policy
  // forbids building functions from text).
  async #read(selector, what, arg) {
    const found = await this.evaluate(
      ([s, w, a]) => {
        const element = document.querySelector(s);
        if (!element) {
          return null;
        }
        switch (w) {
          case 'text':
            return { value: element.textContent };
          case 'value':
            return { value: element.value };
          case 'checked':
            return { value: element.checked };
          case 'attribute':
            return { value: element.getAttribute(a) };
          case 'visible':
            return { value: element.getClientRects().length > 0 };
          case 'select':
            element.focus();
            element.select();
            return { value: true };
          case 'end':
            element.focus();
            element.setSelectionRange(element.value.length, element.value.length);
            return { value: true };
          default:
            throw new Error(`nothing to read as ${w}`);
        }
      },
      [selector, what, arg ?? null],
    );
    if (!found) {
      throw new Error(`${this.name}: nothing matches ${selector}`);
    }
    return found.value;
  }

  text(selector) {
    return this.#read(selector, 'text');
  }

  value(selector) {
    return this.#read(selector, 'value');
  }

  checked(selector) {
    return this.#read(selector, 'checked');
  }

  attribute(selector, name) {
    return this.#read(selector, 'attribute', name);
  }

  // Laid out, as a player would see it if scrolled to.
  visible(selector) {
    return this.#read(selector, 'visible');
  }

  texts(selector) {
    return this.evaluate((s) => Array.from(document.querySelectorAll(s), (element) => element.textContent), selector);
  }

  count(selector) {
    return this.evaluate((s) => document.querySelectorAll(s).length, selector);
  }

  // Replaces the field's text as typed on a keyboard.
  async fill(selector, text) {
    await this.#read(selector, 'select');
    await (text === '' ? this.press('Backspace') : this.typeText(selector, text));
  }

  // Types at the end of the field's text.
  async type(selector, text) {
    await this.#read(selector, 'end');
    await this.typeText(selector, text);
  }

  // Keys for the page itself, not for a field.
  async pressOnPage(...keys) {
    await this.evaluate(() => document.activeElement?.blur());
    for (const key of keys) {
      await this.press(key);
    }
  }

  // true: the engine's network is off too; false: it has no switch, and only
  // the stopped server makes the page offline.
  setOffline(on) {
    return this.networkOff(on);
  }

  async screenshot(name) {
    mkdirSync(kArtifacts, { recursive: true });
    const path = `${kArtifacts}/${this.name}-${name}.png`;
    // What the last command changed, drawn.
    await this.evaluate(() => new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(drawn))));
    await this.capture(path);
    return path;
  }

  // The probe's records of a document are taken before it goes.
  async collectProbe() {
    let found;
    try {
      found = await this.evaluate(() => [location.href, window.__skirmcastProbe ? window.__skirmcastProbe.splice(0) : null]);
    } catch {
      return;
    }
    const [url, seen] = found;
    if (!/^https?:/.test(url) || url.endsWith('/__blank.html')) {
      return;
    }
    if (seen === null) {
      this.probed.push(`the probe is missing from ${url}`);
    } else {
      this.probed.push(...seen);
    }
  }

  // Every page error since the last call: the probe's, and what the engine
  // itself reports (uncaught errors, console errors).
  async takeErrors() {
    await this.collectProbe();
    const errors = [...this.probed, ...this.nativeErrors().splice(0)];
    this.probed = [];
    return errors;
  }

  async close() {
    try {
      await this.shut();
    } finally {
      if (this.folder) {
        removeFolder(this.folder);
      }
    }
  }
}
