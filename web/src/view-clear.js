// Clearing the record: asked first, and undone with one button
// (「元に戻す」) until the record changes again. Where the device keeps no
// record, the question says that the button is then the only way back.

import { byId } from './dom.js';

let offered = false;

// actions: { clear(), restore(), kept() } — kept(): whether the device is
// keeping the record (and so the cleared run among the recent ones).
export function bindClear(actions) {
  const dialog = byId('clear-dialog');
  byId('clear').addEventListener('click', () => {
    byId('clear-not-kept').hidden = actions.kept();
    dialog.showModal();
  });
  byId('clear-cancel').addEventListener('click', () => dialog.close());
  byId('clear-confirm').addEventListener('click', () => {
    dialog.close();
    actions.clear();
    offered = true;
    byId('cleared').hidden = false;
    // The clear key has just been disabled under the focus.
    byId('restore').focus();
  });
  byId('restore').addEventListener('click', () => {
    withdrawRestore();
    actions.restore();
    byId('clear').focus();
  });
}

// The record changed after the clear: there is nothing left to undo.
export function withdrawRestore() {
  if (offered) {
    offered = false;
    byId('cleared').hidden = true;
  }
}
