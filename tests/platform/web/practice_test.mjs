// The page's practice in Debian's chromium (playwright-core), against the
// native headless runner. One maze with a start key, in the page's stepped
// mode (?step): a key played and the attempt started again (F9) leaves no
// trace; a moment kept in slot 1 (F1) and taken back (F5) drops the key
// played after it; Backspace held rewinds past a key, which is gone too; the
// line that stands is played on to a forfeit. The page's digest of the game
// there must be the native runner's for the downloaded recording played
// straight (no going back at all), the recording must hold exactly the keys
// that stand, --verify must call it a practice, and the data folder's files
// must be what they were, unwritten.
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { requirePlaywright, serveSite } from './browser_support.mjs';

const { chromium } = requirePlaywright();

const rest = process.argv.slice(2);
const option = (name) => rest[rest.indexOf('--' + name) + 1];
const site = option('site');
const quibrollBinary = option('quibroll');
const sourceDir = path.resolve(site, '..', '..');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quibroll-practice-'));
const second = 1e9;

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (!ok) failures.push(what);
}


const serve = () => serveSite(sourceDir, site);

// Where the attempt stands: its frame, the PC's time, the hole's start, the
// keys of its line, the practice requests taken so far and the digest.
async function standing(page) {
  const text = await page.evaluate(() => UTF8ToString(Module._quibroll_practice_digest()));
  const fields = text.match(/^frame (\d+) now (\d+) start (\d+) keys (\d+) taken (\d+) digest ([0-9a-f]{64})$/);
  if (!fields) throw new Error(`the practice stands nowhere: "${text}"`);
  const [frame, now, start, keys, taken] = fields.slice(1, 6).map(Number);
  return { frame, now, start, keys, taken, digest: fields[6] };
}

// The stepped page held at `seconds` after the hole's start. The held moment
// is forgotten first: after going back the game is held again at an earlier one.
async function stepTo(page, start, seconds) {
  const nanos = start + Math.round(seconds * second);
  await page.evaluate((t) => { window.quibroll.heldAt = -1; window.quibroll.stepTo(t); }, nanos);
  await page.waitForFunction((t) => window.quibroll.heldAt >= t || window.quibroll.ended !== null, nanos,
                             { timeout: 20000 });
  const ended = await page.evaluate(() => window.quibroll.ended);
  if (ended !== null) throw new Error(`the practice ended before ${seconds} s: ${ended || 'normally'}`);
}

// A practice key, and the practice's answer to it. The practice takes its
// keys between two frames: the frame held at the stepped moment is let end
// (a frame is a tick of the PC's clock, an eighteenth of a second).
const letFrameEnd = (page) => page.evaluate((t) => window.quibroll.stepTo(window.quibroll.heldAt + t), second / 10);
async function practiceKey(page, key) {
  const { taken } = await standing(page);
  await page.keyboard.press(key);
  await letFrameEnd(page);
  await page.waitForFunction((before) => Number(UTF8ToString(Module._quibroll_practice_digest())
    .match(/taken (\d+)/)[1]) > before, taken, { timeout: 20000, polling: 1 });
  return standing(page);
}

// Paused, the game goes on to the moment `seconds` after the hole's start.
async function goOnTo(page, start, seconds) {
  const nanos = start + Math.round(seconds * second);
  await page.evaluate((t) => { window.quibroll.heldAt = -1; window.quibroll.stepTo(t); }, nanos);
  await page.keyboard.press('F10');
  await page.waitForFunction((t) => window.quibroll.heldAt >= t, nanos, { timeout: 20000 });
}

// The data folder's files, name and bytes.
const folderFiles = (page) => page.evaluate(() => Object.fromEntries(
  FS.readdir('/data').filter((name) => name !== '.' && name !== '..')
    .map((name) => [name, Array.from(FS.readFile('/data/' + name)).join(',')])));

