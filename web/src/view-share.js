// Sharing the record: the installed app shows no address bar, so the link
// to the record (the page's address with the record in it) is copied with
// a button, or handed to the device's share sheet where the browser has
// one. Where the clipboard refuses, the link stands in a field to copy by
// hand.

import { byId, setHidden } from './dom.js';
import { words } from './words.js';

const kNoteTime = 4000;
let noteTimer = 0;

// A success goes after a moment; a failure stays beside its field.
function say(text, stays = false) {
  const note = byId('link-note');
  clearTimeout(noteTimer);
  note.textContent = text;
  note.hidden = false;
  if (!stays) {
    noteTimer = setTimeout(() => {
      note.hidden = true;
    }, kNoteTime);
  }
}

async function copyLink(link) {
  const field = byId('link-field');
  field.value = link;
  try {
    await navigator.clipboard.writeText(link);
    field.hidden = true;
    say(words().linkCopied);
  } catch {
    field.hidden = false;
    field.focus();
    field.select();
    say(words().copyLinkFailed, true);
  }
}

// link(): the link to the record on screen.
export function bindShare(link) {
  byId('copy-link').addEventListener('click', () => copyLink(link()));
  const share = byId('share');
  if (typeof navigator.share === 'function') {
    share.hidden = false;
    share.addEventListener('click', () => {
      // Dismissing the sheet is no failure.
      navigator.share({ title: words().shareTitle, url: link() }).catch(() => {});
    });
  }
}

// A link shown for copying by hand belongs to the record it was made for.
export function forgetLink() {
  clearTimeout(noteTimer);
  setHidden(byId('link-field'), true);
  setHidden(byId('link-note'), true);
}
