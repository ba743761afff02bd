// The touch keys and the page laid out for thumbs. Held upright, the picture
// is as wide as the screen and the two groups of keys are under it, the
// cross under the left thumb; held sideways, the picture is as tall as the
// screen with a group on each side. A desktop with a touch screen is laid
// out sideways with room kept for the bar. Whichever way shows the larger
// picture is taken. A tap on the picture is Space, the key the game takes
// as "any key" wherever it waits for one and that is a command nowhere else.
// The keys go to the game through page.js (press, gameRuns, layOut).
'use strict';

const QuibRollTouch = (() => {
  const stage = document.getElementById('stage');
  const pad = document.getElementById('pad');
  const help = document.getElementById('touch-help');
  const kLeast = 44;  // CSS pixels: the least a thumb hits surely
  const kMost = 64;
  const kGap = 6;
  const kColumns = 3;
  const kRows = 6;
  const coarse = matchMedia('(pointer: coarse)');
  const group = (key) => kColumns * key + (kColumns - 1) * kGap;
  const column = (key) => kRows * key + (kRows - 1) * kGap;

  // The letters, for the initials, in place of the keys while shown: A to M
  // and Backspace under the left thumb, N to Z and Done under the right.
  function letters(id, from, to, last) {
    const side = document.createElement('div');
    side.id = id;
    side.className = 'thumb letters';
    for (let code = from.charCodeAt(0); code <= to.charCodeAt(0); code++) {
      const button = document.createElement('button');
      const letter = String.fromCharCode(code);
      button.dataset.place = 'Key' + letter;
      button.dataset.meaning = letter.toLowerCase();
      button.textContent = letter;
      side.append(button);
    }
    side.append(last);
    pad.append(side);
  }
  const backspace = document.createElement('button');
  Object.assign(backspace.dataset, { place: 'Backspace', meaning: 'Backspace' });
  backspace.title = 'Backspace: the initials again from the first';
  backspace.innerHTML = '&#9003;';
  const done = document.createElement('button');
  done.id = 'letters-done';
  done.type = 'button';
  done.className = 'wide page-key';
  done.textContent = 'Done';
  letters('letters-left', 'A', 'M', backspace);
  letters('letters-right', 'N', 'Z', done);

  // The room the upright way leaves the picture in a screen of width x
  // height, and the keys' size; and the same sideways, `kept` pixels kept
  // free under it for the bar.
  function upright(width, height, top) {
    let pictureWidth = width;
    let pictureHeight = width * 3 / 4;
    let key = Math.min((width - 7 * kGap) / 6, (height - top - pictureHeight - 8 - 6 * kGap) / kRows);
    if (key < kLeast) {
      key = kLeast;
      pictureHeight = Math.max(0, height - top - 8 - kGap - column(key));
      pictureWidth = Math.min(width, pictureHeight * 4 / 3);
    }
    return { way: 'upright', room: [pictureWidth, pictureHeight], key };
  }
  function sideways(width, height, top, kept) {
    let pictureHeight = height - top - kept;
    let pictureWidth = pictureHeight * 4 / 3;
    let key = Math.min(((width - pictureWidth) / 2 - 4 * kGap) / kColumns, (pictureHeight - 5 * kGap) / kRows);
    if (key < kLeast) {
      key = kLeast;
      pictureWidth = Math.max(0, width - 2 * (group(key) + 2 * kGap));
      pictureHeight = Math.min(pictureHeight, pictureWidth * 3 / 4);
    }
    return { way: 'sideways', room: [pictureWidth, pictureHeight], key };
  }

  // Once the game has ended with the touch keys shown, its end takes their
  // place in the same layout.
  let endedWithKeys = false;

  // Lays the stage out for the keys, and gives the room for the picture, or
  // null without the touch keys.
  function arrange(full) {
    const keys = !pad.hidden || endedWithKeys;
    // The bar's controls are a thumb's size on a touch screen, keys or none.
    document.body.classList.toggle('touching', keys || coarse.matches);
    stage.classList.remove('upright', 'sideways');
    document.getElementById('leave-fullscreen').hidden = !full || !pad.hidden;
    document.getElementById('pad-fullscreen').textContent = full ? 'Exit' : 'Full';
    if (!keys) return null;
    const width = full ? innerWidth : document.documentElement.clientWidth;
    const height = innerHeight;
    const top = full ? 0 : 8;  // the page's margin above the picture
    // A screen tall enough keeps the bar in sight under a picture laid sideways.
    const bar = document.getElementById('bar').getBoundingClientRect();
    const kept = !full && height >= 600 ? Math.ceil(bar.bottom - stage.getBoundingClientRect().bottom) + 8 : 0;
    const ways = [upright(width, height, top), sideways(width, height, full || kept ? top : 0, kept)];
    const chosen = ways[1].room[0] > ways[0].room[0] ? ways[1] : ways[0];
    stage.classList.add(chosen.way);
    document.body.classList.toggle('sideways', chosen.way === 'sideways' && !kept);
    const key = Math.floor(Math.min(kMost, chosen.key));
    stage.style.setProperty('--key', key + 'px');
    stage.style.setProperty('--gap', kGap + 'px');
    return chosen.room;
  }

  // A key down types at once; the page's own keys answer the tap, for only
  // a finished tap lets a page go full screen.
  // A letter typed while a gamepad has the key picker open is the picker's
  // key: the picker closes, and the letters with it.
  pad.addEventListener('pointerdown', (event) => {
    const button = event.target.closest('button');
    if (!button) return;
    event.preventDefault();
    startSound();
    if (!button.dataset.place) return;
    press(button.dataset.place, button.dataset.meaning, 0, false);
    if (button.closest('.letters') && gameRuns() && Module._quibroll_picker_open()) Module._quibroll_picker_close();
  });
  pad.addEventListener('contextmenu', (event) => event.preventDefault());
  let letteredByPicker = false;
  const lettering = (shown) => pad.classList.toggle('lettering', shown);
  document.getElementById('letters-toggle').addEventListener('click', () => lettering(true));
  done.addEventListener('click', () => {
    lettering(false);
    if (gameRuns()) Module._quibroll_picker_close();
  });
  document.getElementById('pad-fullscreen').addEventListener('click', () => toggleFullScreen());
  document.getElementById('leave-fullscreen').addEventListener('click', () => toggleFullScreen());
  document.getElementById('touch-help-toggle').addEventListener('click', () => { help.hidden = !help.hidden; });
  document.getElementById('touch-help-close').addEventListener('click', () => { help.hidden = true; });

  // A tap on the picture: a key of the key picker where it is open (a
  // gamepad opened it), Space anywhere else.
  const canvas = document.getElementById('screen');
  canvas.addEventListener('click', (event) => {
    if (!gameRuns()) return;
    startSound();
    if (Module._quibroll_picker_open()) {
      const box = canvas.getBoundingClientRect();
      const key = Module._quibroll_picker_touch((event.clientX - box.left) / box.width,
                                                (event.clientY - box.top) / box.height);
      if (key >= 0) pcKeys.push(key);
      return;
    }
    press('Space', ' ', 0, false);
  });

  // The bar's room, kept under a picture laid sideways, changes as lines
  // come and go above it and as the bar gains a button.
  const watched = new ResizeObserver(() => { if (typeof layOut === 'function') layOut(); });
  for (const id of ['notice', 'playback', 'bar']) watched.observe(document.getElementById(id));

  function showPad(shown) {
    pad.hidden = !shown;
    layOut();
  }

  return {
    arrange,
    // The key picker, opened by a gamepad, on a touch screen: its letters
    // are shown under the thumbs too, where a finger hits them surely, for
    // as long as it is open (letters the player had shown stay).
    pickerShown(open) {
      if (pad.hidden) return;
      if (open) {
        letteredByPicker = !pad.classList.contains('lettering');
        lettering(true);
      } else if (letteredByPicker) {
        letteredByPicker = false;
        lettering(false);
      }
    },
    showPad,
    shown: () => !pad.hidden,
    // The game's end: said beside the picture, never over its text, with the
    // way to play again. The keys, which nothing takes any more, make room.
    ended(text) {
      endedWithKeys = !pad.hidden;
      pad.hidden = true;
      help.hidden = true;
      document.getElementById('ended-text').textContent = text;
      document.getElementById('ended').hidden = false;
      layOut();
    },
  };
})();
window.QuibRollTouch = QuibRollTouch;
document.getElementById('play-again').addEventListener('click', () => location.reload());
