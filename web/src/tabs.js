// The three views behind their tabs; arrow keys move between the tabs. The
// chosen view is kept for the next visit: a player who reads the table
// mid-run finds it again after a reload.

const kViewKey = 'skirmcast.view';

function storedView() {
  try {
    return localStorage.getItem(kViewKey);
  } catch {
    return null;
  }
}

function keepView(panel) {
  try {
    localStorage.setItem(kViewKey, panel);
  } catch {
    // Not kept: the first view comes back on the next visit, nothing worse.
  }
}

// onShow(panelId) is told when a view comes on screen.
export function bindTabs(onShow) {
  const tabs = [...document.querySelectorAll('[role="tab"]')];
  const select = (chosen, keep = true) => {
    for (const tab of tabs) {
      const selected = tab === chosen;
      tab.setAttribute('aria-selected', String(selected));
      tab.tabIndex = selected ? 0 : -1;
      document.getElementById(tab.getAttribute('aria-controls')).hidden = !selected;
    }
    const panel = chosen.getAttribute('aria-controls');
    if (keep) {
      keepView(panel);
    }
    onShow(panel);
  };
  tabs.forEach((tab, i) => {
    tab.addEventListener('click', () => select(tab));
    tab.addEventListener('keydown', (event) => {
      const step = { ArrowRight: 1, ArrowLeft: -1 }[event.key];
      if (step) {
        const next = tabs[(i + step + tabs.length) % tabs.length];
        select(next);
        next.focus();
      }
    });
  });
  const kept = tabs.find((tab) => tab.getAttribute('aria-controls') === storedView());
  if (kept) {
    select(kept, false);
  }
}
