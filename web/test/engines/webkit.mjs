// WebKitGTK through its WebDriver (WebKitWebDriver, classic WebDriver) and
// selenium-webdriver, in MiniBrowser on a virtual display (Xvfb): Debian's
// packages webkit2gtk-driver and xvfb. MiniBrowser has no headless mode and
// its window is wider than a phone, so the page lives in a frame of the
// size asked for, in a blank page of the tests' server (/__blank.html, same
// origin); every command but resizing and screenshots runs inside the
// frame.

import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, readlinkSync, writeFileSync } from 'node:fs';
import { basename, delimiter, join } from 'node:path';
import { Builder, By, Key, error as errors } from 'selenium-webdriver';
import { browserEnvironment, ownProcess, removeFolder, scratchFolder } from './scratch.mjs';
import { Session } from './session.mjs';

const kScreen = { width: 1600, height: 1200 };

function needProgram(name, apt) {
  const found = (process.env.PATH ?? '').split(delimiter).some((folder) => existsSync(join(folder, name)));
  if (!found) {
    throw new Error(`${name} is missing: apt-get install ${apt}`);
  }
}

// MiniBrowser sits in the architecture's library folder.
function findMiniBrowser() {
  if (process.env.SKIRMCAST_MINIBROWSER) {
    return process.env.SKIRMCAST_MINIBROWSER;
  }
  for (const folder of readdirSync('/usr/lib')) {
    const path = `/usr/lib/${folder}/webkit2gtk-4.1/MiniBrowser`;
    if (existsSync(path)) {
      return path;
    }
  }
  throw new Error('MiniBrowser is missing (webkit2gtk-4.1/MiniBrowser under /usr/lib): apt-get install webkit2gtk-driver');
}

// The last words of a helper process, for the message when it fails.
function keepTail(stream) {
  let tail = '';
  stream.on('data', (chunk) => {
    tail = (tail + chunk).slice(-2000);
  });
  return () => tail.trim();
}

