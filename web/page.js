// The page around the game: the canvas and its frame, the keys, the gamepads
// and the touch keys, the sound, the files kept in IndexedDB, and the controls of the bar.
// The game itself (quibroll.js and quibroll.wasm) calls QuibRollPage.
'use strict';

const address = new URLSearchParams(location.search);
const canvas = document.getElementById('screen');
const frame = document.getElementById('frame');
const stage = document.getElementById('stage');  // the picture and its touch keys: what goes full screen
const picture = document.createElement('canvas');  // the PC's picture, one pixel a pixel
// The key picker's rows, laid over the bottom of the picture while it is
// open: on the screen only, never in a screenshot.
const cover = { canvas: document.createElement('canvas'), top: 0, shown: false };
// A recording watched plays in a folder of its own in memory, laid down from
// the recording's files: the player's kept files are neither read nor written.
// Watching: ?watch, or a session shared as a link (#run=, app.js).
const watching = address.has('watch') || location.hash.startsWith('#run=');
// Racing a ghost: ?race (a file picked, kept for the tab), ?race=URL (a
// league's run), or a shared link's #race= (app.js).
const racing = !watching && (address.has('race') || location.hash.startsWith('#race='));
const dataFolder = watching ? '/watching' : '/data';
const settings = {
  get: (name, fallback) => QuibRollStorage.local.get('quibroll-' + name) ?? fallback,
  set: (name, value) => QuibRollStorage.local.set('quibroll-' + name, value),
};

// What the tests look at: the tones asked for, the moment the game is held at
// in stepped mode, the first frame's time.
const quibroll = {
  tones: [],
  frames: 0,
  firstFrameAt: null,
  limit: address.has('step') ? 0 : -1,
  heldAt: -1,
  emulated: 0,  // emulated ns at the platform's last look, and when (ms)
  emulatedSeenAt: 0,
  ended: null,
  padReads: 0,  // how often the gamepads have been read
  pickerShown: false,
  layout: null,  // how the picture fills its frame: the way, and integer scaling's blocks
  fileChanges: 0,  // writes and deletions in the data folder
  filesKept: 0,  // how many of them are in IndexedDB
  stepTo(nanos) { this.limit = nanos; },
  readFile(name) {
    try { return FS.readFile(dataFolder + '/' + name, { encoding: 'utf8' }); } catch { return null; }
  },
  league: QuibRollLeague.state,  // the league course: its run's id and verdict
  // A recording watched: its playback's status (watch.js, loaded to watch).
  get watch() {
    return typeof QuibRollWatch === 'undefined' ? { watching: false, status: '', frames: 0, heldLooks: 0 }
                                                 : QuibRollWatch.state;
  },
};
window.quibroll = quibroll;

// ---- the frame and the canvas ----

// Whole-number scaling that keeps the picture's shape, by the window's rule
// (src/platform/sdl/integer_layout.cpp, whose answers the browser tests
// compare): every picture pixel a block of `across` x `down` screen pixels,
// the largest picture within 5 % of 4:3 that fits the room (of two as large,
// the truer), or null where none fits.
function integerBlocks(roomWidth, roomHeight, width, height) {
  let best = null;
  for (let across = 1; width * across <= roomWidth; across++) {
    for (let down = 1; height * down <= roomHeight; down++) {
      const error = (width * across * 3) / (height * down * 4) - 1;
      // A hair of rounding is allowed at the edge (7 x 8 is 5 % wide).
      if (Math.abs(error) > 0.05 + 1e-9) continue;
      const area = width * across * height * down;
      if (!best || area > best.area || (area === best.area && Math.abs(error) < Math.abs(best.error))) {
        best = { across, down, error, area };
      }
    }
  }
  return best;
}
quibroll.integerBlocks = integerBlocks;

