// The page in a real Chromium (Debian's), driven by playwright-core, against
// the native headless runner. Each scenario is one ctest test:
//   screens       the canvas equals the native shots, pixel for pixel, at the
//                 title, the instructions (the text screen), the special option
//                 menu, play with steering keys and the quit dialog; the tones
//                 asked for equal the native run's; the session's recording,
//                 loaded to watch, shows the same pictures; F12 and the
//                 screenshot button download the picture
//   lost_key      the same with one steering key left out must fail to match
//                 (the test can fail)
//   touch         taps on the touch keys play the same game as the keys, and
//                 a whole course with its initials, typed on the pad's letters
//   touch_portrait, touch_landscape, touch_desktop  a phone held upright and
//                 sideways and a desktop with a touch screen: the picture and
//                 the keys where a thumb finds them, every target 44 x 44 or
//                 more and on the screen, every key a screen names on the pad,
//                 the touch help, full screen with the keys and its way out,
//                 a gamepad's key picker shown as the pad's letters too,
//                 and a whole course to the initials by touch alone in full
//                 screen and out of it (a tap on the picture is Space), its
//                 end beside the picture with Play again; screenshots of each
//                 layout kept in the build folder's browser-artifacts
//   gamepad       a gamepad (a stand-in for the browser's) plays the same
//                 game as the keys, its picker is shown over the canvas only
//                 and never in a screenshot, and it plays a whole course with
//                 its initials (the last clicked on the picker)
//   controls      after a click on each of the page's controls, an arrow key
//                 steers the pusher and leaves the control as it was
//   static_host   served by a plain web server, the page offers no league
//                 course and no request fails, at any size
//   no_storage    with the site's storage blocked, without IndexedDB, or with
//                 an IndexedDB that refuses to open, the game plays in memory
//                 and the page says that nothing will be kept
//   load_failures opened from a file, or with a file missing on the server,
//                 the page says why it cannot start
//   integer_scaling  the page's integer scaling is the window's rule (its
//                 answers against the window's own), and falls back to sharp
//                 where no whole blocks near 4:3 fit
//   compressed    each file of the site has its gzip -9n copy beside it, the
//                 server sends it to a client that takes gzip (and the file
//                 as it is to one that does not), and the page plays so served
//   sound_policy  with sound allowed only after a gesture, nothing breaks
//                 before the first key and tones sound after it
//   files         a speed change and a deletion survive a reload; a fresh
//                 profile has neither; a damaged file's message is shown
//   recording_files  after a session that changed the speed and turned snow
//                 suppression on, the next session's downloaded recording
//                 carries the files as that session started: replayed by the
//                 native runner and watched in the page, it shows the canvas's
//                 picture at the same moment, and --verify replays it with them;
//                 paused there, every frame step draws, the first one too
//   stand_still   asked to, the game stands still while the page is hidden
//   two_tabs      two tabs of one profile, both opened before either plays,
//                 finish qualifying courses at the same moment: both wait
//                 while another tab holds the folder's turn, then a new tab
//                 shows both scores, as the native runner leaves them after
//                 the two courses in one folder; a setting another tab changed
//                 meanwhile is not undone by their saves; a browser without
//                 Web Locks still plays and keeps its score
//   watch         a recording watched with the playback keys and buttons:
//                 pause (emulated time stands still), a frame step, 4x, the
//                 next hole (the picture of the native run at that moment),
//                 the game's keys kept from the game, the recording's own
//                 files laid down, and the player's kept files untouched
//   league        the page served by a real league offers one league course
//                 button, and plays a league course (ticket, proof of work,
//                 the standard files, the run sent at its end), the run is
//                 verified and on the board, and the tables page's links
//                 watch it in the page and race it
//   league_kinds  the Daily course button's run is on today's daily board
//                 alone, a run sent with "Tool-assisted" ticked on the
//                 tool-assisted table alone, and the tables page's run view
//                 shows each one's verdict and input summary
// The page runs in its stepped mode (?step): emulated time stops at the
// moment the test names, so that keys and pictures fall on exact moments.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { freePort, requirePlaywright, serveSite } from './browser_support.mjs';
const { chromium } = requirePlaywright();

const [scenario, ...rest] = process.argv.slice(2);
const option = (name) => rest[rest.indexOf('--' + name) + 1];
const site = option('site');
const quibrollBinary = option('quibroll');
const toneList = option('tone-list');
const leagueBinary = option('league');
const integerList = option('integer-list');
// Where the touch layouts' screenshots are kept for a person to look at
// (--artifacts, as ctest gives it); none are kept without it.
const artifacts = rest.includes('--artifacts') ? option('artifacts') : null;
async function keepShot(page, name) {
  if (!artifacts) return;
  fs.mkdirSync(artifacts, { recursive: true });
  await page.screenshot({ path: path.join(artifacts, name) });
}
const sourceDir = path.resolve(site, '..', '..');
const courseScript = path.join(sourceDir, 'bench/expiring_course.script');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quibroll-browser-'));
const second = 1e9;

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (!ok) failures.push(what);
}

// ---- the steps: one list for the native script and for the browser ----

// [seconds, 'key', script name, browser key] or [seconds, 'shot', name].
const kCourse = [
  [1, 'shot', 'title-banner'],
  [5, 'shot', 'title-credit'],
  [10.5, 'shot', 'instructions'],
  [11, 'key', 'Down', 'ArrowDown'],
  [11.5, 'shot', 'instructions-scrolled'],
  [12, 'key', 'g', 'g'],
  [13, 'shot', 'special-option-menu'],
  [13.2, 'key', '1', '1'],
  [14, 'key', 'Space', ' '],
  [16, 'shot', 'hole-start'],
  [19, 'key', 'f', 'f'],
  [21, 'shot', 'pusher-right'],
  [22, 'key', 'e', 'e'],
  [23.5, 'shot', 'pusher-up'],
  [24, 'key', 'q', 'q'],
  [24.5, 'shot', 'quit-dialog'],
  [25, 'key', 'Space', ' '],
  [26, 'shot', 'after-dialog'],
];
const kEnd = 26.5;
const kClock = '08:00:00';

function nativeScript(steps, end) {
  const lines = [`clock ${kClock}`];
  for (const [at, kind, name] of steps) {
    lines.push(`at ${at}`);
    lines.push(kind === 'key' ? `key ${name}` : `shot ${path.join(work, name + '.png')}`);
  }
  lines.push(`at ${end}`, 'quit');
  const file = path.join(work, 'course.txt');
  fs.writeFileSync(file, lines.join('\n') + '\n');
  return file;
}

function freshFolder(name) {
  const folder = path.join(work, name);
  fs.mkdirSync(folder, { recursive: true });
  return folder;
}

// ---- PNG files as the native runner writes them (8-bit RGB) and as the
// page downloads them (8-bit RGBA; the alpha is left out) ----

function readPng(file) {
  const bytes = fs.readFileSync(file);
  let offset = 8, width = 0, height = 0, channels = 3;
  const data = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('latin1', offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0) {
        throw new Error(`${file}: not an 8-bit RGB or RGBA PNG`);
      }
      channels = body[9] === 6 ? 4 : 3;
    }
    if (type === 'IDAT') data.push(body);
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const left = x >= channels ? pixels[y * stride + x - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const corner = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      if (filter === 2) predicted = up;
      if (filter === 3) predicted = (left + up) >> 1;
      if (filter === 4) {
        const p = left + up - corner;
        const [a, b, c] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - corner)];
        predicted = a <= b && a <= c ? left : b <= c ? up : corner;
      }
      pixels[y * stride + x] = (line[x] + predicted) & 0xFF;
    }
  }
  if (channels === 3) return { width, height, rgb: pixels };
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; i++) pixels.copy(rgb, i * 3, i * 4, i * 4 + 3);
  return { width, height, rgb };
}

// ---- the server and the browser ----


const serve = () => serveSite(sourceDir, site);

async function launch(extraArguments = []) {
  const args = ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', ...extraArguments];
  return chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
}

async function openPage(context, address, query) {
  const page = await context.newPage();
  page.on('pageerror', (error) => check(false, `no error on the page: ${error.message}`));
  page.on('console', (message) => { if (message.type() === 'error') console.log('page:', message.text()); });
  await page.goto(address + 'index.html' + query);
  await page.waitForFunction(() => window.quibroll && (window.quibroll.frames > 0 || window.quibroll.heldAt >= 0));
  return page;
}

// Moves the stepped page on to `seconds` of emulated time and waits until the
// game is held there.
async function stepTo(page, seconds) {
  const nanos = Math.round(seconds * second);
  await page.evaluate((t) => window.quibroll.stepTo(t), nanos);
  await page.waitForFunction((t) => window.quibroll.heldAt >= t || window.quibroll.ended !== null, nanos,
                             { timeout: 20000 });
  const ended = await page.evaluate(() => window.quibroll.ended);
  if (ended !== null) throw new Error(`the game ended before ${seconds} s: ${ended || 'normally'}`);
}

// The canvas against a native shot: every canvas pixel must be the colour of
// the shot's pixel it shows (the canvas holds the picture at whole-number
// factors). Returns the number of differing pixels and the first.
async function compareCanvas(page, shot) {
  return page.evaluate(({ width, height, rgb }) => {
    const expected = Uint8Array.from(atob(rgb), (c) => c.charCodeAt(0));
    const canvas = document.getElementById('screen');
    if (canvas.width % width || canvas.height % height) {
      return { differing: -1, first: `canvas ${canvas.width}x${canvas.height} for a ${width}x${height} picture` };
    }
    const [sx, sy] = [canvas.width / width, canvas.height / height];
    const shown = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let differing = 0, first = null;
    for (let y = 0; y < canvas.height; y++) {
      for (let x = 0; x < canvas.width; x++) {
        const at = (Math.floor(y / sy) * width + Math.floor(x / sx)) * 3;
        const here = (y * canvas.width + x) * 4;
        if (shown[here] !== expected[at] || shown[here + 1] !== expected[at + 1] || shown[here + 2] !== expected[at + 2]) {
          if (differing++ === 0) first = `(${Math.floor(x / sx)}, ${Math.floor(y / sy)})`;
        }
      }
    }
    return { differing, first };
  }, { width: shot.width, height: shot.height, rgb: shot.rgb.toString('base64') });
}

// The picture on the canvas, one pixel a picture pixel, as compareCanvas takes a shot.
async function canvasPicture(page) {
  const { width, height, rgb } = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const [width, height] = [320, 200];
    const [sx, sy] = [canvas.width / width, canvas.height / height];
    const shown = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let rgb = '';
    for (let y = 0; y < height; y++) {
      for (let x = 0; x < width; x++) {
        const at = (y * sy * canvas.width + x * sx) * 4;
        rgb += String.fromCharCode(shown[at], shown[at + 1], shown[at + 2]);
      }
    }
    return { width, height, rgb: btoa(rgb) };
  });
  return { width, height, rgb: Buffer.from(rgb, 'base64') };
}

// Plays the steps in the stepped page; `act` gives each key (the keyboard,
// a tap, or nothing for a lost key). Returns the shots that differ.
async function playSteps(page, steps, act) {
  const differing = [];
  for (const [at, kind, name, browserKey] of steps) {
    await stepTo(page, at);
    if (kind === 'key') {
      await act(page, name, browserKey, at);
    } else {
      const result = await compareCanvas(page, readPng(path.join(work, name + '.png')));
      if (result.differing !== 0) differing.push(`${name} at ${at} s: ${result.differing} pixels, first at ${result.first}`);
    }
  }
  return differing;
}

const pressKey = async (page, name, browserKey) => page.keyboard.press(browserKey);

function runNative(script) {
  execFileSync(quibrollBinary, ['--headless', '--script', script, '--data-dir', freshFolder('native-files')]);
  const tones = execFileSync(toneList, [script, freshFolder('tone-files')], { encoding: 'utf8' });
  return tones.trim().split('\n').filter(Boolean).map((line) => line.split(' ').map(Number));
}