// Xvfb writes its display number to fd 3 once it accepts clients: no
// display number is guessed, so parallel runs never collide.
async function startDisplay(env) {
  needProgram('Xvfb', 'xvfb');
  const xvfb = ownProcess(
    spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${kScreen.width}x${kScreen.height}x24`, '-nolisten', 'tcp'], {
      env,
      stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
    }),
  );
  const said = keepTail(xvfb.stderr);
  const display = await new Promise((ready, fail) => {
    let text = '';
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) {
        ready(text.trim());
      }
    });
    xvfb.once('error', fail);
    xvfb.once('exit', (code) => fail(new Error(`Xvfb stopped (${code}): ${said()}`)));
  });
  return { xvfb, display: `:${display}` };
}

// The port a process listens on, from the kernel's socket table: the driver
// is started on port 0 and says nothing of the port it took.
function listeningPort(pid) {
  const sockets = new Set();
  for (const fd of readdirSync(`/proc/${pid}/fd`)) {
    try {
      const link = readlinkSync(`/proc/${pid}/fd/${fd}`).match(/^socket:\[(\d+)\]$/);
      if (link) {
        sockets.add(link[1]);
      }
    } catch {
      // Closed meanwhile.
    }
  }
  for (const line of readFileSync('/proc/net/tcp', 'utf8').split('\n').slice(1)) {
    const fields = line.trim().split(/\s+/);
    // State 0A: listening.
    if (fields[3] === '0A' && sockets.has(fields[9])) {
      return Number.parseInt(fields[1].split(':')[1], 16);
    }
  }
  return 0;
}

async function startDriver(env) {
  needProgram('WebKitWebDriver', 'webkit2gtk-driver');
  const driver = ownProcess(spawn('WebKitWebDriver', ['--host=127.0.0.1', '--port=0'], { env, stdio: ['ignore', 'ignore', 'pipe'] }));
  const said = keepTail(driver.stderr);
  const end = Date.now() + 20000;
  for (;;) {
    if (driver.exitCode !== null) {
      throw new Error(`WebKitWebDriver stopped (${driver.exitCode}): ${said()}`);
    }
    const port = listeningPort(driver.pid);
    if (port) {
      return { driver, port };
    }
    if (Date.now() > end) {
      throw new Error(`WebKitWebDriver took no port: ${said()}`);
    }
    await new Promise((done) => setTimeout(done, 50));
  }
}

const kKeys = { Backspace: Key.BACK_SPACE, End: Key.END, Enter: Key.ENTER, Tab: Key.TAB };

// A WebDriver command waits on the browser with no end of its own: one that
// hangs fails, naming itself, rather than holding the run.
const kCommandTime = 90000;

function deadline(what, work, time = kCommandTime) {
  let timer;
  return Promise.race([
    work.finally(() => clearTimeout(timer)),
    new Promise((_, fail) => {
      timer = setTimeout(() => fail(new Error(`webkit: ${what} took over ${time / 1000} s`)), time);
    }),
  ]);
}

class WebKitSession extends Session {
  constructor(webdriver, processes, folder, viewport) {
    super('webkit', folder);
    this.driver = webdriver;
    this.processes = processes;
    this.size = viewport;
    this.origin = null;
  }

  evaluate(fn, arg) {
    return deadline(`running ${String(fn).slice(0, 60)}`, this.driver.executeScript(`return (${fn}).call(null, arguments[0]);`, arg ?? null));
  }

  async #intoFrame() {
    await this.driver.switchTo().frame(await this.driver.findElement(By.css('iframe')));
  }

  async #onTop(work) {
    await this.driver.switchTo().defaultContent();
    try {
      return await work();
    } finally {
      await this.#intoFrame();
    }
  }

  // A new frame each time: a full load, as a new visit is.
  async navigate(url) {
    await deadline(`opening ${url}`, (async () => {
      const { origin } = new URL(url);
      await this.driver.switchTo().defaultContent();
      if (this.origin !== origin) {
        await this.driver.get(`${origin}/__blank.html`);
        this.origin = origin;
      }
      await this.driver.executeScript(
        `const [url, width, height] = arguments;
         return new Promise((loaded, failed) => {
           document.querySelector('iframe')?.remove();
           const frame = document.createElement('iframe');
           frame.style.width = width + 'px';
           frame.style.height = height + 'px';
           frame.addEventListener('load', () => loaded(true), { once: true });
           frame.addEventListener('error', () => failed(new Error('the frame did not load')), { once: true });
           frame.src = url;
           document.body.append(frame);
         });`,
        url,
        this.size.width,
        this.size.height,
      );
      await this.#intoFrame();
    })());
  }

  // As reloadPage: a navigation started inside the driver's script can
  // leave WebKit's driver waiting on the old document (seen now and then
  // under load), so fn runs from a timer of its own. Whatever fn does, it
  // still does in one task.
  async navigateBy(fn) {
    await this.collectProbe();
    await deadline(
      'scheduling a navigation',
      this.driver.executeScript(`window.__skirmcastLeaving = true; setTimeout(() => (${fn}).call(null), 0); return true;`),
    );
    await this.waitFor(() => !window.__skirmcastLeaving && document.readyState === 'complete', undefined, 'the next document');
  }

  async reloadPage() {
    await this.evaluate(() => {
      window.__skirmcastLeaving = true;
      setTimeout(() => location.reload(), 0);
    });
    await this.waitFor(() => !window.__skirmcastLeaving && document.readyState === 'complete', undefined, 'the reloaded document');
  }

  async tap(selector) {
    await deadline(`tapping ${selector}`, (async () => {
      const element = await this.driver.findElement(By.css(selector));
      try {
        await element.click();
      } catch (error) {
        if (!(error instanceof errors.ElementClickInterceptedError)) {
          throw error;
        }
        // WebDriver scrolls the element just into view, where the keypad that
        // stays at the bottom of a phone's screen may cover it; a player
        // scrolls it further up.
        await this.driver.executeScript('arguments[0].scrollIntoView({ block: "center" });', element);
        await element.click();
      }
    })());
  }

  // The field has the focus already, so its selection stays and the keys
  // replace it.
  async typeText(selector, text) {
    await deadline(`typing into ${selector}`, (async () => {
      await (await this.driver.findElement(By.css(selector))).sendKeys(text);
    })());
  }

  async press(key) {
    await deadline(`pressing ${key}`, (async () => {
      await this.driver.actions().sendKeys(kKeys[key] ?? key).perform();
    })());
  }

  async resize(size) {
    await deadline('resizing the frame', (async () => {
      this.size = size;
      await this.#onTop(() =>
        this.driver.executeScript(
          `const frame = document.querySelector('iframe');
           frame.style.width = arguments[0] + 'px';
           frame.style.height = arguments[1] + 'px';`,
          size.width,
          size.height,
        ),
      );
    })());
  }

  // WebKitGTK's WebDriver has no network switch: the stopped server is what
  // takes the page offline (the scenario stops it and checks that nothing
  // answers on its port).
  async networkOff() {
    return false;
  }

  // WebKitGTK's driver (in the non-composited mode these tests run it in)
  // takes a screenshot from the page's next paint. A page that has drawn
  // nothing for about five seconds draws nothing more until something
  // changes, and the command then never returns: a still page, not the
  // number of record changes before it (a long scenario only makes a pause
  // likelier). So the frame repaints something invisible, a transparent
  // outline toggled every frame, until the picture has come. A command that
  // hangs all the same fails by its deadline, naming itself.
  async capture(path) {
    await this.evaluate(() => {
      const root = document.documentElement;
      window.__skirmcastRepaint = true;
      const step = () => {
        if (window.__skirmcastRepaint) {
          root.style.outline = root.style.outline ? '' : '1px solid transparent';
          requestAnimationFrame(step);
        } else {
          root.style.removeProperty('outline');
        }
      };
      requestAnimationFrame(step);
    });
    try {
      const png = await deadline(
        `the screenshot ${basename(path)}`,
        this.#onTop(async () => (await this.driver.findElement(By.css('iframe'))).takeScreenshot()),
      );
      writeFileSync(path, Buffer.from(png, 'base64'));
    } finally {
      await this.evaluate(() => {
        window.__skirmcastRepaint = false;
      });
    }
  }


  // Classic WebDriver tells nothing of the console: the probe is all.
  nativeErrors() {
    return [];
  }

  async shut() {
    try {
      await deadline('closing the browser', this.driver.quit());
    } finally {
      for (const child of this.processes) {
        child.kill();
      }
      await Promise.all(this.processes.map((child) => (child.exitCode === null ? new Promise((done) => child.once('exit', done)) : null)));
    }
  }
}

// WebKitGTK asks pages for the language of its locale, and a locale the
// system lacks counts as English. The session makes its own (with
// localedef, from Debian's locales package) in its folder, so that the
// system's locales stay as they are. In a Japanese locale GTK would type
// through the X input method, which this display lacks (typed capitals
// come out small): the session keeps GTK's own simple one.
const kLocales = { ja: 'ja_JP', en: 'en_US' };

function localeEnvironment(folder, language) {
  const name = `${kLocales[language]}.UTF-8`;
  const locales = join(folder, 'locales');
  mkdirSync(locales, { recursive: true });
  const made = spawnSync('localedef', ['-i', kLocales[language], '-f', 'UTF-8', join(locales, name)], { stdio: 'ignore' });
  if (made.error || !existsSync(join(locales, name))) {
    throw new Error(`cannot make the ${name} locale for WebKit: apt-get install locales`);
  }
  return { LOCPATH: locales, LANG: name, LC_ALL: name, LANGUAGE: language, GTK_IM_MODULE: 'gtk-im-context-simple' };
}

// language: the one the browser asks pages for.
export async function openWebKit({ viewport, language = 'ja' }) {
  const miniBrowser = findMiniBrowser();
  const folder = scratchFolder('webkit');
  const processes = [];
  try {
    // With no GPU, the compositor's layers come out black in screenshots.
    const env = { ...browserEnvironment(folder), WEBKIT_DISABLE_COMPOSITING_MODE: '1', ...localeEnvironment(folder, language) };
    const { xvfb, display } = await startDisplay(env);
    processes.push(xvfb);
    env.DISPLAY = display;
    const { driver, port } = await startDriver(env);
    processes.push(driver);
    // usingServer: selenium's own driver manager never runs.
    const webdriver = await new Builder()
      .usingServer(`http://127.0.0.1:${port}`)
      .withCapabilities({
        browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] },
      })
      .build();
    await webdriver.manage().setTimeouts({ script: 60000, pageLoad: 60000 });
    await webdriver.manage().window().setRect({ x: 0, y: 0, width: kScreen.width - 100, height: kScreen.height - 100 });
    return new WebKitSession(webdriver, processes, folder, viewport);
  } catch (error) {
    for (const child of processes) {
      child.kill();
    }
    removeFolder(folder);
    throw error;
  }
}