function layOut() {
  const width = picture.width || 320;
  const height = picture.height || 200;
  const full = document.fullscreenElement === stage;
  const room = QuibRollTouch.arrange(full) ??
    (full ? [innerWidth, innerHeight] : [Math.min(innerWidth - 16, 1280), Math.max(240, innerHeight - 140)]);
  let frameWidth = Math.max(320, Math.floor(Math.min(room[0], room[1] * 4 / 3)));
  let frameHeight = Math.floor(frameWidth * 3 / 4);
  const ratio = devicePixelRatio || 1;
  // Integer scaling where whole blocks of the right shape fit the room, and
  // sharp where none does, as in the window.
  const blocks = scaling.value === 'integer' ?
    integerBlocks(Math.floor(room[0] * ratio), Math.floor(room[1] * ratio), width, height) : null;
  const fill = scaling.value === 'integer' && !blocks ? 'sharp' : scaling.value;
  let scaleX = 1, scaleY = 1, cssWidth = frameWidth, cssHeight = frameHeight;
  if (fill === 'sharp') {
    // Whole-number scaling up on the canvas, the browser's smooth scaling
    // down to the frame: no pixel is blurred over more than one screen pixel.
    scaleX = Math.max(1, Math.ceil(frameWidth * ratio / width));
    scaleY = Math.max(1, Math.ceil(frameHeight * ratio / height));
  } else if (blocks) {
    // Every pixel a block of whole screen pixels, centred in a frame that
    // holds it (a picture up to 5 % wider than 4:3 is wider than the frame).
    cssWidth = blocks.across * width / ratio;
    cssHeight = blocks.down * height / ratio;
    frameWidth = Math.max(frameWidth, Math.ceil(cssWidth));
    frameHeight = Math.max(frameHeight, Math.ceil(cssHeight));
  }
  frame.style.width = frameWidth + 'px';
  frame.style.height = frameHeight + 'px';
  canvas.classList.toggle('blocky', fill !== 'sharp');
  quibroll.layout = { fill, across: blocks?.across ?? 0, down: blocks?.down ?? 0 };
  if (canvas.width !== width * scaleX || canvas.height !== height * scaleY) {
    canvas.width = width * scaleX;
    canvas.height = height * scaleY;
  }
  canvas.style.width = cssWidth + 'px';
  canvas.style.height = cssHeight + 'px';
  paint();
}

function paint() {
  if (!picture.width) return;
  const context = canvas.getContext('2d');
  context.imageSmoothingEnabled = false;
  context.drawImage(picture, 0, 0, canvas.width, canvas.height);
  if (cover.shown) {
    const scale = canvas.height / picture.height;
    context.drawImage(cover.canvas, 0, cover.top * scale, canvas.width, cover.canvas.height * scale);
  }
  // The ghost and its verdict: on the screen only, never in a screenshot.
  QuibRollRace.drawOver(context, picture.width, canvas.width / picture.width, canvas.height / picture.height);
}

const scaling = document.getElementById('scaling');
scaling.value = address.get('scaling') ?? settings.get('scaling', 'sharp');
scaling.addEventListener('change', () => { settings.set('scaling', scaling.value); layOut(); });
addEventListener('resize', layOut);
document.addEventListener('fullscreenchange', layOut);

function toggleFullScreen() {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  else stage.requestFullscreen?.().catch(() => {});
}

function saveScreenshot() {
  if (!picture.width) return;
  const now = new Date();
  const two = (n) => String(n).padStart(2, '0');
  const name = `quibroll-${now.getFullYear()}${two(now.getMonth() + 1)}${two(now.getDate())}-` +
               `${two(now.getHours())}${two(now.getMinutes())}${two(now.getSeconds())}.png`;
  picture.toBlob((blob) => { if (blob) download(blob, name); }, 'image/png');
}

function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

// ---- the sound: a square wave, its gate opened and closed over a millisecond ----

let audio = null;
const mute = document.getElementById('mute');
const volume = document.getElementById('volume');
mute.checked = settings.get('mute', 'false') === 'true';
volume.value = settings.get('volume', '100');

function loudness() { return mute.checked ? 0 : Number(volume.value) / 100 * 0.25; }

