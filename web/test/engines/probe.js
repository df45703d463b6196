// Served only by the tests' server, ahead of the page's own scripts: it
// records what would reach the console as an error, so that engines whose
// automation reports no console (classic WebDriver) are held to the same
// "no page error" as the others.
(() => {
  // A page asked for with ?storage=blocked or ?storage=full meets storage
  // as a browser refuses it: reading it throws, as with site data blocked;
  // writing throws, as on a full disk. Set here, before any of the page's
  // scripts runs, in every engine alike.
  const refusal = new URLSearchParams(location.search).get('storage');
  if (refusal === 'blocked') {
    for (const name of ['localStorage', 'sessionStorage']) {
      Object.defineProperty(window, name, {
        configurable: true,
        get() {
          throw new DOMException('The operation is insecure.', 'SecurityError');
        },
      });
    }
  } else if (refusal === 'full') {
    Storage.prototype.setItem = function setItem() {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    };
  }
  const seen = [];
  Object.defineProperty(window, '__skirmcastProbe', { value: seen });
  // Captured, so that a file that fails to load (its error event does not
  // bubble) is recorded too.
  window.addEventListener(
    'error',
    (event) => {
      const target = event.target;
      seen.push(
        target && target !== window && 'src' in target
          ? `could not load ${target.src || target.href}`
          : `${event.message} (${event.filename}:${event.lineno})`,
      );
    },
    true,
  );
  window.addEventListener('unhandledrejection', (event) => {
    const reason = event.reason;
    seen.push(`unhandled rejection: ${reason && reason.message ? reason.message : String(reason)}`);
  });
})();