// ---- the scenarios ----

async function screens(browser, address) {
  const nativeTones = runNative(nativeScript(kCourse, kEnd));
  const context = await browser.newContext();
  const page = await openPage(context, address, `?step&clock=${kClock}`);
  const differing = await playSteps(page, kCourse, pressKey);
  check(differing.length === 0, `the canvas equals every native shot${differing.length ? ': ' + differing.join('; ') : ''}`);
  await stepTo(page, kEnd);
  const tones = await page.evaluate(() => window.quibroll.tones);
  check(nativeTones.length > 10, `the native run asked for tones (${nativeTones.length})`);
  check(JSON.stringify(tones) === JSON.stringify(nativeTones),
        `the page asked for the native run's ${nativeTones.length} tones (it asked for ${tones.length})`);
  const recording = await page.evaluate(() => FS.readFile('/tmp/session.txt', { encoding: 'utf8' }));
  const keys = recording.split('\n').filter((line) => line.includes('key ')).length;
  check(keys === kCourse.filter((step) => step[1] === 'key').length, `the session's recording holds every key (${keys})`);

  // F12 and the button download the picture as a PNG file of its own size.
  for (const take of [() => page.keyboard.press('F12'), () => page.click('#screenshot')]) {
    const [download] = await Promise.all([page.waitForEvent('download'), take()]);
    const file = path.join(work, 'download.png');
    await download.saveAs(file);
    const bytes = fs.readFileSync(file);
    const size = bytes.length > 24 && bytes.toString('latin1', 12, 16) === 'IHDR' ?
      `${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}` : 'not a PNG';
    check(/^quibroll-\d{8}-\d{6}\.png$/.test(download.suggestedFilename()) && size === '320x200',
          `a screenshot downloads as ${download.suggestedFilename()}, ${size}`);
  }

  // The recording loaded to watch plays the same pictures by itself.
  await page.setInputFiles('#watch', { name: 'session.txt', mimeType: 'text/plain', buffer: Buffer.from(recording) });
  await page.waitForURL(/watch=1/);
  await page.waitForFunction(() => window.quibroll && window.quibroll.heldAt >= 0);
  const watched = await playSteps(page, kCourse.filter((step) => step[1] === 'shot'), pressKey);
  check(watched.length === 0, `the recording watched shows every native shot${watched.length ? ': ' + watched.join('; ') : ''}`);
  await context.close();
}

async function lostKey(browser, address) {
  runNative(nativeScript(kCourse, kEnd));
  const context = await browser.newContext();
  const page = await openPage(context, address, `?step&clock=${kClock}`);
  const differing = await playSteps(page, kCourse, async (page, name, browserKey, at) => {
    if (at !== 22) await page.keyboard.press(browserKey);
  });
  check(differing.some((text) => text.startsWith('pusher-up')),
        `without the E at 22 s the pusher's picture differs (${differing.length} shots differ)`);
  check(!differing.some((text) => /^(title|instructions|special|hole-start|pusher-right)/.test(text)),
        'the pictures before the lost key still match');
  await context.close();
}