// A browser lets a page sound only after a key, a click or a touch.
function startSound() {
  if (audio) {
    if (audio.context.state === 'suspended' && !audio.held) audio.context.resume();
    return;
  }
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return;
  const context = new Context();
  const oscillator = context.createOscillator();
  oscillator.type = 'square';
  const gate = context.createGain();
  gate.gain.value = 0;
  const level = context.createGain();
  level.gain.value = loudness();
  oscillator.connect(gate).connect(level).connect(context.destination);
  oscillator.start();
  audio = { context, oscillator, gate, level, until: 0, held: false, played: 0 };
}
quibroll.soundState = () => (audio ? audio.context.state : 'none');
quibroll.tonesPlayed = () => (audio ? audio.played : 0);

for (const control of [mute, volume]) {
  control.addEventListener('input', () => {
    settings.set('mute', mute.checked);
    settings.set('volume', volume.value);
    if (audio) audio.level.gain.setTargetAtTime(loudness(), audio.context.currentTime, 0.01);
  });
}

const kRamp = 0.001;
function playTone(hertz, delay, length) {
  if (!audio || audio.context.state !== 'running' || hertz <= 0 || length <= 0) return;
  const gain = audio.gate.gain;
  const start = audio.context.currentTime + delay;
  const end = start + length;
  gain.cancelScheduledValues(start);
  audio.oscillator.frequency.setValueAtTime(hertz, start);
  if (audio.until >= start - kRamp) {
    gain.setValueAtTime(1, start);  // straight on from the tone before
  } else {
    gain.setValueAtTime(0, start);
    gain.linearRampToValueAtTime(1, start + Math.min(kRamp, length / 2));
  }
  gain.setValueAtTime(1, Math.max(start, end - kRamp));
  gain.linearRampToValueAtTime(0, end);
  audio.until = end;
  audio.played++;
}

// ---- the keys ----

let keyPlace = 0, keyMeaning = 0;
const pcKeys = [];
const kKinds = ['none', 'pc', 'fullscreen', 'screenshot'];

// The game's exported calls may be made once it runs and until it ends.
function gameRuns() { return typeof Module !== 'undefined' && Module.calledRun && quibroll.ended === null; }

function keyEffect(place, meaning, modifiers) {
  if (typeof Module._quibroll_key_effect !== 'function' || !Module.calledRun) return { kind: 'none' };
  if (!keyPlace) { keyPlace = Module._malloc(64); keyMeaning = Module._malloc(64); }
  stringToUTF8(place, keyPlace, 64);
  stringToUTF8(meaning, keyMeaning, 64);
  const effect = Module._quibroll_key_effect(keyPlace, keyMeaning, modifiers);
  return { kind: kKinds[effect >> 16], code: (effect >> 8) & 0xFF, scan: effect & 0xFF };
}

function press(place, meaning, modifiers, repeat) {
  const effect = keyEffect(place, meaning, modifiers);
  if (effect.kind === 'pc') pcKeys.push((effect.code << 8) | effect.scan);
  if (effect.kind === 'fullscreen' && !repeat) toggleFullScreen();
  if (effect.kind === 'screenshot' && !repeat) saveScreenshot();
  return effect.kind !== 'none';
}

addEventListener('keydown', (event) => {
  // The page's controls keep none of the game's keys: a slider, a menu, a box
  // or a button with the focus (clicked, say) lets go of it at the next key,
  // and the key is the game's, not the control's (an arrow would move the
  // volume or change the scaling; Space would press the button again).
  if (event.target instanceof Element && event.target.matches('button, input, select, a')) event.target.blur();
  startSound();
  // F9 and F10 are the race's, as in the window: they never reach the game.
  if ((event.code === 'F9' || event.code === 'F10') && !event.ctrlKey && !event.altKey && !event.metaKey) {
    if (!event.repeat) raceButtons[event.code === 'F9' ? 'splits' : 'keys'].click();
    event.preventDefault();
    return;
  }
  let meaning = event.key === 'Unidentified' || event.key === 'Dead' ? '' : event.key;
  if (meaning.length === 1) meaning = meaning.toLowerCase();
  const state = (name) => event.getModifierState?.(name) ?? false;
  const modifiers = (event.shiftKey ? 1 : 0) | (state('CapsLock') ? 2 : 0) | (state('NumLock') ? 4 : 0) |
                    (event.altKey ? 8 : 0) | (event.ctrlKey || event.metaKey || state('AltGraph') ? 16 : 0);
  // A key the game or the page takes is kept from the browser (Backspace,
  // Space, the arrows, F1 to F12, PgUp and PgDn); Ctrl chords stay the browser's.
  if (press(event.code, meaning, modifiers, event.repeat)) event.preventDefault();
});
addEventListener('pointerdown', startSound);
addEventListener('touchstart', startSound, { passive: true });

