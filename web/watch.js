// Watching a recording (?watch, or a shared link's #run=): the playback's
// buttons and its status line, shown once the game plays the recording.
// The page loads this only to watch.
// The buttons give the playback keys, the window's: Space pause, - slower,
// + faster, . one frame while paused, N the next hole. While a recording is
// watched every key goes to the playback (web_platform.cpp), never to the game.
'use strict';

const QuibRollWatch = (() => {
  // ?watch, or a session shared as a link (#run=, app.js).
  const watching = new URLSearchParams(location.search).has('watch') || location.hash.startsWith('#run=');
  // What the tests look at: the status shown, the frames run when it came,
  // and how often the game has looked again while it stood still in a pause.
  const state = { watching, status: '', frames: 0, heldLooks: 0 };
  const panel = document.getElementById('playback');
  const line = document.getElementById('playback-status');
  panel.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (button) press(button.dataset.place, button.dataset.meaning, 0, false);
  });
  return {
    watching,
    state,
    show(status, frames, held) {
      state.status = status;
      state.frames = frames;
      if (held) state.heldLooks++;
      line.textContent = status;
      panel.hidden = false;
    },
  };
})();