async function touch(browser, address) {
  runNative(nativeScript(kCourse, kEnd));
  const context = await browser.newContext({ hasTouch: true, isMobile: true, viewport: { width: 800, height: 1100 } });
  const page = await openPage(context, address, `?step&touch&clock=${kClock}`);
  check(await page.isVisible('#pad'), 'the touch keys are shown');
  const differing = await playSteps(page, kCourse, async (page, name, browserKey) => {
    const button = { ArrowDown: 'ArrowDown', ' ': 'Space', 1: 'Digit1' }[browserKey] ?? 'Key' + browserKey.toUpperCase();
    await page.tap(`#pad button[data-place="${button}"]`);
  });
  check(differing.length === 0, `taps play the same game as keys${differing.length ? ': ' + differing.join('; ') : ''}`);

  // A whole course by touch, initials and all: the course of the benchmarks,
  // in which every hole runs out its eight minutes, its keys tapped.
  const script = fs.readFileSync(courseScript, 'utf8');
  const native = freshFolder('native-course');
  execFileSync(quibrollBinary, ['--headless', '--script', courseScript, '--data-dir', native]);
  const taps = [];
  let at = 0;
  for (const line of script.split('\n')) {
    const [command, argument] = line.replace(/#.*/, '').trim().split(/\s+/);
    if (command === 'at') at = Number(argument);
    if (command === 'key') taps.push([at, argument === 'Space' ? 'Space' : /[0-9]/.test(argument) ? 'Digit' + argument : 'Key' + argument]);
  }
  const course = await context.newPage();
  await course.goto(address + 'index.html?step&touch&clock=08:00:02');
  await course.waitForFunction(() => window.quibroll && window.quibroll.heldAt >= 0);
  let picked = 0;
  for (const [seconds, place] of taps) {
    await stepTo(course, seconds);
    if (!/^Key[ABC]$/.test(place)) {
      await course.tap(`#pad button[data-place="${place}"]:visible`);
      continue;
    }
    // The initials on the letters, shown in place of the keys while typed.
    await course.tap('#letters-toggle');
    await course.tap(`#pad button[data-place="${place}"]:visible`);
    await course.tap('#letters-done');
    picked++;
  }
  check(picked === 3, `the initials were typed on the letters (${picked} letters)`);
  await course.waitForFunction(() => window.quibroll.ended !== null, null, { timeout: 20000 });
  await course.waitForFunction(() => window.quibroll.filesKept === window.quibroll.fileChanges);
  const scores = await course.evaluate(() => window.quibroll.readFile('QUIBROLL.DAT'));
  const expected = fs.readFileSync(path.join(native, 'QUIBROLL.DAT'), 'latin1');
  check(scores === expected && expected.startsWith('ABC,0:48:00, 6'),
        `a whole course by touch leaves the native best scores (${JSON.stringify(scores?.split('\r\n')[0])})`);
  await context.close();
}

// A click on a key of the open picker, by its row and column: the picker's
// slots are 22 x 12 pixels on a pitch of 24 x 13 from (5, 161) of a 320 x 200
// picture (the text screen's is as wide, in twice as many pixels).
async function clickPickerKey(page, row, column) {
  const box = await page.locator('#screen').boundingBox();
  await page.mouse.click(box.x + box.width * (5 + 24 * column + 11) / 320, box.y + box.height * (161 + 13 * row + 6) / 200);
}

// ---- the page on touch screens, laid out for thumbs ----

// [the screen, the way touch.js lays it out]: a phone held upright and held
// sideways (three device pixels a CSS pixel), and a desktop with a touch
// screen, which keeps its bar in sight.
const kTouchScreens = {
  portrait: [{ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true }, 'upright'],
  landscape: [{ viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true }, 'sideways'],
  desktop: [{ viewport: { width: 1366, height: 768 }, deviceScaleFactor: 1, isMobile: false }, 'sideways'],
};

// The keys each of the game's screens names, by their places: all of them
// are keys on the pad, the letters of the initials on its letters.
const kNamedKeys = [
  ['the instructions', ['ArrowUp', 'ArrowDown', 'PageUp', 'PageDown', 'KeyG', 'KeyS', 'KeyE', 'KeyD', 'KeyF', 'KeyH',
                        'KeyI', 'KeyB', 'KeyN', 'KeyP', 'KeyT', 'NumpadAdd', 'KeyO', 'KeyQ']],
  ['the course length', ['Digit1', 'Digit2']],
  ['the quit dialog', ['KeyQ', 'KeyC', 'KeyN']],
  ['the forfeit dialog and the another-game prompt', ['KeyY', 'KeyN']],
  ['the option menu', ['Digit1', 'Digit2', 'Digit3', 'Digit4', 'Digit5', 'KeyY', 'KeyN', 'KeyA']],
  ['any key', ['Space']],
];
const kInitials = [...'ABCDEFGHIJKLMNOPQRSTUVWXYZ'].map((letter) => 'Key' + letter).concat('Backspace');

// The places of the pad's keys that are wholly on the screen now.
const keysOnScreen = (page) => page.evaluate(() => [...document.querySelectorAll('#pad button[data-place]')]
  .filter((button) => {
    const box = button.getBoundingClientRect();
    return box.width > 0 && box.left >= 0 && box.top >= 0 && box.right <= innerWidth && box.bottom <= innerHeight;
  }).map((button) => button.dataset.place));

async function checkNamedKeys(page, what) {
  const shown = new Set(await keysOnScreen(page));
  for (const [screen, places] of kNamedKeys) {
    const missing = places.filter((place) => !shown.has(place));
    check(missing.length === 0, `${what}: every key ${screen} names is on the screen${missing.length ? ', not ' + missing : ''}`);
  }
  await page.tap('#letters-toggle');
  const letters = new Set(await keysOnScreen(page));
  const missing = kInitials.filter((place) => !letters.has(place));
  check(missing.length === 0, `${what}: the letters and Backspace of the initials are on the screen` +
                              (missing.length ? ', not ' + missing : ''));
  await page.tap('#letters-done');
}

// Every target a finger can hit that is on the screen now (in full screen,
// the stage's alone): a button, a link, a menu, or the label a box or a
// slider sits in; its box, and whether it is one of the stage's.
async function visibleTargets(page) {
  return page.evaluate(() => {
    const targets = [];
    for (const element of document.querySelectorAll('button, a[href], select, input, label')) {
      if (element.matches('input') && (element.closest('label') || element.type === 'file')) continue;
      if (document.fullscreenElement && !document.fullscreenElement.contains(element)) continue;
      const box = element.getBoundingClientRect();
      if (box.width === 0 || box.height === 0 || getComputedStyle(element).visibility === 'hidden') continue;
      const name = element.id || element.dataset.place || element.textContent.trim().replace(/\s+/g, ' ').slice(0, 24);
      targets.push({ name, left: box.left, top: box.top, right: box.right, bottom: box.bottom,
                     width: box.width, height: box.height, staged: element.closest('#stage') !== null });
    }
    return { targets, width: innerWidth, height: innerHeight };
  });
}

// Every visible target at least 44 x 44 CSS pixels and inside the screen:
// the stage's wholly, the rest across (a page scrolls down, never sideways),
// and on a desktop the bar above the fold as well.
async function checkTargets(page, what, wholly, least = 20) {
  const { targets, width, height } = await visibleTargets(page);
  const small = targets.filter((t) => t.width < 44 || t.height < 44);
  const outside = targets.filter((t) => t.left < 0 || t.right > width + 0.5 ||
                                        ((t.staged || wholly) && (t.top < 0 || t.bottom > height + 0.5)));
  const show = (list) => list.slice(0, 4).map((t) => `${t.name} ${Math.round(t.width)}x${Math.round(t.height)} at ` +
                                                   `(${Math.round(t.left)}, ${Math.round(t.top)})`).join(', ');
  check(targets.length >= least && small.length === 0,
        `${what}: all ${targets.length} targets are 44 x 44 or more${small.length ? ': ' + show(small) : ''}`);
  check(outside.length === 0, `${what}: every target is inside the ${width} x ${height} screen` +
                              (outside.length ? ': ' + show(outside) : ''));
  return targets;
}

const boxOf = (page, selector) => page.evaluate((s) => {
  const box = document.querySelector(s).getBoundingClientRect();
  return { left: box.left, top: box.top, right: box.right, bottom: box.bottom, width: box.width, height: box.height };
}, selector);

// The picture and the two groups of keys where the layout puts them:
// upright the picture as wide as the screen at 4:3 with the keys under it,
// the cross on the left; sideways the picture as tall as the screen (less
// the bar's room on a desktop) with the cross on its left and the action
// keys on its right, all of them inside the screen.
async function checkShape(page, layout, way, full) {
  const what = `${layout}${full ? ', full screen' : ''}`;
  const [stageWay, screen, picture, cross, space, bar] = await Promise.all([
    page.evaluate(() => document.getElementById('stage').className), page.evaluate(() => [innerWidth, innerHeight]),
    boxOf(page, '#screen'), boxOf(page, '#pad-left .down'), boxOf(page, '#pad-right .wide'), boxOf(page, '#bar')]);
  const [width, height] = screen;
  check(stageWay === way, `${what}: laid out ${stageWay}, as ${way} is expected`);
  const near = (a, b) => Math.abs(a - b) <= 1;
  if (way === 'upright') {
    check(near(picture.width, width) && near(picture.height, width * 3 / 4),
          `${what}: the picture is as wide as the screen at 4:3 (${picture.width} x ${picture.height})`);
    check(cross.top >= picture.bottom && space.top >= picture.bottom && cross.right < space.left,
          `${what}: the cross and the keys are under the picture, the cross on the left`);
  } else {
    const tall = full || layout !== 'desktop' ? height : bar.top;
    check(near(picture.height, tall) || (layout === 'desktop' && !full && picture.height >= tall - 24 && bar.bottom <= height),
          `${what}: the picture is as tall as the screen allows (${picture.width} x ${picture.height}, bar at ${bar.bottom})`);
    check(cross.right <= picture.left && space.left >= picture.right,
          `${what}: the cross is left of the picture and the action keys right of it`);
  }
}

// The keys' full screen key tapped: the stage goes full screen and is laid
// out anew.
async function enterFullScreen(page) {
  await page.tap('#pad-fullscreen');
  await page.waitForFunction(() => document.fullscreenElement?.id === 'stage' &&
                             document.getElementById('pad-fullscreen').textContent === 'Exit');
}

// A whole course by touch alone, its initials and all, in the layout, in
// full screen or not: the course of the benchmarks (every hole runs out its
// eight minutes), Space a tap on the picture, the rest the pad's keys and
// its letters. The tap that begins the first hole starts it as the key
// does natively; the recording holds every key at its moment, the best
// scores are the native run's, and the game's end leaves the picture's text
// uncovered and offers to play again.
async function touchCourse(browser, address, layout, full, native) {
  const [options, way] = kTouchScreens[layout];
  const what = `${layout}${full ? ', full screen' : ''}`;
  const context = await browser.newContext({ ...options, hasTouch: true });
  const page = await openPage(context, address, '?step&touch&clock=08:00:02');
  if (full) {
    await enterFullScreen(page);
    check(await page.textContent('#pad-fullscreen') === 'Exit', `${what}: the keys' full screen key says Exit`);
  }
  await checkShape(page, layout, way, full);
  const expected = [];
  let at = 0;
  for (const line of fs.readFileSync(courseScript, 'utf8').split('\n')) {
    const [command, key] = line.replace(/#.*/, '').trim().split(/\s+/);
    if (command === 'at') at = Number(key);
    if (command !== 'key') continue;
    await stepTo(page, at);
    expected.push(`${key === 'Space' ? key : key.toLowerCase()}@${at}`);  // a letter as the page types it
    if (key === 'Space') {
      await page.tap('#screen');
    } else if (/^[ABC]$/.test(key)) {
      if (key === 'A') await page.tap('#letters-toggle');
      await page.tap(`#pad button[data-place="Key${key}"]:visible`);
      if (key === 'C') {
        if (!full) await keepShot(page, `touch-${layout}-letters.png`);
        await checkTargets(page, `${what}, the letters shown`, layout === 'desktop' && !full);
        await page.tap('#letters-done');
      }
    } else {
      await page.tap(`#pad button[data-place="${/[0-9]/.test(key) ? 'Digit' : 'Key'}${key}"]:visible`);
    }
    if (at === 3624) {
      // The tap on the picture at "Press Any Key to Begin" began the hole.
      await stepTo(page, 3625);
      const result = await compareCanvas(page, readPng(path.join(native, 'hole-begun.png')));
      check(result.differing === 0, `${what}: a tap on the picture begins a hole as Space does` +
                                    (result.differing ? ` (${result.differing} pixels differ, first ${result.first})` : ''));
    }
  }
  await page.waitForFunction(() => window.quibroll.ended !== null, null, { timeout: 20000 });
  await page.waitForFunction(() => window.quibroll.filesKept === window.quibroll.fileChanges);
  const recorded = await recordedKeys(page);
  check(JSON.stringify(recorded) === JSON.stringify(expected),
        `${what}: the game took every tap as its key at its moment (${recorded.join(' ')})`);
  const scores = await page.evaluate(() => window.quibroll.readFile('QUIBROLL.DAT'));
  const nativeScores = fs.readFileSync(path.join(native, 'QUIBROLL.DAT'), 'latin1');
  check(scores === nativeScores && nativeScores.startsWith('ABC,0:48:00, 6'),
        `${what}: a whole course by touch leaves the native best scores (${JSON.stringify(scores?.split('\r\n')[0])})`);

  // The end: said beside the picture, which still shows the farewell's
  // lines, and never over it; the way to play again is a target of its own.
  await page.waitForSelector('#ended:not([hidden])');
  const [ended, picture] = [await boxOf(page, '#ended'), await boxOf(page, '#screen')];
  const apart = ended.top >= picture.bottom || ended.bottom <= picture.top || ended.left >= picture.right ||
                ended.right <= picture.left;
  check(apart, `${what}: the end's box covers no part of the picture`);
  await keepShot(page, `touch-${layout}-${full ? 'full-' : ''}farewell.png`);
  await checkTargets(page, `${what}, at the end`, full || layout === 'desktop', full ? 2 : 10);
  if (full) {
    // The keys are gone with the game; the way out of full screen stays.
    await page.tap('#leave-fullscreen');
    await page.waitForFunction(() => document.fullscreenElement === null);
    check(true, `${what}: the screen's own key leaves full screen`);
  }
  await page.tap('#play-again');
  await page.waitForFunction(() => window.quibroll && window.quibroll.heldAt >= 0 && window.quibroll.ended === null);
  check(await page.isVisible('#pad'), `${what}: Play again starts the game anew, with its keys`);
  await context.close();
}

// The layouts looked at before the course: the keys, the touch help and
// full screen, each a screenshot kept for a person to look at.
async function touchLayout(browser, address, layout) {
  const [options, way] = kTouchScreens[layout];
  const native = freshFolder('native-course');
  const script = fs.readFileSync(courseScript, 'utf8')
    .replace('key Space  # Press Any Key to Begin, hole 1', `$&\nat 3625\nshot ${path.join(native, 'hole-begun.png')}`);
  const scriptFile = path.join(work, 'touch-course.txt');
  fs.writeFileSync(scriptFile, script);
  execFileSync(quibrollBinary, ['--headless', '--script', scriptFile, '--data-dir', native]);

  const context = await browser.newContext({ ...options, hasTouch: true });
  await context.addInitScript(fakeGamepad);
  const page = await openPage(context, address, '?step&touch&clock=08:00:02');
  await stepTo(page, 1200);  // the instructions
  await checkShape(page, layout, way, false);
  await checkTargets(page, `${layout}, the keys`, layout === 'desktop');
  await checkNamedKeys(page, layout);
  await keepShot(page, `touch-${layout}.png`);
  await page.tap('#touch-help-toggle');
  const help = await boxOf(page, '#touch-help');
  check(help.height > 0 && (await page.textContent('#touch-help')).includes('tap on the picture'),
        `${layout}: the touch help is one tap away`);
  await checkTargets(page, `${layout}, the touch help`, layout === 'desktop');
  await keepShot(page, `touch-${layout}-help.png`);
  await page.tap('#touch-help-close');
  check(!(await page.isVisible('#touch-help')), `${layout}: the touch help closes`);
  await enterFullScreen(page);
  await checkShape(page, layout, way, true);
  await checkTargets(page, `${layout}, full screen`, true);
  await checkNamedKeys(page, `${layout}, full screen`);
  await keepShot(page, `touch-${layout}-full.png`);
  await page.tap('#pad-fullscreen');
  await page.waitForFunction(() => document.fullscreenElement === null);

  // A gamepad's key picker open on a touch screen has its letters under the
  // thumbs as well, as large as every key; one tapped is typed, and the
  // picker closes with the letters.
  await padPress(page, kPad.X);
  await page.waitForFunction(() => window.quibroll.pickerShown);
  check(await page.isVisible('#letters-right'), `${layout}: the picker a gamepad opened shows the letters`);
  await checkTargets(page, `${layout}, the picker open`, layout === 'desktop');
  await page.tap('#pad button[data-place="KeyS"]:visible');
  await page.waitForFunction(() => !window.quibroll.pickerShown);
  const typed = await recordedKeys(page);
  check(!(await page.isVisible('#letters-right')) && typed.includes('s@1200'),
        `${layout}: the letter tapped is typed (${typed.join(' ')}), and the picker and the letters close`);

  // Pinch zoom stays the player's.
  const viewport = await page.getAttribute('meta[name=viewport]', 'content');
  check(!/user-scalable\s*=\s*no|maximum-scale/.test(viewport), `the page can be zoomed ("${viewport}")`);
  await context.close();

  for (const full of [false, true]) await touchCourse(browser, address, layout, full, native);
}

// The keys of the session's recording, each with its moment to a tenth of a
// second: "Space@14".
async function recordedKeys(page) {
  const recording = await page.evaluate(() => FS.readFile('/tmp/session.txt', { encoding: 'utf8' }));
  const recorded = [];
  let at = 0;
  for (const line of recording.split('\n')) {
    if (line.startsWith('at ')) at = Number(line.split(' ')[1]);
    if (line.startsWith('key ')) recorded.push(`${line.slice(4)}@${Math.round(at * 10) / 10}`);
  }
  return recorded;
}

// The page's gamepads are the test's: one pad of the standard layout whose
// buttons and stick it sets (navigator.getGamepads is replaced before the
// page's own script runs).
function fakeGamepad() {
  const pad = {
    index: 0, id: 'test pad (STANDARD GAMEPAD)', connected: true, mapping: 'standard', timestamp: 0,
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
    axes: [0, 0, 0, 0],
  };
  window.testPads = [pad];
  Object.defineProperty(Navigator.prototype, 'getGamepads', { configurable: true, value: () => window.testPads });
}

// Sets the pad's button or stick and waits until the page has read it twice
// (or the game has ended, and the page reads no more).
async function setPad(page, change) {
  const reads = await page.evaluate(({ button, value, x, y }) => {
    const pad = window.testPads[0];
    if (button !== undefined) pad.buttons[button] = { pressed: value >= 0.5, touched: value > 0, value };
    if (x !== undefined) pad.axes[0] = x;
    if (y !== undefined) pad.axes[1] = y;
    pad.timestamp++;
    return window.quibroll.padReads;
  }, change);
  await page.waitForFunction((before) => window.quibroll.padReads >= before + 2 || window.quibroll.ended !== null, reads);
}

async function padPress(page, button) {
  await setPad(page, { button, value: 1 });
  await setPad(page, { button, value: 0 });
}

// The standard layout's buttons.
const kPad = { A: 0, B: 1, X: 2, LB: 4, RT: 7, Back: 8, Up: 12, Down: 13, Right: 15 };

async function gamepad(browser, address) {
  runNative(nativeScript(kCourse, kEnd));
  const context = await browser.newContext();
  await context.addInitScript(fakeGamepad);
  const page = await openPage(context, address, `?step&clock=${kClock}`);
  // The steps' keys on the pad: the D-pad and the stick as the arrows (which
  // steer as E, D, S and F do), the buttons after the table.
  const onPad = {
    11: async () => {
      await setPad(page, { button: kPad.RT, value: 0.3 });  // a trigger pressed lightly is nothing yet
      await padPress(page, kPad.Down);
    },
    12: async () => {
      await setPad(page, { button: kPad.RT, value: 0.9 });
      await setPad(page, { button: kPad.RT, value: 0 });
    },
    13.2: () => padPress(page, kPad.LB),
    14: () => padPress(page, kPad.A),
    19: async () => {
      await setPad(page, { y: 0.3 });  // the stick within its dead zone: nothing
      await padPress(page, kPad.Right);
      await setPad(page, { y: 0 });
    },
    22: () => setPad(page, { y: -0.9 }),  // up, held over the next steps: once
    24: async () => {
      await padPress(page, kPad.Back);
      await setPad(page, { y: 0 });
    },
    25: () => padPress(page, kPad.A),
  };
  const differing = await playSteps(page, kCourse, async (page, name, browserKey, at) => {
    await onPad[at]();
    if (at !== 24) return;
    // Over the quit dialog, the picker opened by X is shown over the canvas
    // and not in the screenshot; closed by X again it leaves the picture as
    // it was.
    await stepTo(page, 24.5);
    const shot = readPng(path.join(work, 'quit-dialog.png'));
    await padPress(page, kPad.X);
    await page.waitForFunction(() => window.quibroll.pickerShown);
    const covered = await compareCanvas(page, shot);
    const firstRow = covered.first ? Number(covered.first.split(', ')[1].replace(')', '')) : -1;
    check(covered.differing > 0 && firstRow >= 158,
          `the open picker covers the canvas from row 158 on only (${covered.differing} pixels, first at ${covered.first})`);
    const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('F12')]);
    const file = path.join(work, 'picker-screenshot.png');
    await download.saveAs(file);
    const saved = readPng(file);
    check(saved.width === shot.width && saved.rgb.equals(shot.rgb), 'a screenshot with the picker open is the picture alone');
    await padPress(page, kPad.X);
    await page.waitForFunction(() => !window.quibroll.pickerShown);
  });
  check(differing.length === 0, `the pad plays the same game as the keys${differing.length ? ': ' + differing.join('; ') : ''}`);
  await stepTo(page, kEnd);

  // Each pad key is stamped when it came and recorded as a keyboard key, once.
  const recorded = await recordedKeys(page);
  const expected = ['Down@11', 'G@12', '1@13.2', 'Space@14', 'Right@19', 'Up@22', 'Q@24', 'Space@25'];
  check(JSON.stringify(recorded) === JSON.stringify(expected), `the recording holds the pad's keys at their moments: ${recorded.join(' ')}`);

  // A whole course by the pad alone, its initials on the picker (the last
  // one clicked on the picture's picker, as a touch on it would choose it).
  const native = freshFolder('native-course');
  execFileSync(quibrollBinary, ['--headless', '--script', courseScript, '--data-dir', native]);
  const presses = { G: [kPad.RT], 1: [kPad.LB], Space: [kPad.A], A: [kPad.X, kPad.A],
                    B: [kPad.X, kPad.Right, kPad.A], N: [kPad.B] };
  const course = await context.newPage();
  await course.goto(address + 'index.html?step&clock=08:00:02');
  await course.waitForFunction(() => window.quibroll && window.quibroll.heldAt >= 0);
  let seconds = 0;
  for (const line of fs.readFileSync(courseScript, 'utf8').split('\n')) {
    const [command, argument] = line.replace(/#.*/, '').trim().split(/\s+/);
    if (command === 'at') seconds = Number(argument);
    if (command !== 'key') continue;
    await stepTo(course, seconds);
    if (argument === 'C') {
      await padPress(course, kPad.X);
      await course.waitForFunction(() => window.quibroll.pickerShown);
      await clickPickerKey(course, 0, 2);
      await course.waitForFunction(() => !window.quibroll.pickerShown);
      continue;
    }
    for (const button of presses[argument]) await padPress(course, button);
  }
  await course.waitForFunction(() => window.quibroll.ended !== null, null, { timeout: 20000 });
  await course.waitForFunction(() => window.quibroll.filesKept === window.quibroll.fileChanges);
  const scores = await course.evaluate(() => window.quibroll.readFile('QUIBROLL.DAT'));
  const nativeScores = fs.readFileSync(path.join(native, 'QUIBROLL.DAT'), 'latin1');
  check(scores === nativeScores && nativeScores.startsWith('ABC,0:48:00, 6'),
        `a whole course by the pad leaves the native best scores (${JSON.stringify(scores?.split('\r\n')[0])})`);
  await context.close();
}

// The ways a browser keeps no storage for the site, each as a script run
// before the page's own.
const kNoStorage = [
  ['storage blocked (every getter throws)', () => {
    for (const name of ['localStorage', 'sessionStorage', 'indexedDB']) {
      Object.defineProperty(window, name, {
        configurable: true, get() { throw new DOMException('The user denied storage', 'SecurityError'); },
      });
    }
  }],
  ['no IndexedDB', () => { delete window.indexedDB; }],
  ["IndexedDB that refuses to open (Chromium's answer where the site's cookies are blocked)", () => {
    IDBFactory.prototype.open = function () {
      const request = {};
      setTimeout(() => request.onerror({ preventDefault() {} }), 0);
      return request;
    };
  }],
];

// Without storage the game plays in memory, as the native run does, with a
// plain line that nothing will be kept; blocked, a recording to watch cannot
// be handed over, and the page says so.
async function noStorage(browser, address) {
  runNative(nativeScript(kCourse, kEnd));
  for (const [what, block] of kNoStorage) {
    const context = await browser.newContext();
    await context.addInitScript(block);
    const page = await openPage(context, address, `?step&clock=${kClock}`);
    const differing = await playSteps(page, kCourse, pressKey);
    check(differing.length === 0,
          `${what}: the game plays as the native run${differing.length ? ': ' + differing.join('; ') : ''}`);
    const notice = (await page.isVisible('#notice')) ? await page.textContent('#notice') : null;
    check(notice?.startsWith('Scores and settings will not be kept'), `${what}: the page says so ("${notice}")`);
    const files = await page.evaluate(() => ({
      speed: window.quibroll.readFile('QUIBSPED.DAT'), kept: window.quibroll.filesKept,
    }));
    check(files.speed !== null && files.kept === 0, `${what}: the game's files are in memory (${JSON.stringify(files)})`);
    if (what.startsWith('storage blocked')) {
      const recording = Buffer.from('clock 08:00:00\n');
      await page.setInputFiles('#watch', { name: 'watched.txt', mimeType: 'text/plain', buffer: recording });
      await page.waitForFunction(() => document.getElementById('notice').textContent.includes('hand a recording'));
      check(!page.url().includes('watch=1'), `${what}: a recording to watch is refused in words, the page stays`);
    }
    await context.close();
  }
}

// A page that cannot start says why over the screen: opened from a file (it
// tells how to serve the folder), or with one of its files missing on the
// server.
async function loadFailures(browser, address) {
  // Without the service worker: once it holds a version, a file missing on
  // the server is no failure (the app_test's offline scenario).
  const context = await browser.newContext({ serviceWorkers: 'block' });
  const local = await context.newPage();
  local.on('pageerror', (error) => check(false, `no error on the page from a file: ${error.message}`));
  await local.goto('file://' + path.resolve(site, 'index.html'));
  await local.waitForSelector('#message:not([hidden])');
  const said = await local.textContent('#message');
  check(said.includes('bash tools/web.sh') && (await local.$('script[src="quibroll.js"]')) === null,
        `from a file the page tells how to serve it and loads no program ("${said}")`);
  await local.close();

  for (const [file, words] of [['league.js', 'could not load league.js'], ['page.js', 'could not load page.js'],
                               ['quibroll.js', 'could not load quibroll.js'], ['quibroll.wasm', 'quibroll.wasm']]) {
    const page = await context.newPage();
    await page.route('**/' + file, (route) => route.fulfill({ status: 404, body: 'not found' }));
    await page.goto(address + 'index.html');
    await page.waitForSelector('#message:not([hidden])');
    const shown = await page.textContent('#message');
    check(shown.includes(words), `without ${file} the page says so ("${shown}")`);
    await page.close();
  }
  await context.close();
}

// Integer scaling in the page follows the window's rule: the page's answer
// against the window's own (quibroll_integer_list) for rooms of every size
// around each whole block and across the screens' sizes, for both pictures;
// then the page at a desktop's and a phone's size, with the blocks it shows.
async function integerScaling(browser, address) {
  const rooms = [];
  for (const [width, height] of [[320, 200], [640, 200]]) {
    for (let across = 1; across <= 14; across++) {
      for (let down = 1; down <= 14; down++) {
        for (const [dx, dy] of [[0, 0], [-1, 0], [0, -1], [-1, -1]]) {
          rooms.push([width * across + dx, height * down + dy, width, height]);
        }
      }
    }
    for (let roomWidth = 1; roomWidth <= 4000; roomWidth += 37) {
      for (let roomHeight = 1; roomHeight <= 2600; roomHeight += 23) rooms.push([roomWidth, roomHeight, width, height]);
    }
  }
  const input = rooms.map((room) => room.join(' ')).join('\n') + '\n';
  const native = execFileSync(integerList, { input, encoding: 'utf8' }).trim().split('\n');
  const context = await browser.newContext();
  const page = await openPage(context, address, '?step');
  const paged = await page.evaluate((list) => list.map(([w, h, pw, ph]) => {
    const blocks = window.quibroll.integerBlocks(w, h, pw, ph);
    return blocks ? `${blocks.across} ${blocks.down}` : '-';
  }), rooms);
  await context.close();
  const differing = rooms.map((room, i) => [room, native[i], paged[i]]).filter(([, a, b]) => a !== b);
  check(native.length === rooms.length && differing.length === 0,
        `the page's integer blocks are the window's for ${rooms.length} rooms` +
        (differing.length ? `: ${differing.length} differ, first ${JSON.stringify(differing[0])}` : ''));
  const fits = native.filter((answer) => answer !== '-').length;
  check(fits > 1000 && rooms.length - fits > 1000, `blocks fit in ${fits} rooms and none in ${rooms.length - fits}`);

  // [viewport, device pixels a CSS pixel, the blocks of a 320 x 200 picture
  // and of a 640 x 200 one, or null where it is sharp]. The title and the
  // instructions show one of each.
  runNative(nativeScript(kCourse.slice(0, 3), 11));
  const cases = [
    ['a desktop of 1366 x 768 (blocks of 3 x 3 would be 20 % wide)', [1366, 768], 1, null],
    ['a phone held sideways, 844 x 390 at 3', [844, 390], 3, null],
    ['a tall window of 1600 x 1400', [1600, 1400], 1, { 320: [4, 5], 640: [2, 5] }],
    ['800 x 700 at 2', [800, 700], 2, { 320: [4, 5], 640: [2, 5] }],
  ];
  for (const [what, [width, height], scale, blocksFor] of cases) {
    const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: scale });
    const page = await openPage(context, address, `?step&scaling=integer&clock=${kClock}`);
    const widths = new Set();
    for (const [at, name] of [[1, 'title-banner'], [10.5, 'instructions']]) {
      await stepTo(page, at);
      const shot = readPng(path.join(work, name + '.png'));
      widths.add(shot.width);
      const shown = await page.evaluate(() => {
        const canvas = document.getElementById('screen');
        const box = canvas.getBoundingClientRect();
        return { ...window.quibroll.layout, width: box.width * devicePixelRatio, height: box.height * devicePixelRatio,
                 inside: box.left >= 0 && box.right <= innerWidth, blocky: canvas.classList.contains('blocky') };
      });
      const blocks = blocksFor?.[shot.width];
      const expected = blocks ? { fill: 'integer', across: blocks[0], down: blocks[1], width: shot.width * blocks[0],
                                  height: shot.height * blocks[1], blocky: true } : { fill: 'sharp', blocky: false };
      const same = Object.entries(expected).every(([key, value]) => shown[key] === value);
      check(same && shown.inside, `${what}, the ${name} (${shot.width} x ${shot.height}): ` +
            `${blocks ? `blocks of ${blocks.join(' x ')}` : 'sharp'} (${JSON.stringify(shown)})`);
      const result = await compareCanvas(page, shot);
      check(result.differing === 0, `${what}, the ${name}: the native picture (${result.differing} pixels differ)`);
    }
    check(widths.size === 2, `the title and the instructions are pictures of both widths (${[...widths]})`);
    await context.close();
  }
}