// ---- the gamepads ----

// Every frame each pad of the standard layout is read, and the reading goes
// to the game's table of buttons, the one the window uses: the keys that
// come of it join the keyboard's. A pad of another layout numbers its
// buttons as it likes and is left alone.
const kPadButtons = 17;
const padsSeen = new Set();
let padReading = 0, padKeys = 0;
function readPads() {
  requestAnimationFrame(readPads);
  if (!gameRuns() || !navigator.getGamepads) return;
  if (!padReading) { padReading = Module._malloc((kPadButtons + 2) * 4); padKeys = Module._malloc(64 * 4); }
  const listed = new Set();
  for (const pad of navigator.getGamepads()) {
    if (!pad || !pad.connected || pad.mapping !== 'standard') continue;
    listed.add(pad.index);
    padsSeen.add(pad.index);
    const values = HEAPF32.subarray(padReading >> 2, (padReading >> 2) + kPadButtons + 2);
    for (let i = 0; i < kPadButtons; i++) {
      const button = pad.buttons[i];
      values[i] = button ? Math.max(button.value, button.pressed ? 1 : 0) : 0;
    }
    values[kPadButtons] = pad.axes[0] ?? 0;
    values[kPadButtons + 1] = pad.axes[1] ?? 0;
    const count = Module._quibroll_pad_read(pad.index, padReading, padKeys, 64);
    if (count > 0) startSound();
    for (let i = 0; i < count; i++) pcKeys.push(HEAP32[(padKeys >> 2) + i]);
  }
  for (const index of padsSeen) {
    if (!listed.has(index)) { padsSeen.delete(index); Module._quibroll_pad_gone(index); }
  }
  quibroll.padReads++;
}
requestAnimationFrame(readPads);

// ---- the touch keys (touch.js) ----

document.getElementById('touch').addEventListener('click', () => {
  QuibRollTouch.showPad(!QuibRollTouch.shown());
  settings.set('touch', QuibRollTouch.shown());
});
if (address.has('touch') || settings.get('touch', null) === 'true' ||
    (settings.get('touch', null) === null && matchMedia('(pointer: coarse)').matches)) {
  document.getElementById('pad').hidden = false;
}

// ---- the bar ----

const standStill = document.getElementById('standstill');
standStill.checked = settings.get('standstill', 'false') === 'true';
standStill.addEventListener('change', () => settings.set('standstill', standStill.checked));
document.getElementById('fullscreen').addEventListener('click', toggleFullScreen);
document.getElementById('screenshot').addEventListener('click', saveScreenshot);
document.getElementById('record').addEventListener('click', () => {
  let text = null;
  try { text = FS.readFile('/tmp/session.txt', { encoding: 'utf8' }); } catch { /* nothing played yet */ }
  if (text) download(new Blob([text], { type: 'text/plain' }), 'quibroll-session.txt');
});
if (watching) {
  // Watching a script: the way back to playing.
  const back = document.createElement('a');
  const playing = new URLSearchParams(address);
  playing.delete('watch');
  back.href = '?' + playing.toString();
  back.className = 'button';
  back.textContent = 'Stop watching';
  document.getElementById('bar').append(back);
}
if (racing) {
  // Racing: the way back to playing alone.
  const back = document.createElement('a');
  const playing = new URLSearchParams(address);
  playing.delete('race');
  back.href = '?' + playing.toString();
  back.className = 'button';
  back.textContent = 'Stop racing';
  document.getElementById('bar').append(back);
}
document.getElementById('race-file').addEventListener('change', async (event) => {
  const file = event.target.files[0];
  if (!file) return;
  if (!QuibRollStorage.session.set('quibroll-race', await file.text())) {
    QuibRollNotice.say('This browser keeps no storage for this site, and the page needs it to hand a recording ' +
                       'to the game: race it with quibroll --ghost instead.');
    return;
  }
  const next = new URLSearchParams(address);
  next.set('race', '1');
  next.delete('watch');
  next.delete('league-course');
  location.href = '?' + next.toString();  // a shared link's #race= is left behind
});
document.getElementById('watch').addEventListener('change', async (event) => {
  const file = event.target.files[0];
  if (!file) return;
  if (!QuibRollStorage.session.set('quibroll-watch', await file.text())) {
    QuibRollNotice.say('This browser keeps no storage for this site, and the page needs it to hand a recording ' +
                       'to the game: watch it with quibroll --replay instead.');
    return;
  }
  const next = new URLSearchParams(address);
  next.set('watch', '1');
  next.delete('clock');  // the script names its own
  next.delete('league-course');
  location.search = next.toString();
});