async function practice(browser, address) {
  const context = await browser.newContext({ acceptDownloads: true });
  // The player's folder, kept in IndexedDB, with a file of the game's in it.
  const game = await context.newPage();
  await game.goto(address + 'index.html?step');
  await game.waitForFunction(() => window.quibroll && window.quibroll.heldAt >= 0);
  await game.evaluate(() => new Promise((resolve) => {
    FS.writeFile('/data/QUIBSPED.DAT', '2280\r\n');
    FS.syncfs(false, resolve);
  }));
  await game.close();

  const page = await context.newPage();
  page.on('pageerror', (error) => check(false, `no error on the page: ${error.message}`));
  await page.goto(address + 'index.html?step&practice=6,F');
  await page.waitForFunction(() => window.quibroll && window.quibroll.heldAt >= 0 &&
                             typeof Module._quibroll_practice_digest === 'function');
  const before = await folderFiles(page);
  check(Object.keys(before).includes('QUIBSPED.DAT'), `the folder holds the player's files (${Object.keys(before)})`);
  check(await page.isVisible('#practice-menu') && await page.inputValue('#practice-maze') === '6' &&
        await page.inputValue('#practice-key') === 'F' && await page.locator('#pad #practice-rewind').count() === 1,
        'the practice menu shows maze 6 and start key F, and the pad a rewind button');
  const { start } = await standing(page);

  // Played, then paused, stepped on and back, and started again.
  await stepTo(page, start, 0.5);
  await page.keyboard.press('d');
  await stepTo(page, start, 1);
  const paused = await practiceKey(page, 'F10');
  const on = await practiceKey(page, 'Tab');
  const back = await practiceKey(page, 'Backspace');
  check(on.frame === paused.frame + 1 && back.frame === paused.frame && back.digest === paused.digest,
        `paused, Tab steps a frame on and Backspace one back (frames ${paused.frame}, ${on.frame}, ${back.frame})`);
  const restarted = await practiceKey(page, 'F9');
  check(restarted.frame === 0 && restarted.keys === 0 && restarted.now === start, 'F9 starts the hole again');

  await goOnTo(page, start, 1);
  await page.keyboard.press('f');
  await stepTo(page, start, 2);
  const kept = await practiceKey(page, 'F10');
  await practiceKey(page, 'F1');
  check((await page.textContent('#practice-status')).includes('kept in slot 1'), 'F1 keeps the moment in slot 1');
  await goOnTo(page, start, 3);
  await page.keyboard.press('e');
  await stepTo(page, start, 4);
  await practiceKey(page, 'F10');
  const loaded = await practiceKey(page, 'F5');
  check(loaded.frame === kept.frame && loaded.digest === kept.digest && loaded.keys === 1,
        `F5 takes slot 1 back, the e after it gone (frame ${loaded.frame}, ${loaded.keys} key)`);
  await goOnTo(page, start, 2.5);
  await page.keyboard.press('s');
  await stepTo(page, start, 5);
  // Held, Backspace goes back past the s; let go, the game goes on from there.
  await page.keyboard.down('Backspace');
  await letFrameEnd(page);
  await page.waitForFunction((t) => Number(UTF8ToString(Module._quibroll_practice_digest()).match(/now (\d+)/)[1]) < t,
                             start + 2.4 * second, { timeout: 20000, polling: 1 });
  const next = start + Math.round(3.2 * second);
  await page.evaluate((t) => { window.quibroll.heldAt = -1; window.quibroll.stepTo(t); }, next);
  await page.keyboard.up('Backspace');
  await page.waitForFunction((t) => window.quibroll.heldAt >= t, next, { timeout: 20000 });
  const rewound = await standing(page);
  check(rewound.keys === 1, `Backspace held rewinds past the s (${rewound.keys} key stands)`);
  await page.keyboard.press('d');
  await stepTo(page, start, 4);
  await page.keyboard.press('n');  // the forfeit dialog: Y gives the hole up
  await stepTo(page, start, 4.5);
  await page.keyboard.press('y');
  await page.evaluate((t) => window.quibroll.stepTo(window.quibroll.heldAt + t), second);
  await page.waitForFunction(() => /given up/.test(document.getElementById('practice-status').textContent),
                             null, { timeout: 20000 });
  const ended = await standing(page);

  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#record')]);
  const recording = path.join(work, 'practice.txt');
  await download.saveAs(recording);
  const text = fs.readFileSync(recording, 'utf8');
  const keys = text.split('\n').filter((line) => line.startsWith('key ')).map((line) => line.slice(4));
  check(/^practice 6,F$/m.test(text), 'the recording is a practice of maze 6, start key F');
  check(JSON.stringify(keys) === JSON.stringify(['f', 'd', 'n', 'y']),
        `the recording holds the keys that stand, f d n y (${keys})`);

  const verified = spawnSync(quibrollBinary, ['--verify', recording], { encoding: 'utf8' });
  check(verified.stdout.includes(': practice (a practice of maze 6'), `--verify calls it a practice: ${verified.stdout.trim()}`);

  const folder = path.join(work, 'files');
  fs.mkdirSync(folder);
  for (const [name, bytes] of Object.entries(before)) {
    fs.writeFileSync(path.join(folder, name), Buffer.from(bytes.split(',').map(Number)));
  }
  const straight = execFileSync(quibrollBinary, ['--headless', '--script', recording, '--data-dir', folder],
                                { encoding: 'utf8' });
  check(straight.includes('outcome=forfeited') && straight.includes(`frames=${ended.frame} `) &&
        straight.includes(`digest=${ended.digest}`),
        `the page's game after going back is the native runner's played straight (${straight.trim()}; ` +
        `the page: frames=${ended.frame} digest=${ended.digest})`);

  const after = await folderFiles(page);
  check(JSON.stringify(after) === JSON.stringify(before) &&
        await page.evaluate(() => window.quibroll.fileChanges) === 0, 'the data folder is untouched');
  await context.close();
}

const { server, address } = await serve();
let browser = null;
try {
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true,
                                    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'] });
  await practice(browser, address);
} catch (error) {
  check(false, `the scenario ran to its end: ${error.stack || error}`);
} finally {
  if (browser) await browser.close();
  server.kill();
  fs.rmSync(work, { recursive: true, force: true });
}
process.exit(failures.length ? 1 : 0);