// One request as a client sends it, its body as it came (not unpacked).
function rawGet(url, headers) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers }, (response) => {
      const parts = [];
      response.on('data', (part) => parts.push(part));
      response.on('end', () => resolve({ headers: response.headers, body: Buffer.concat(parts) }));
    }).on('error', reject);
  });
}

// The build leaves beside each file of the site its gzip -9n copy, up to
// date; the server sends that copy to a client that takes gzip and the file
// as it is to one that does not; a browser plays the page so served.
async function compressed(browser, address) {
  const files = fs.readdirSync(site).filter((name) => !name.endsWith('.gz')).sort();
  const types = { html: 'text/html', css: 'text/css', js: 'text/javascript', wasm: 'application/wasm', png: 'image/png',
                  webmanifest: 'application/manifest+json' };
  let raw = 0, sent = 0;
  for (const name of files) {
    const bytes = fs.readFileSync(path.join(site, name));
    const copy = path.join(site, name + '.gz');
    const packed = fs.existsSync(copy) ? fs.readFileSync(copy) : null;
    // gzip -n: no name (flag 8) and no time in the header.
    check(packed !== null && zlib.gunzipSync(packed).equals(bytes) && (packed[3] & 8) === 0 &&
          packed.readUInt32LE(4) === 0, `${name} has its gzip -9n copy, up to date`);
    const type = types[name.split('.').pop()];
    const asked = [['gzip, deflate, br', true], ['identity', false], ['gzip;q=0', false], [undefined, false]];
    for (const [accept, gzipped] of asked) {
      const { headers, body } = await rawGet(address + name, accept === undefined ? {} : { 'Accept-Encoding': accept });
      const expected = gzipped ? packed : bytes;
      check(headers['content-type']?.startsWith(type) && (headers['content-encoding'] === 'gzip') === gzipped &&
            headers.vary === 'Accept-Encoding' && expected !== null && body.equals(expected),
            `${name} for Accept-Encoding ${accept ?? 'none'}: ${gzipped ? 'the gzip copy' : 'as it is'} ` +
            `(${headers['content-type']}, ${headers['content-encoding'] ?? 'no encoding'}, ${body.length} bytes)`);
    }
    raw += bytes.length;
    sent += packed?.length ?? bytes.length;
  }
  const index = await rawGet(address, { 'Accept-Encoding': 'gzip' });
  check(index.headers['content-encoding'] === 'gzip' &&
        zlib.gunzipSync(index.body).equals(fs.readFileSync(path.join(site, 'index.html'))),
        "the folder's address sends index.html packed");
  console.log(`the page: ${files.length} files, ${raw} bytes, ${sent} bytes sent gzipped`);

  // In the browser the page plays from packed files.
  const context = await browser.newContext();
  const page = await openPage(context, address, `?step&clock=${kClock}`);
  const wasm = await page.evaluate(() => {
    const entry = performance.getEntriesByType('resource').find((e) => e.name.endsWith('/quibroll.wasm'));
    return entry && { encoded: entry.encodedBodySize, decoded: entry.decodedBodySize };
  });
  const size = fs.statSync(path.join(site, 'quibroll.wasm')).size;
  check(wasm?.decoded === size && wasm.encoded === fs.statSync(path.join(site, 'quibroll.wasm.gz')).size,
        `the browser took quibroll.wasm packed (${JSON.stringify(wasm)}; ${size} bytes unpacked)`);
  await context.close();
}