// ---- the game's files, kept in IndexedDB at /data ----

// Changes are counted; a save keeps those counted when it began.
let keeping = false, keepTimer = 0;
function keepFiles() {
  quibroll.fileChanges++;
  clearTimeout(keepTimer);
  keepTimer = setTimeout(saveFiles, 50);
}
function saveFiles() {
  if (keeping) return;  // it saves again when done
  keeping = true;
  const changes = quibroll.fileChanges;
  FS.syncfs(false, (error) => {
    keeping = false;
    if (error) console.warn('quibroll: the files could not be kept', error);
    else quibroll.filesKept = changes;
    if (quibroll.fileChanges !== changes) saveFiles();
  });
}

// Where the browser keeps nothing for the site, the folder stays in memory
// and the page says so.
function mountFiles() {
  FS.mkdir(dataFolder);
  // A league course starts from the standard files, and a recording watched
  // from its own: the folder stays in memory and the player's files are untouched.
  let kept = false;
  if (dataFolder === '/data' && !QuibRollLeague.freshFolder()) {
    addRunDependency('quibroll-files');
    QuibRollStorage.opens('/data', (opens) => {
      if (!opens) {
        QuibRollNotice.say('Scores and settings will not be kept: this browser keeps no storage for this site ' +
                           '(its settings may block it). The game plays all the same.');
        removeRunDependency('quibroll-files');
        return;
      }
      kept = true;
      QuibRollFolder.share();  // other tabs keep the same folder (folder.js)
      FS.mount(IDBFS, {}, '/data');
      FS.syncfs(true, (error) => {
        if (error) console.warn('quibroll: the kept files could not be read', error);
        removeRunDependency('quibroll-files');
      });
    });
  }
  // Every file is written beside itself and renamed over the old one, and
  // two are deleted rather than written: those two calls say the files changed.
  for (const name of ['rename', 'unlink']) {
    const original = FS[name];
    FS[name] = function (...args) {
      const result = original.apply(this, args);
      if (kept && String(args[0]).startsWith('/data/')) keepFiles();
      if (name === 'rename') QuibRollLeague.renamed(String(args[1]));
      if (kept && name === 'rename' && String(args[1]) === '/data/QUIBROLL.DAT') QuibRollApp.scoreKept();
      return result;
    };
  }
  const watch = (text) => {
    FS.writeFile('/tmp/watch.txt', text);
    Module.arguments.push('--replay', '/tmp/watch.txt');
  };
  // The playback's buttons and status line (watch.js) load only to watch.
  if (watching) {
    addRunDependency('quibroll-watch-code');
    const code = document.createElement('script');
    code.src = 'watch.js';
    code.onload = () => removeRunDependency('quibroll-watch-code');
    document.body.append(code);
  }
  // The ghost's recording is raced from its own files, on a game of its own.
  const race = (text) => {
    FS.writeFile('/tmp/ghost.txt', text);
    Module.arguments.push('--ghost', '/tmp/ghost.txt');
  };
  if (racing && !QuibRollApp.unpackShared(race, 'race') && !QuibRollRace.fetchGhost(address.get('race'), race)) {
    const picked = QuibRollStorage.session.get('quibroll-race');
    if (picked === null) Module.onAbort('the recording to race is gone: pick it again with "Race a recording"');
    else race(picked);
  }
  if (!QuibRollLeague.fetchWatched(watch) && !QuibRollApp.unpackShared(watch)) {
    const watched = address.has('watch') ? QuibRollStorage.session.get('quibroll-watch') : null;
    if (watched !== null) watch(watched);
  }
}
addEventListener('pagehide', () => { if (typeof FS !== 'undefined' && FS.syncfs) FS.syncfs(false, () => {}); });

