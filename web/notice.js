// What the page tells the player when the game cannot run, or runs without
// something: the message over the screen, where the first failure stays (it
// is the one that says why), and a plain line under the screen. Until the
// game shows its first picture every failure of the page is such a message
// (a script that does not load, an error thrown), never a black screen.
'use strict';

const QuibRollNotice = (() => {
  let stopped = false;
  let running = false;

  const notLoaded = (name) =>
    `The page could not load ${name}: reload it, or check that ${name} is beside index.html on the server.`;

  function stop(text) {
    if (stopped) return;
    stopped = true;
    const box = document.getElementById('message');
    box.hidden = false;
    box.textContent = text;
  }

  // A script that does not load says so on its element only: the capture
  // on the window hears it.
  addEventListener('error', (event) => {
    if (event.target instanceof HTMLScriptElement) {
      stop(notLoaded(event.target.src.split('/').pop()));
    } else if (!running && event.target === window) {
      stop(`The page failed as it loaded: ${event.message}`);
    }
  }, true);
  addEventListener('unhandledrejection', (event) => {
    if (!running) stop(`The page failed as it loaded: ${event.reason?.message ?? event.reason}`);
  });

  return {
    stop,
    notLoaded,
    stopped: () => stopped,
    // The game runs: from now on a failure of the page is the console's.
    running() { running = true; },
    say(text) {
      const line = document.getElementById('notice');
      line.hidden = false;
      line.textContent = text;
    },
  };
})();
window.QuibRollNotice = QuibRollNotice;