async function soundPolicy(address) {
  const browser = await launch(['--autoplay-policy=document-user-activation-required']);
  const context = await browser.newContext();
  const page = await openPage(context, address, `?clock=${kClock}`);
  await page.waitForTimeout(1500);
  const before = await page.evaluate(() => ({
    frames: window.quibroll.frames, sound: window.quibroll.soundState(), ended: window.quibroll.ended,
  }));
  check(before.frames > 0 && before.ended === null, 'the title runs before any key');
  check(before.sound === 'none', `no sound is started before a gesture (${before.sound})`);
  await page.keyboard.press('Shift');
  // The title's tone comes some nine seconds in.
  await page.waitForFunction(() => window.quibroll.tonesPlayed() > 0, null, { timeout: 15000 }).catch(() => {});
  const after = await page.evaluate(() => ({ sound: window.quibroll.soundState(), played: window.quibroll.tonesPlayed() }));
  check(after.sound === 'running', `the sound runs after the first key (${after.sound})`);
  check(after.played > 0, `tones are played after it (${after.played})`);
  await browser.close();
}

async function files(browser, address) {
  const context = await browser.newContext();
  const page = await openPage(context, address, `?step&clock=${kClock}`);
  const keep = async (steps) => {
    const before = await page.evaluate(() => window.quibroll.fileChanges);
    for (const [at, key] of steps) {
      await stepTo(page, at);
      await page.keyboard.press(key);
    }
    await stepTo(page, steps[steps.length - 1][0] + 0.5);
    await page.waitForFunction((changes) => window.quibroll.fileChanges > changes &&
                                 window.quibroll.filesKept === window.quibroll.fileChanges, before, { timeout: 5000 });
  };
  // A speed change (O, 1, 3 faster, 5 back, 3 to the game), then snow
  // suppression on (O, 2, Y), which writes QUIBFLKR.DAT.
  await keep([[12, 'g'], [13.2, '1'], [14, ' '], [16, 'o'], [16.5, '1'], [17, '3'], [17.5, '5'], [18, '3'],
              [19, 'o'], [19.5, '2'], [20, 'y']]);
  const changed = await page.evaluate(() => window.quibroll.readFile('QUIBSPED.DAT'));
  check(changed !== null && changed.trim() !== '2280', `the speed changed (${JSON.stringify(changed)})`);
  check(await page.evaluate(() => window.quibroll.readFile('QUIBFLKR.DAT')) !== null, 'snow suppression is on');
  // Snow suppression off deletes the file, and the deletion is kept too.
  await keep([[21, 'o'], [22, '2'], [23, 'n']]);
  check(await page.evaluate(() => window.quibroll.readFile('QUIBFLKR.DAT')) === null, 'snow suppression is off');

  await page.reload();
  await page.waitForFunction(() => window.quibroll && window.quibroll.heldAt >= 0);
  const reloaded = await page.evaluate(() => window.quibroll.readFile('QUIBSPED.DAT'));
  check(reloaded === changed, `the speed survives a reload (${JSON.stringify(reloaded)})`);
  check(await page.evaluate(() => window.quibroll.readFile('QUIBFLKR.DAT')) === null,
        'the snow file deleted before the reload stays deleted');

  const other = await browser.newContext();
  const otherPage = await openPage(other, address, `?step&clock=${kClock}`);
  const fresh = await otherPage.evaluate(() => window.quibroll.readFile('QUIBSPED.DAT'));
  check(fresh === null || fresh.trim() === '2280', `a fresh profile has the default speed (${JSON.stringify(fresh)})`);

  // A file the game cannot use ends it with its message on the page.
  await otherPage.evaluate(() => new Promise((resolve) => {
    FS.writeFile('/data/QUIBSPED.DAT', 'fast\r\n');
    FS.syncfs(false, resolve);
  }));
  await otherPage.goto(address + `index.html?clock=${kClock}`);
  await otherPage.waitForFunction(() => window.quibroll && window.quibroll.ended !== null, null, { timeout: 10000 });
  const shown = await otherPage.textContent('#message');
  check(await otherPage.isVisible('#message') && shown.includes('QUIBSPED.DAT'), `a fatal error is shown on the page: "${shown}"`);
  await other.close();
  await context.close();
}

// A speed and a snow setting changed in one session hold for the next; that
// session's recording must start from them, or its replay runs at another
// pace and leaves the ball and the pusher elsewhere.
async function recordingFiles(browser, address) {
  const context = await browser.newContext();
  const page = await openPage(context, address, `?step&clock=${kClock}`);
  // Faster (O, 1, 3: 2280 counts to 1145), then snow suppression on (O, 2, Y).
  for (const [at, key] of [[12, 'g'], [13.2, '1'], [14, ' '], [16, 'o'], [16.5, '1'], [17, '3'],
                           [19, 'o'], [19.5, '2'], [20, 'y']]) {
    await stepTo(page, at);
    await page.keyboard.press(key);
  }
  await stepTo(page, 20.5);
  await page.waitForFunction(() => window.quibroll.fileChanges > 0 && window.quibroll.filesKept === window.quibroll.fileChanges);
  const speed = await page.evaluate(() => window.quibroll.readFile('QUIBSPED.DAT'));
  const snow = await page.evaluate(() => window.quibroll.readFile('QUIBFLKR.DAT'));
  check(speed?.trim() === '1145' && snow !== null, `the speed is 1145 counts and snow suppression on (${JSON.stringify([speed, snow])})`);

  // The next session: a hole played, steered twice, and its recording downloaded.
  await page.reload();
  await page.waitForFunction(() => window.quibroll && window.quibroll.heldAt >= 0);
  for (const [at, key] of [[12, 'g'], [13.2, '1'], [14, ' '], [19, 'f'], [22, 'e'], [26, 's']]) {
    await stepTo(page, at);
    await page.keyboard.press(key);
  }
  const moment = 30;
  await stepTo(page, moment);
  const played = await canvasPicture(page);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#record')]);
  const recordingFile = path.join(work, 'session.txt');
  await download.saveAs(recordingFile);
  const recording = fs.readFileSync(recordingFile, 'latin1');
  const fileLine = (name) => recording.split('\n').find((line) => line.startsWith(`file ${name} `))?.split(' ')[2];
  const bytes = (hex) => (hex === undefined || hex === 'absent' ? null : Buffer.from(hex, 'hex').toString('latin1'));
  check(bytes(fileLine('QUIBSPED.DAT')) === speed && bytes(fileLine('QUIBFLKR.DAT')) === snow,
        `the recording carries the speed and snow files the session started from (${fileLine('QUIBSPED.DAT')}, ${fileLine('QUIBFLKR.DAT')})`);

  // The native runner's picture of the recording at that moment, in a fresh
  // folder (the recording lays its files down), and of the same keys from the
  // default files, which must differ for the check to mean anything.
  const nativeShot = (text, name) => {
    const shot = path.join(work, name + '.png');
    const script = path.join(work, name + '.txt');
    fs.writeFileSync(script, `${text.replace(/\n*$/, '\n')}at ${moment}\nshot ${shot}\nquit\n`);
    execFileSync(quibrollBinary, ['--headless', '--script', script, '--data-dir', freshFolder(name)]);
    return readPng(shot);
  };
  const withoutFiles = recording.split('\n').filter((line) => !line.startsWith('file ')).join('\n');
  const replayed = await compareCanvas(page, nativeShot(recording, 'replayed'));
  check(replayed.differing === 0,
        `replayed natively, the recording shows the canvas at ${moment} s (${replayed.differing} pixels differ, first at ${replayed.first})`);
  const defaults = await compareCanvas(page, nativeShot(withoutFiles, 'from-defaults'));
  check(defaults.differing > 0, `from the default files the same keys show another picture (${defaults.differing} pixels differ)`);

  // --verify replays it with its files: the play frames run by the end
  // differ from those of the same keys from the default files.
  const verify = (text, name) => {
    const file = path.join(work, name + '-verify.txt');
    fs.writeFileSync(file, text);
    try {
      return JSON.parse(execFileSync(quibrollBinary, ['--verify', file, '--json'], { encoding: 'utf8' }));
    } catch (error) {
      return JSON.parse(error.stdout);  // a hole and no more: incomplete, status 1
    }
  };
  const verified = verify(recording, 'with-files');
  const fromDefaults = verify(withoutFiles, 'without-files');
  check(verified.frames > 0 && verified.frames !== fromDefaults.frames,
        `--verify runs the recording at its own speed (${verified.frames} play frames, ${fromDefaults.frames} from the default files)`);
  // and names the settings the recording's files gave.
  check(verified.settings?.speedCount === 1145 && verified.settings?.snowSuppression === true,
        `--verify names the speed and snow setting the session began with (${JSON.stringify(verified.settings)})`);
  check(fromDefaults.settings?.speedCount === 2280 && fromDefaults.settings?.snowSuppression === false,
        `--verify names the default files' settings without them (${JSON.stringify(fromDefaults.settings)})`);

  // Watched in the page, the recording shows the same picture.
  await page.setInputFiles('#watch', { name: 'session.txt', mimeType: 'text/plain', buffer: Buffer.from(recording, 'latin1') });
  await page.waitForURL(/watch=1/);
  await page.waitForFunction(() => window.quibroll && window.quibroll.heldAt >= 0);
  await stepTo(page, moment);
  const watched = await compareCanvas(page, played);
  check(watched.differing === 0, `watched in the page, the recording shows the picture played (${watched.differing} pixels differ)`);

  // Paused there, each of five steps draws a frame, the first one too.
  const looksPast = async (count) => {
    const from = await page.evaluate(() => window.quibroll.watch.heldLooks);
    await page.waitForFunction((n) => window.quibroll.watch.heldLooks >= n, from + count, { timeout: 20000 });
    return page.evaluate(() => window.quibroll.watch.frames);
  };
  await page.keyboard.press(' ');
  await page.evaluate((t) => window.quibroll.stepTo(t), (moment + 30) * second);
  let frames = await looksPast(3);
  let before = await canvasPicture(page);
  const changed = [];
  for (let step = 0; step < 5; step++) {
    await page.keyboard.press('.');
    await page.waitForFunction((f) => window.quibroll.watch.frames > f, frames, { timeout: 20000 });
    frames = await looksPast(3);
    changed.push((await compareCanvas(page, before)).differing);
    before = await canvasPicture(page);
  }
  check(changed.every((pixels) => pixels > 0), `each step after the pause changes the picture (${changed.join(', ')} pixels)`);
  await context.close();
}

