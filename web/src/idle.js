// Work for a quiet moment of the page's thread. Where the browser cannot
// say when it is idle (WebKit has no requestIdleCallback), right after the
// next frame is drawn: what the player sees first is never held up.

// Returns a function that cancels the work if it has not run yet.
export function whenIdle(work, { timeout }) {
  if (typeof requestIdleCallback === 'function') {
    const id = requestIdleCallback(work, { timeout });
    return () => cancelIdleCallback(id);
  }
  let timer = 0;
  const frame = requestAnimationFrame(() => {
    timer = setTimeout(work, 0);
  });
  return () => {
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
}

// Work for the moment after the next frame is drawn: what a tap shows
// first is not held up by it. A page out of sight draws no frames: the
// work then runs a moment later all the same.
export function afterFrame(work) {
  let done = false;
  const once = () => {
    if (!done) {
      done = true;
      clearTimeout(timer);
      work();
    }
  };
  const timer = setTimeout(once, 100);
  requestAnimationFrame(() => setTimeout(once, 0));
}