// ---- the page's side of the game's calls ----

function showEnd(text) {
  quibroll.ended = text;
  if (text === '') QuibRollTouch.ended('The game has ended.');
  else QuibRollNotice.stop(text);
  QuibRollLeague.ended();
}

window.QuibRollPage = {
  nextKey() { return pcKeys.length ? pcKeys.shift() : -1; },
  show(rgba, width, height, pickerRows, pickerTop) {
    if (picture.width !== width || picture.height !== height) {
      picture.width = width;
      picture.height = height;
      layOut();
    }
    picture.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
    cover.shown = pickerRows !== null;
    if (cover.shown) {
      cover.top = pickerTop;
      cover.canvas.width = width;
      cover.canvas.height = height - pickerTop;
      cover.canvas.getContext('2d').putImageData(
        new ImageData(new Uint8ClampedArray(pickerRows), width, height - pickerTop), 0, 0);
    }
    if (quibroll.pickerShown !== cover.shown) QuibRollTouch.pickerShown(cover.shown);
    quibroll.pickerShown = cover.shown;
    paint();
    quibroll.frames++;
    if (quibroll.firstFrameAt === null) {
      quibroll.firstFrameAt = performance.now();
      QuibRollNotice.running();
    }
  },
  tone(hertz, delay, length, startNs, lengthNs) {
    quibroll.tones.push([hertz, startNs, lengthNs]);
    if (quibroll.limit < 0) playTone(hertz, delay, length);
  },
  holdSound(held) {
    if (!audio) return;
    audio.held = held;
    if (held) audio.context.suspend(); else audio.context.resume();
  },
  standStillNow() { return standStill.checked && document.hidden; },
  steppedLimit() { return quibroll.limit; },
  reportHeld(now) { quibroll.heldAt = now; },
  reportTime(now) { quibroll.emulated = now; quibroll.emulatedSeenAt = performance.now(); },
  showEnd,
};

const startArguments = ['--data-dir', dataFolder, '--record', '/tmp/session.txt', ...QuibRollPractice.startArguments()];
const leagueArguments = QuibRollLeague.startArguments();
if (leagueArguments.length) startArguments.push(...leagueArguments);
else if (address.get('clock') && !address.has('watch')) startArguments.push('--clock', address.get('clock'));
var Module = {
  arguments: startArguments,
  preRun: [mountFiles],
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
  // Emscripten's words for a program that did not come are put plainly.
  onAbort: (what) => showEnd(/fetching of the wasm failed/.test(what) ? QuibRollNotice.notLoaded('quibroll.wasm')
                                                                       : 'quibroll: the game stopped: ' + what),
};
QuibRollLeague.offer(document.getElementById('bar'), document.getElementById('league-status'));
QuibRollApp.offerControls(document.getElementById('bar'));
// The keys are shown from the start while watching and beside a ghost.
const raceButtons = QuibRollRace.offer(document.getElementById('bar'), watching || racing, paint,
                                       watching ? null : dataFolder);
if (racing) QuibRollRace.racing(location.hash.startsWith('#race=') ? 'a shared link' : address.get('race') === '1' ? 'a file' : 'a league run');
QuibRollPractice.offerMenu(document.getElementById('bar'));
layOut();

// The game's program, which a browser loads only from a server: opened from
// a file, the page says how to serve its folder.
if (location.protocol === 'file:') {
  QuibRollNotice.stop('QuibRoll cannot start from a file: the browser lets only a page from a server load the ' +
                      "game's program. Serve this folder: in the source tree run bash tools/web.sh and open " +
                      'http://127.0.0.1:8000/ (or, in this folder, python3 -m http.server).');
} else if (!QuibRollNotice.stopped()) {
  const program = document.createElement('script');
  program.src = QuibRollPractice.program();
  document.body.append(program);
}