// Each of the page's controls, clicked as a player clicks it, the arrow
// then pressed (one that the control itself would take), and what the arrow
// must leave as the click left it (nothing, for a button).
const kControls = [
  ['the volume slider, clicked on its thumb', async (page) => {
    const box = await page.locator('#volume').boundingBox();
    await page.mouse.click(box.x + box.width - 3, box.y + box.height / 2);
  }, 'Left', (page) => page.inputValue('#volume')],
  ['the scaling menu, opened and closed', async (page) => {
    await page.click('#scaling');
    await page.click('#scaling');
  }, 'Down', (page) => page.inputValue('#scaling')],
  ['the scaling menu, another way chosen', (page) => page.selectOption('#scaling', 'integer'), 'Up',
   (page) => page.inputValue('#scaling')],
  ['the mute box', (page) => page.click('#mute'), 'Right', (page) => page.isChecked('#mute')],
  ["the stand-still box's label", (page) => page.click('label:has(#standstill)'), 'Down',
   (page) => page.isChecked('#standstill')],
  ['the touch keys button', (page) => page.click('#touch'), 'Left', (page) => page.isVisible('#pad')],
  ['the screenshot button', (page) => Promise.all([page.waitForEvent('download'), page.click('#screenshot')]), 'Up'],
  ['the recording button', (page) => Promise.all([page.waitForEvent('download'), page.click('#record')]), 'Right'],
  ['the full screen button', (page) => page.click('#fullscreen'), 'Down',
   (page) => page.evaluate(() => document.fullscreenElement?.id ?? null)],
];

// After a click on each control, an arrow reaches the game and steers the
// pusher: it is in the session's recording at its moment, the control is as
// the click left it, and the hole's picture is the native run's with the
// same arrows.
async function controls(browser, address) {
  const steps = [[12, 'key', 'g', 'g'], [13.2, 'key', '1', '1'], [14, 'key', 'Space', ' ']];
  kControls.forEach(([, , arrow], i) => steps.push([18 + 1.5 * i, 'key', arrow, 'Arrow' + arrow]));
  const end = steps[steps.length - 1][0] + 1;
  steps.push([end, 'shot', 'steered']);
  runNative(nativeScript(steps, end + 0.5));
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  const page = await openPage(context, address, `?step&clock=${kClock}`);
  let clicked = 0;
  const differing = await playSteps(page, steps, async (page, name, browserKey, at) => {
    if (at < 18) return page.keyboard.press(browserKey);
    const [what, click, , valueOf] = kControls[clicked++];
    await click(page);
    const before = valueOf ? await valueOf(page) : null;
    await page.keyboard.press(browserKey);
    if (valueOf) {
      const after = await valueOf(page);
      check(after === before, `after a click on ${what}, ${browserKey} leaves it as it was (${before}, then ${after})`);
    }
    await page.evaluate(() => document.fullscreenElement && document.exitFullscreen());
  });
  check(clicked === kControls.length, `every control was clicked (${clicked})`);
  check(differing.length === 0,
        `the arrows steer as the native run's do${differing.length ? ': ' + differing.join('; ') : ''}`);
  const recorded = await recordedKeys(page);
  const expected = steps.filter((step) => step[1] === 'key').map(([at, , name]) => `${name}@${at}`);
  check(JSON.stringify(recorded) === JSON.stringify(expected),
        `the game took every key at its moment: ${recorded.join(' ')}`);
  await context.close();
}

async function standStill(browser, address) {
  const context = await browser.newContext();
  const page = await openPage(context, address, `?clock=${kClock}`);
  await page.check('#standstill');
  const emulated = () => page.evaluate(() => window.quibroll.emulated);
  // Past the title's first wait, the credit line is typed a tick at a time.
  await page.waitForFunction(() => window.quibroll.emulated > 2.2e9);
  // The page is made to look hidden, as a tab in the background is.
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => window.hiddenForTest === true });
    window.hiddenForTest = true;
  });
  await page.waitForTimeout(300);
  const stopped = await emulated();
  await page.waitForTimeout(1000);
  const still = await emulated();
  await page.evaluate(() => { window.hiddenForTest = false; });
  await page.waitForTimeout(1000);
  const resumed = await emulated();
  check(still === stopped, `hidden, emulated time stands still (${stopped / 1e9} s, then ${still / 1e9} s)`);
  check(resumed > still && resumed - still < 1.5e9,
        `shown again, it goes on from where it stood (${(resumed - still) / 1e9} s in a second)`);
  await context.close();
}

