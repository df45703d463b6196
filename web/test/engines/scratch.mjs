// What the browser tests leave on the machine: nothing. Every folder made
// here (browser profiles, the browsers' home, cache and temporary files)
// and every process started here goes when its session closes, and, should
// a test fail or the run be interrupted, when this process exits.

import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const folders = new Set();
const processes = new Set();

export function scratchFolder(name) {
  const folder = mkdtempSync(join(tmpdir(), `skirmcast-${name}-`));
  folders.add(folder);
  return folder;
}

export function removeFolder(folder) {
  // A browser that has just quit may still be writing its last files.
  rmSync(folder, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  folders.delete(folder);
}

// A child process that must not outlive this one.
export function ownProcess(child) {
  processes.add(child);
  child.once('exit', () => processes.delete(child));
  return child;
}

// Browsers keep caches, crash reports and settings under the user's home
// and the XDG folders, and temporary files under TMPDIR: all of it goes to
// the session's own folder instead.
export function browserEnvironment(folder) {
  const place = (name) => {
    const path = join(folder, name);
    mkdirSync(path, { recursive: true });
    return path;
  };
  return {
    ...process.env,
    HOME: place('home'),
    XDG_CONFIG_HOME: place('home/.config'),
    XDG_CACHE_HOME: place('home/.cache'),
    XDG_DATA_HOME: place('home/.local/share'),
    TMPDIR: place('tmp'),
  };
}

process.once('exit', () => {
  for (const child of processes) {
    child.kill('SIGKILL');
  }
  for (const folder of folders) {
    try {
      // A browser killed just now may still be writing its last files.
      rmSync(folder, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
    } catch (error) {
      console.error(`could not remove ${folder}: ${error.message}`);
    }
  }
});
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  process.once(signal, () => process.exit(128 + { SIGINT: 2, SIGTERM: 15, SIGHUP: 1 }[signal]));
}