// The benchmarks' course (every hole runs out its eight minutes) with the
// initials asked for, as a script for the native runner and as keys.
function courseWithInitials(initials) {
  let letter = 0;
  const script = fs.readFileSync(courseScript, 'utf8').replace(/^key [ABC]\b/gm, () => 'key ' + initials[letter++]);
  const file = path.join(work, `course-${initials}.script`);
  fs.writeFileSync(file, script);
  const keys = [];
  let at = 0;
  for (const line of script.split('\n')) {
    const [command, argument] = line.replace(/#.*/, '').trim().split(/\s+/);
    if (command === 'at') at = Number(argument);
    if (command === 'key') keys.push([at, argument === 'Space' ? ' ' : argument.toLowerCase()]);
  }
  return { file, keys };
}

async function twoTabs(browser, address) {
  const courses = ['ABC', 'XYZ'].map(courseWithInitials);
  // The native tables after the two courses one after the other, in either order.
  const nativeTables = [[0, 1], [1, 0]].map((order) => {
    const folder = freshFolder(`native-${order.join('')}`);
    for (const i of order) execFileSync(quibrollBinary, ['--headless', '--script', courses[i].file, '--data-dir', folder]);
    return fs.readFileSync(path.join(folder, 'QUIBROLL.DAT'), 'latin1');
  });
  const context = await browser.newContext();
  const tabs = [];
  for (let i = 0; i < 3; i++) tabs.push(await openPage(context, address, `?step&clock=08:00:02`));
  const [first, second, third] = tabs;
  const saved = (page) => page.waitForFunction(() => window.quibroll.filesKept === window.quibroll.fileChanges);

  // The first two tabs start their games (which write the default speed);
  // then the third changes the speed and turns snow suppression on (as in
  // the files scenario, in hole 1).
  for (const page of [first, second]) {
    await stepTo(page, courses[0].keys[0][0]);
    await saved(page);
  }
  for (const [at, key] of [[1200, 'g'], [2424, '1'], [3624, ' '], [3626, 'o'], [3626.5, '1'], [3627, '3'],
                           [3627.5, '5'], [3628, '3'], [3629, 'o'], [3629.5, '2'], [3630, 'y']]) {
    await stepTo(third, at);
    await third.keyboard.press(key);
  }
  await stepTo(third, 3630.5);
  await saved(third);
  const speed = await third.evaluate(() => window.quibroll.readFile('QUIBSPED.DAT'));
  check(speed !== null && speed.trim() !== '2280', `the third tab changed the speed (${JSON.stringify(speed)})`);

  // The two courses, side by side, up to the last initial; then the last
  // letters at once, and both games bring their course into the table together.
  const play = async (page, keys) => {
    for (const [at, key] of keys) {
      await stepTo(page, at);
      await page.keyboard.press(key);
    }
  };
  const lastLetter = courses[0].keys.findIndex(([, key]) => key === 'c');
  await Promise.all([first, second].map((page, i) => play(page, courses[i].keys.slice(0, lastLetter))));
  const [letterAt] = courses[0].keys[lastLetter];
  await Promise.all([first, second].map((page) => stepTo(page, letterAt)));
  // The third tab holds the folder's turn meanwhile: both games wait for it
  // with their scores, and nothing is written until it is given back.
  await third.evaluate(() => new Promise((held) => navigator.locks.request('quibroll /data', () => {
    held();
    return new Promise((letGo) => { window.letGo = letGo; });
  })));
  await Promise.all([first.keyboard.press('c'), second.keyboard.press('z')]);
  await third.waitForFunction(async () => (await navigator.locks.query()).pending
    .filter((lock) => lock.name === 'quibroll /data').length === 2, null, { polling: 50, timeout: 20000 });
  const tableKept = () => third.evaluate(() => new Promise((resolve, reject) => IDBFS.getDB('/data', (error, db) => {
    if (error) return reject(error);
    const read = db.transaction([IDBFS.DB_STORE_NAME]).objectStore(IDBFS.DB_STORE_NAME).get('/data/QUIBROLL.DAT');
    read.onsuccess = () => resolve(read.result !== undefined);
  })));
  check(!(await tableKept()), 'both games wait for the turn another tab holds, and no table is kept meanwhile');
  await third.evaluate(() => window.letGo());
  await Promise.all([first, second].map((page, i) => play(page, courses[i].keys.slice(lastLetter + 1))));
  for (const page of [first, second]) {
    await page.waitForFunction(() => window.quibroll.ended !== null, null, { timeout: 20000 });
    await saved(page);
  }
  await third.close();

  const fourth = await openPage(context, address, '?step');
  const table = await fourth.evaluate(() => window.quibroll.readFile('QUIBROLL.DAT'));
  const lines = (text) => JSON.stringify(text?.split('\r\n').slice(0, 2));
  check(nativeTables[0].includes('ABC,0:48:00') && nativeTables[0].includes('XYZ,0:48:00'),
        `the native runner keeps both scores (${lines(nativeTables[0])})`);
  check(nativeTables.includes(table), `a new tab shows both tabs' scores as the native runner does (${lines(table)})`);
  check(await fourth.evaluate(() => window.quibroll.readFile('QUIBFLKR.DAT')) !== null,
        "the third tab's snow suppression outlives the others' saves");
  const speedAfter = await fourth.evaluate(() => window.quibroll.readFile('QUIBSPED.DAT'));
  check(speedAfter === speed, `the third tab's speed outlives the others' saves (${JSON.stringify(speedAfter)})`);
  await context.close();

  // A browser without Web Locks plays and keeps its score as before.
  const alone = freshFolder('native-alone');
  execFileSync(quibrollBinary, ['--headless', '--script', courses[0].file, '--data-dir', alone]);
  const old = await browser.newContext();
  await old.addInitScript(() => { delete Navigator.prototype.locks; });
  const oldTab = await openPage(old, address, '?step&clock=08:00:02');
  check(await oldTab.evaluate(() => navigator.locks === undefined), 'the old browser has no Web Locks');
  await play(oldTab, courses[0].keys);
  await oldTab.waitForFunction(() => window.quibroll.ended !== null, null, { timeout: 20000 });
  await saved(oldTab);
  const reopened = await openPage(old, address, '?step');
  const oldTable = await reopened.evaluate(() => window.quibroll.readFile('QUIBROLL.DAT'));
  check(oldTable === fs.readFileSync(path.join(alone, 'QUIBROLL.DAT'), 'latin1'),
        `without Web Locks the course's score is kept (${lines(oldTable)})`);
  await old.close();
}

// The benchmarks' course (every hole runs out its eight minutes) from a
// best-scores table of its own, watched in the stepped page.
async function watch(browser, address) {
  const hex = (text) => Buffer.from(text, 'latin1').toString('hex');
  const startTable = 'XYZ,0:40:00, 6 \r\n';
  const course = fs.readFileSync(courseScript, 'utf8').split('\n').filter((line) => !line.startsWith('clock'));
  const recording = ['clock 08:00:02', `file QUIBROLL.DAT ${hex(startTable)}`, ...course].join('\n');
  const recordingFile = path.join(work, 'watched.txt');
  fs.writeFileSync(recordingFile, recording);
  const seconds = (nanos) => nanos / second;

  // The player's own best scores, kept in this profile.
  const context = await browser.newContext();
  const page = await openPage(context, address, '?step');
  const ownTable = 'MEE,0:10:00, 6 \r\n';
  await page.evaluate((table) => new Promise((resolve) => {
    FS.writeFile('/data/QUIBROLL.DAT', table);
    FS.syncfs(false, resolve);
  }), ownTable);

  await page.setInputFiles('#watch', { name: 'watched.txt', mimeType: 'text/plain', buffer: Buffer.from(recording) });
  await page.waitForURL(/watch=1/);
  await page.waitForFunction(() => window.quibroll && window.quibroll.heldAt >= 0);
  const watchState = () => page.evaluate(() => ({ ...window.quibroll.watch, emulated: window.quibroll.emulated,
                                                  heldAt: window.quibroll.heldAt }));
  const looksPast = async (count) => {
    const from = (await watchState()).heldLooks;
    await page.waitForFunction((n) => window.quibroll.watch.heldLooks >= n, from + count, { timeout: 20000 });
    return watchState();
  };

  // In the first hole: a key of the game's own (Q, the quit dialog) is the
  // playback's, which has nothing for it.
  await stepTo(page, 3700);
  check(/^1:01:4\d - hole 1 - 1x$/.test((await watchState()).status), `the status shows the hole and the speed ("${(await watchState()).status}")`);
  check(await page.isVisible('#playback') && (await page.textContent('#playback-status')) === (await watchState()).status,
        'the playback buttons and the status line are on the page');
  await page.keyboard.press('q');

  // Paused, the game stands still however far the test lets it go.
  await page.keyboard.press(' ');
  await page.evaluate((t) => window.quibroll.stepTo(t), 3760 * second);
  const paused = await looksPast(5);
  const still = await looksPast(5);
  check(paused.status.endsWith('paused (Space goes on, . steps)'), `the status says paused ("${paused.status}")`);
  check(still.emulated === paused.emulated && still.frames === paused.frames && paused.emulated - 3700 * second < 0.1 * second,
        `paused, emulated time stands still (${seconds(paused.emulated)} s, then ${seconds(still.emulated)} s; frame ${paused.frames}, then ${still.frames})`);

  // A step runs one frame of play, and the game stands still again.
  await page.keyboard.press('.');
  await page.waitForFunction((f) => window.quibroll.watch.frames > f, paused.frames, { timeout: 20000 });
  const stepped = await looksPast(3);
  const after = await looksPast(3);
  check(stepped.frames === paused.frames + 1 && after.frames === stepped.frames && after.emulated === stepped.emulated &&
        stepped.emulated > paused.emulated && stepped.emulated - paused.emulated < 0.1 * second,
        `a step runs one frame (${paused.frames} to ${stepped.frames}, ${seconds(stepped.emulated - paused.emulated)} s)`);

  // Going on, faster by a key and by a button.
  await page.keyboard.press(' ');
  await page.waitForFunction(() => window.quibroll.heldAt >= 3760e9, null, { timeout: 20000 });
  await page.keyboard.press('+');
  await page.waitForFunction(() => window.quibroll.watch.status.endsWith(' - 2x'));
  await page.click('#playback button[data-meaning="+"]');
  await page.waitForFunction(() => window.quibroll.watch.status.endsWith(' - 4x'));
  check((await page.textContent('#playback-status')).endsWith('hole 1 - 4x'), 'a key and then a button set 4x');

  // The next hole: the game runs on past the stepped limit to the start of
  // hole 2 (its key comes at 6024 s), and plays it as the native run does.
  await page.click('#playback button[data-meaning="n"]');
  await page.waitForFunction(() => window.quibroll.heldAt >= 6024e9, null, { timeout: 30000 });
  const next = await watchState();
  check(next.heldAt < 6030 * second && / - hole 2 - 4x$/.test(next.status),
        `the next hole starts hole 2 (${seconds(next.heldAt)} s, "${next.status}")`);
  const native = freshFolder('native-watch');
  const shotFile = path.join(work, 'hole-2.png');
  const withShot = recording.replace('\nat 7224\n', `\nat 6040\nshot ${shotFile}\nat 7224\n`);
  check(withShot !== recording, 'the native run takes a shot in hole 2');
  const nativeScript = path.join(work, 'watched-shot.txt');
  fs.writeFileSync(nativeScript, withShot);
  execFileSync(quibrollBinary, ['--headless', '--script', nativeScript, '--data-dir', native]);
  await stepTo(page, 6040);
  const hole2 = await compareCanvas(page, readPng(shotFile));
  check(hole2.differing === 0, `16 s into hole 2 the canvas is the native run's (${hole2.differing} pixels differ, first at ${hole2.first})`);

  // On to the farewell: the course leaves the native table, from the
  // recording's own, in the watch's folder; the player's kept table is untouched.
  await stepTo(page, 21000);
  const watched = await page.evaluate(() => window.quibroll.readFile('QUIBROLL.DAT'));
  const nativeTable = fs.readFileSync(path.join(native, 'QUIBROLL.DAT'), 'latin1');
  check(watched === nativeTable && nativeTable.includes('XYZ,0:40:00') && nativeTable.includes('ABC,0:48:00'),
        `watched, the course leaves the native best scores from the recording's own (${JSON.stringify(watched)})`);
  const own = await openPage(context, address, '?step');
  check(await own.evaluate(() => window.quibroll.readFile('QUIBROLL.DAT')) === ownTable,
        "the player's kept best scores are untouched by the watch");
  await context.close();
}

// A league of its own on 127.0.0.1, serving the page under /play/.
async function startLeague() {
  const port = await freePort();
  const league = spawn(leagueBinary, ['--data', freshFolder('league'), '--port', String(port), '--web', site,
                                      '--verifier', quibrollBinary, '--workers', '2', '--proof-bits', '12'],
                       { stdio: ['ignore', 'ignore', 'inherit'] });
  const origin = `http://127.0.0.1:${port}`;
  for (let i = 0; i < 200; i++) {
    try {
      if ((await fetch(origin + '/api/versions')).ok) return { league, origin };
    } catch { /* not yet listening */ }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  league.kill();
  throw new Error('the league did not start');
}

// A six-hole course that needs no steering: every hole is left to run out
// its eight minutes (or to end sooner if the ball finds the hole), each key
// well after the screen that waits for it, whatever the ticket's clock. The
// first key comes at the very start of the PC timer's tick 219
// (219 * 65536 / 1193182 s, rounded up to the nanosecond), as a program's
// would: the run's input summary has one such key to count.
const kKeyAtTickStart = 12.028662853;
function leagueCourseKeys() {
  const keys = [[kKeyAtTickStart, 'g'], [13.2, '1'], [14, ' ']];
  let at = 14;
  for (let hole = 1; hole < 6; hole++) {
    keys.push([at += 545, ' '], [at += 5, ' ']);  // the hole is complete; the next begins
  }
  keys.push([at += 545, 'a'], [at += 3, 'b'], [at += 3, 'c']);
  return keys;
}

// Served by a plain web server, the page offers no league course and asks
// for nothing that is not there: no request fails at the title, the text
// screen, a hole's start, or any change of the window's size.
async function staticHost(browser, address) {
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  const failed = [];
  context.on('requestfailed', (request) => failed.push(`${request.url()}: ${request.failure()?.errorText}`));
  context.on('response', (response) => {
    if (response.status() >= 400) failed.push(`${response.url()}: ${response.status()}`);
  });
  const page = await openPage(context, address, `?step&clock=${kClock}`);
  const sizes = [[800, 600], [390, 844], [844, 390], [1366, 768]];
  for (const [at, key] of [[1], [10.5], [11, 'g'], [13.2, '1'], [14, ' '], [16]]) {
    await stepTo(page, at);
    if (key) await page.keyboard.press(key);
    for (const [width, height] of sizes) {
      await page.setViewportSize({ width, height });
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
    }
  }
  await page.waitForFunction(() => window.quibroll.league.asked);
  check(!(await page.evaluate(() => window.quibroll.league.offered)) && (await page.$('#league')) === null,
        'a page with no league at its origin offers no league course');
  check(failed.length === 0, `no request failed${failed.length ? ': ' + failed.join('; ') : ''}`);
  await context.close();
}

// Plays the six-hole course from the page's `button` (#league or
// #league-daily), "Tool-assisted" ticked first when `assisted`, until the
// league's verdict: the page, its ticket, its run's id, the verdict and the
// page's words. (A claim key's first ticket alone asks for a proof of work.)
async function playLeagueCourse(context, origin, button, assisted = false) {
  const page = await openPage(context, origin + '/play/', '?step');
  await page.waitForFunction(() => window.quibroll.league.offered);
  if (assisted) await page.check('#league-assisted');
  await page.click(button);
  await page.waitForURL(/league-course=1/);
  await page.waitForFunction(() => window.quibroll && window.quibroll.heldAt >= 0 && window.quibroll.league.course);
  const ticket = await page.evaluate(() => window.quibroll.league.course);
  const recorded = await page.evaluate(() => FS.readFile('/tmp/session.txt', { encoding: 'utf8' }));
  check(recorded.includes(`\nclock ${ticket.clock}`), `${button}: the course starts at the ticket's clock ${ticket.clock}`);
  await page.waitForFunction(() => window.quibroll.league.offered);
  check(await page.isChecked('#league-assisted') === assisted,
        `${button}: in the course, "Tool-assisted" is ${assisted ? 'still ticked' : 'not ticked'}`);

  const keys = leagueCourseKeys();
  for (const [at, key] of keys) {
    await stepTo(page, at);
    await page.keyboard.press(key);
  }
  const last = keys[keys.length - 1][0];
  await stepTo(page, last + 5);
  await page.waitForFunction(() => window.quibroll.league.verdict !== null || window.quibroll.league.problem !== null,
                             null, { timeout: 60000 });
  const { id, verdict, problem } = await page.evaluate(() => window.quibroll.league);
  check(problem === null && verdict?.status === 'verified', `${button}: the page's run ${id} is verified (${JSON.stringify(verdict ?? problem)})`);
  return { page, ticket, id, verdict, shown: await page.textContent('#league-status'), last };
}

async function leagueCourse(browser, address) {
  const { league, origin } = await startLeague();
  try {
    const context = await browser.newContext();
    const tables = await context.newPage();
    await tables.goto(origin + '/');
    check(await tables.getAttribute('#play', 'href') === '/play/', 'the tables page links to the page');

    // One "League course" button, one "Daily course" and one "Tool-assisted"
    // box at the title, and still one each once the pictures of other sizes
    // (the instructions' text screen) and a hole have come.
    const offered = await openPage(context, origin + '/play/', `?step&clock=${kClock}`);
    await offered.waitForFunction(() => window.quibroll.league.offered);
    const offers = () => Promise.all(['#league', '#league-daily', '#league-assisted']
      .map((selector) => offered.locator(selector).count()));
    const buttons = [...await offers()];
    for (const [at, key] of [[11, 'g'], [13.2, '1'], [14, ' '], [16]]) {
      await stepTo(offered, at);
      if (key) await offered.keyboard.press(key);
    }
    buttons.push(...await offers());
    check(buttons.every((count) => count === 1),
          `the League course, Daily course and Tool-assisted controls are there once, at the title and in a hole (${buttons})`);
    await offered.close();

    const { page, ticket, id, verdict, shown, last } = await playLeagueCourse(context, origin, '#league');
    check(ticket.proof !== '', `the page worked out the first ticket's proof (${ticket.proof})`);
    check(verdict?.course === 6 && verdict.table === 'standard' && verdict.daily === null && !verdict.assisted,
          `the run is a league course's, on the standard table (${JSON.stringify(verdict)})`);
    check(shown.includes(`Run ${id} verified`) && shown.includes('on the standard table'),
          `the page shows the verdict: "${shown}"`);
    const table = await page.evaluate(() => window.quibroll.readFile('QUIBROLL.DAT'));
    const board = await (await fetch(origin + '/api/boards/6')).json();
    const entry = board.entries.find((e) => e.id === id);
    check(entry?.initials === 'ABC' && table.startsWith(`ABC,${entry.total},`),
          `the run is on the board with its initials and time (${JSON.stringify(entry)}, ${JSON.stringify(table.split('\r\n')[0])})`);

    // The course did not touch the player's own files.
    const own = await openPage(context, origin + '/play/', '?step');
    check(await own.evaluate(() => window.quibroll.readFile('QUIBROLL.DAT')) === null,
          "the league course left the player's own best scores alone");
    await own.close();

    // The tables page's link watches the run in the page, from the standard files.
    await tables.reload();
    const watch = await tables.getAttribute(`a.watch[href*="runs%2F${id}%2F"]`, 'href');
    check(watch === `/play/?watch=${encodeURIComponent(`/api/runs/${id}/recording`)}`, `the run has a watch link (${watch})`);
    const watching = await openPage(context, origin + '/play/', watch.replace('/play/', '') + '&step');
    await stepTo(watching, last + 5);
    const watched = await watching.evaluate(() => window.quibroll.readFile('QUIBROLL.DAT'));
    check(watched === table, `watched, the run leaves the same best scores (${JSON.stringify(watched?.split('\r\n')[0])})`);

    // Its "race this run" link plays against it: the run's first hole, in the
    // player's own folder, with the run as the ghost.
    const raceLink = await tables.getAttribute(`a.race[href*="runs%2F${id}%2F"]`, 'href');
    check(raceLink === `/play/?race=${encodeURIComponent(`/api/runs/${id}/recording`)}`, `the run has a race link (${raceLink})`);
    // From the run's own clock, the course has the run's mazes.
    const runClock = /^clock (\S+)$/m.exec(await (await fetch(`${origin}/api/runs/${id}/recording`)).text())[1];
    const racing = await openPage(context, origin + '/play/', raceLink.replace('/play/', '') + `&step&clock=${runClock}`);
    const keys = leagueCourseKeys();
    for (const [at, key] of keys.slice(0, 3)) {
      await stepTo(racing, at);
      await racing.keyboard.press(key);
    }
    await stepTo(racing, keys[2][0] + 2);
    const ghost = await racing.evaluate(() => window.QuibRollRace.state);
    check(ghost.racing && ghost.source === 'a league run' && ghost.pose !== null,
          `the race link races the run, its ghost in the hole (${JSON.stringify(ghost.pose)})`);

    // A recording that is not there, or not from the league's origin, is not watched.
    for (const [query, said] of [['?watch=/api/runs/999/recording', '999/recording answered 404'],
                                 ['?watch=http://127.0.0.1:1/x.txt', 'only a recording from']]) {
      const refused = await context.newPage();
      await refused.goto(origin + '/play/index.html' + query);
      await refused.waitForFunction(() => window.quibroll && window.quibroll.ended !== null);
      const message = await refused.textContent('#message');
      check(message.includes(said) && (await refused.evaluate(() => window.quibroll.frames)) === 0,
            `${query}: the game does not start and the page says why ("${message}")`);
      await refused.close();
    }
    await context.close();
  } finally {
    league.kill('SIGTERM');
  }
}

// The times of a recording's keys, in seconds: each key at its "at" line's
// moment (a key with none comes at the one before it).
function keyTimes(recording) {
  const times = [];
  let at = 0;
  for (const line of recording.split('\n')) {
    const [word, value] = line.trim().split(/\s+/);
    if (word === 'at') at = Number(value);
    else if (word === 'key') times.push(at);
  }
  return times;
}

// The tables page's run view (/#run-ID), opened from the run's row on its
// board, shows the run's verdict, kind and input summary as the league's JSON
// gives them.
async function checkRunView(tables, origin, verdict, what) {
  await tables.goto(`${origin}/`);
  await tables.click(`a.run[href="#run-${verdict.id}"]`);
  await tables.waitForSelector('#run-keys');
  const shown = await tables.evaluate(() => Object.fromEntries(['run-keys', 'run-gap', 'run-tick-keys', 'run-call-keys']
    .map((id) => [id, document.getElementById(id).textContent])));
  const input = verdict.input;
  const expected = { 'run-keys': String(input.keys), 'run-gap': `${input.shortestGapMs} ms`,
                     'run-tick-keys': String(input.keysAtTickStarts), 'run-call-keys': String(input.keysOnNumberedCalls) };
  check(JSON.stringify(shown) === JSON.stringify(expected),
        `${what}: the run view shows the input summary (${JSON.stringify(shown)}, the league's ${JSON.stringify(input)})`);
  const view = await tables.textContent('#run');
  check(view.includes(`daily course${verdict.daily ?? 'no'}`) &&
        view.includes(verdict.assisted ? 'tool-assistedyes' : 'tool-assistednot declared') &&
        view.includes(`total${verdict.total}`) && view.includes('verdictverified'),
        `${what}: the run view shows its verdict, total, daily course and tool-assistance ("${view}")`);
  // The view is put in whole: with its keys there, its recording's link is there or never will be.
  return (await tables.$('#run-recording'))?.getAttribute('href') ?? null;
}

// Today's daily course from its button lands on the day's board alone, and a
// league course sent with "Tool-assisted" ticked on the tool-assisted table
// alone; the tables page's run view shows each one's input summary, and the
// daily run's recording is kept back until its day's board is final.
async function leagueKinds(browser, address) {
  const { league, origin } = await startLeague();
  try {
    const context = await browser.newContext();
    const tables = await context.newPage();
    const onBoard = async (board, id) => (await (await fetch(origin + board)).json()).entries.some((e) => e.id === id);

    const daily = await playLeagueCourse(context, origin, '#league-daily');
    const today = daily.ticket.daily;
    check(daily.ticket.proof !== '', `the page worked out the first ticket's proof (${daily.ticket.proof})`);
    const dayBoard = await (await fetch(`${origin}/api/daily?course=6&day=${today}`)).json();
    check(today === new Date().toISOString().slice(0, 10) || today === new Date(Date.now() - 86400e3).toISOString().slice(0, 10),
          `the Daily course button asks for today's course by UTC (${today})`);
    check(daily.verdict.daily === today && !daily.verdict.assisted && daily.ticket.clock === dayBoard.clock,
          `the daily run is the daily course of ${today}, from its clock ${dayBoard.clock} (${JSON.stringify(daily.verdict)})`);
    check(dayBoard.entries.some((e) => e.id === daily.id && e.initials === 'ABC') &&
          !(await onBoard('/api/boards/6', daily.id)) && !(await onBoard('/api/boards/6?table=assisted', daily.id)),
          `the daily run is on the day's board and on no other (${JSON.stringify(dayBoard.entries)})`);
    check(daily.shown.includes(`on the daily course of ${today}`), `the page names the day's board: "${daily.shown}"`);
    check(await checkRunView(tables, origin, daily.verdict, 'the daily run') === null,
          "the daily run's view keeps its recording back until the day's board is final");
    await daily.page.close();

    const assisted = await playLeagueCourse(context, origin, '#league', true);
    check(assisted.verdict.assisted && assisted.verdict.table === 'assisted' && assisted.verdict.daily === null,
          `the run sent with "Tool-assisted" ticked is tool-assisted (${JSON.stringify(assisted.verdict)})`);
    check(await onBoard('/api/boards/6?table=assisted', assisted.id) && !(await onBoard('/api/boards/6', assisted.id)) &&
          !(await onBoard('/api/boards/6?table=speed', assisted.id)),
          'the tool-assisted run is on the tool-assisted table and on no other');
    check(assisted.shown.includes('on the assisted table'), `the page names the table: "${assisted.shown}"`);
    const download = await checkRunView(tables, origin, assisted.verdict, 'the tool-assisted run');
    check(download === `/api/runs/${assisted.id}/recording`, `the run view links to the recording (${download})`);
    const times = keyTimes(await (await fetch(origin + download)).text());
    const gaps = times.slice(1).map((t, i) => (t - times[i]) * 1000);
    check(assisted.verdict.input.keys === times.length && assisted.verdict.input.keys === leagueCourseKeys().length &&
          Math.abs(assisted.verdict.input.shortestGapMs - Math.min(...gaps)) < 0.001 &&
          assisted.verdict.input.keysAtTickStarts === 1 && assisted.verdict.input.keysOnNumberedCalls === 0,
          `the input summary counts the recording's ${times.length} keys, the shortest gap ${Math.min(...gaps)} ms, ` +
          `the one key at a tick's start and none on a numbered call (${JSON.stringify(assisted.verdict.input)})`);
    await context.close();
  } finally {
    league.kill('SIGTERM');
  }
}

// ---- the run ----

const { server, address } = await serve();
let browser = null;
try {
  if (scenario === 'league' || scenario === 'league_kinds') {
    browser = await launch();
    await (scenario === 'league' ? leagueCourse : leagueKinds)(browser, address);
  } else if (scenario === 'sound_policy') {
    await soundPolicy(address);
  } else {
    browser = await launch();
    const run = {
      screens, lost_key: lostKey, touch, gamepad, controls, static_host: staticHost, no_storage: noStorage,
      load_failures: loadFailures, integer_scaling: integerScaling, compressed, files, recording_files: recordingFiles,
      stand_still: standStill, two_tabs: twoTabs, watch,
      touch_portrait: (b, a) => touchLayout(b, a, 'portrait'), touch_landscape: (b, a) => touchLayout(b, a, 'landscape'),
      touch_desktop: (b, a) => touchLayout(b, a, 'desktop'),
    }[scenario];
    if (!run) throw new Error(`no scenario ${scenario}`);
    await run(browser, address);
  }
} catch (error) {
  check(false, `the scenario ran to its end: ${error.stack || error}`);
} finally {
  if (browser) await browser.close();
  server.kill();
  fs.rmSync(work, { recursive: true, force: true });
}
process.exit(failures.length ? 1 : 0);
