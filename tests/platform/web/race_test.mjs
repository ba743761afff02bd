// The race in the page, in a real Chromium (Debian's) driven by
// playwright-core, against the native runner:
//   race   maze 1's par line raced as a ghost picked from a file, by a
//          player who plays the same line two seconds later, with the splits
//          and the keys shown (F9 and F10 pressed too): the session's
//          recording and the data folder's four files are byte for byte those
//          of the same keys played without any of it, and the recording
//          verifies natively; the split and ghost lines at the hole's end are
//          the native runner's --splits --ghost lines, and the splits file the
//          native one; at moments through the hole the ghost stands where the
//          window's trace of the par line has it at that hole frame, drawn in
//          yellow around it on the canvas. The first session's "Race" link
//          then opens the page racing that session, by a player who begins
//          the hole and stands still: the ghost is the link's recording,
//          where its own trace has it, and the hole forfeited is behind it
//          as the native runner has it. And for a table of courses (won,
//          expired, forfeited, a new best at one hole only, two courses on
//          one folder) the page's split lines and quibroll-splits.txt are
//          those of the window's splits (quibroll_split_lines).
// The page runs in its stepped mode (?step): emulated time stops at the
// moment the test names, so that keys fall on exact moments.
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { requirePlaywright, serveSite } from './browser_support.mjs';

const { chromium } = requirePlaywright();

const [scenario, ...rest] = process.argv.slice(2);
const option = (name) => rest[rest.indexOf('--' + name) + 1];
const site = option('site');
const quibrollBinary = option('quibroll');
const ghostPoses = option('ghost-poses');
const splitLines = option('split-lines');
const sourceDir = path.resolve(site, '..', '..');
const parLine = path.join(sourceDir, 'demos/par/maze-01.script');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quibroll-race-'));
const kGameFiles = ['QUIBROLL.DAT', 'QUIBROLL.SPD', 'QUIBROLL.SNW', 'QUIBROLL.CLK'];

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (!ok) failures.push(what);
}

// ---- the keys ----

// The par line's keys as [nanoseconds, key]: G, 1 and Space begin the hole,
// and the steering follows.
function parKeys() {
  const keys = [];
  let at = 0n;
  for (const line of fs.readFileSync(parLine, 'utf8').split('\n')) {
    const [command, value] = line.trim().split(/\s+/);
    if (command === 'at') {
      const [whole, part = ''] = value.split('.');
      at = BigInt(whole) * 1000000000n + BigInt(part.padEnd(9, '0'));
    }
    if (command === 'key') keys.push([at, value]);
  }
  return keys;
}
const kLate = 2000000000n;
const kSecond = 1000000000n;
// The player: the par line from its Space on two seconds later, which plays
// the hole as the par line does; then Space after the hole's end.
function playerKeys() {
  const keys = parKeys().map(([at, key], i) => [i >= 2 ? at + kLate : at, key]);
  keys.push([keys.at(-1)[0] + 6n * kSecond, 'Space']);
  return keys;
}
// The player against the link: the hole begun, then forfeited.
function standingKeys() {
  const keys = parKeys().slice(0, 3);
  const start = keys[2][0];
  return [...keys, [start + 8n * kSecond, 'N'], [start + 9n * kSecond, 'Y']];
}
const seconds = (ns) => `${ns / 1000000000n}.${String(ns % 1000000000n).padStart(9, '0')}`;
const browserKey = (key) => (key === 'Space' ? ' ' : key.toLowerCase());

function nativeScript(keys, file) {
  const lines = ['clock 12:00:00.00'];
  for (const [at, key] of keys) lines.push(`at ${seconds(at)}`, `key ${key}`);
  fs.writeFileSync(file, lines.join('\n') + '\n');
  return file;
}

// The window's trace of a recording: maze -> the pose of each hole frame.
function traceOf(recording) {
  const trace = new Map();
  for (const line of execFileSync(ghostPoses, [recording], { encoding: 'utf8' }).trim().split('\n')) {
    const [maze, frame, ...pose] = line.split(' ').map(Number);
    if (!trace.has(maze)) trace.set(maze, []);
    trace.get(maze)[frame] = pose;
  }
  return trace;
}

// The native runner's split and ghost lines for the keys against the ghost.
function nativeRace(keys, ghost, folder) {
  fs.mkdirSync(folder);
  const script = nativeScript(keys, path.join(folder, '..', path.basename(folder) + '.txt'));
  const lines = execFileSync(quibrollBinary, ['--headless', '--script', script, '--data-dir', folder, '--splits',
                                              '--ghost', ghost], { encoding: 'utf8' }).trim().split('\n');
  return { splits: lines.filter((line) => line.startsWith('split ')),
           ghost: lines.filter((line) => line.startsWith('ghost ')) };
}

// ---- the server and the browser ----


const serve = () => serveSite(sourceDir, site);

async function started(page) {
  await page.waitForFunction(() => window.quibroll && (window.quibroll.frames > 0 || window.quibroll.heldAt >= 0));
}

async function openPage(context, address, query) {
  const page = await context.newPage();
  page.on('pageerror', (error) => check(false, `no error on the page: ${error.message}`));
  page.on('console', (message) => { if (message.type() === 'error') console.log('page:', message.text()); });
  await page.goto(address + 'index.html' + query);
  await started(page);
  return page;
}

async function stepTo(page, nanos) {
  const limit = Number(nanos);
  await page.evaluate((t) => window.quibroll.stepTo(t), limit);
  await page.waitForFunction((t) => window.quibroll.heldAt >= t || window.quibroll.ended !== null, limit,
                             { timeout: 20000 });
  const ended = await page.evaluate(() => window.quibroll.ended);
  if (ended !== null) throw new Error(`the game ended before ${seconds(nanos)} s: ${ended || 'normally'}`);
}

// Plays the keys; at each of `moments` (ns) `look` is called.
async function play(page, keys, moments = [], look = async () => {}) {
  const steps = [...keys.map(([at, key]) => [at, key]), ...moments.map((at) => [at, null])]
    .sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0));
  for (const [at, key] of steps) {
    await stepTo(page, at);
    if (key) await page.keyboard.press(browserKey(key));
    else await look(page, at);
  }
}

// What a session left: its recording, and the data folder's files.
async function leftBy(page) {
  await page.waitForFunction(() => window.quibroll.filesKept === window.quibroll.fileChanges);
  return page.evaluate((names) => ({
    recording: FS.readFile('/tmp/session.txt', { encoding: 'utf8' }),
    files: Object.fromEntries(names.map((name) => [name, window.quibroll.readFile(name)])),
  }), [...kGameFiles, 'quibroll-splits.txt']);
}

// The ghost as the page has it now, against the trace at the same hole frame;
// and on the canvas, yellow around it.
async function checkGhost(page, trace, what) {
  const pose = await page.evaluate(() => window.QuibRollRace.state.pose);
  if (!pose) return false;
  const expected = trace.get(pose.maze)?.[pose.frame];
  check(JSON.stringify([...pose.ball, ...pose.pusher]) === JSON.stringify(expected),
        `${what}: at hole frame ${pose.frame} of maze ${pose.maze} the ghost stands where its trace has it ` +
        `(${pose.ball} ${pose.pusher}; the trace ${expected})`);
  const yellow = await page.evaluate(([x, y]) => {
    const canvas = document.getElementById('screen');
    const [sx, sy] = [canvas.width / 320, canvas.height / 200];
    const shown = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let found = 0;
    for (let row = y - 1; row <= y + 8; row++) {
      for (let column = x - 1; column <= x + 8; column++) {
        const at = (Math.floor((row + 0.5) * sy) * canvas.width + Math.floor((column + 0.5) * sx)) * 4;
        if (shown[at] === 0xFF && shown[at + 1] === 0xFF && shown[at + 2] === 0x55) found++;
      }
    }
    return found;
  }, pose.ball);
  check(yellow > 0, `${what}: the ghost's ball is outlined in yellow on the canvas (${yellow} pixels)`);
  return true;
}

// ---- the splits: the page's against the window's ----

// Each case: its courses, one folder for all of them; a course is its length
// and its holes, [maze, 'h:mm:ss', end].
const hole = (maze, time, end = 'in') => [maze, time, end];
const six = (times, end = 'in') => [6, [3, 8, 1, 12, 5, 9].map((maze, i) => hole(maze, times[i], end))];
const kSplitCases = [
  ['six holes won', [six(['0:00:41', '0:01:02', '0:00:17', '0:02:30', '0:00:55', '0:01:10'])]],
  ['six holes expired', [six(Array(6).fill('0:08:00'), 'expired')]],
  ['six holes forfeited', [six(['0:00:04', '0:00:05', '0:00:06', '0:00:07', '0:00:08', '0:00:09'], 'forfeit')]],
  ['a new best at one hole only', [six(['0:00:41', '0:01:02', '0:00:17', '0:02:30', '0:00:55', '0:01:10']),
                                   six(['0:00:45', '0:01:00', '0:00:20', '0:02:40', '0:00:58', '0:01:11'])]],
  ['two courses on one folder, a forfeit in the second',
   [[12, Array.from({ length: 12 }, (_, i) => hole(12 - i, `0:0${i % 6}:${String(10 + i).padStart(2, '0')}`))],
    [6, [hole(4, '0:00:30'), hole(7, '0:00:40', 'forfeit'), hole(2, '0:00:09'), hole(6, '0:05:00', 'expired'),
         hole(11, '0:01:40'), hole(1, '0:00:12')]],
    six(['0:00:39', '0:01:01', '0:00:16', '0:02:29', '0:00:54', '0:01:09'])]],
];

async function splitsAgainstTheWindow(browser, address) {
  const kEnd = { in: 0, expired: 1, forfeit: 2 };
  for (const [name, courses] of kSplitCases) {
    const folder = path.join(work, 'splits-' + name.replace(/\W+/g, '-'));
    fs.mkdirSync(folder);
    const coursesFile = path.join(work, 'courses.txt');
    fs.writeFileSync(coursesFile, courses.map(([length, holes]) => [length, ...holes.map(([maze, time, end], i) =>
      `${i + 1}:${maze}:${time}:${end}`)].join(' ')).join('\n') + '\n');
    const expected = execFileSync(splitLines, [coursesFile, folder], { encoding: 'utf8' }).trim().split('\n');
    const expectedFile = fs.existsSync(path.join(folder, 'quibroll-splits.txt'))
      ? fs.readFileSync(path.join(folder, 'quibroll-splits.txt'), 'latin1') : null;

    const context = await browser.newContext();
    const page = await openPage(context, address, '?step');
    const { lines, file } = await page.evaluate(([list, ends]) => {
      for (const [length, holes] of list) {
        holes.forEach(([maze, time, end], i) => {
          QuibRollRace.hole(i + 1, maze);
          QuibRollRace.holeEnd(length, i + 1, maze, time, ends[end], null, -1);
        });
      }
      return { lines: QuibRollRace.state.splits, file: window.quibroll.readFile('quibroll-splits.txt') };
    }, [courses, kEnd]);
    check(JSON.stringify(lines) === JSON.stringify(expected), `${name}: the page's split lines are the window's` +
          (JSON.stringify(lines) === JSON.stringify(expected) ? '' : ` (${lines.join(' | ')} against ${expected.join(' | ')})`));
    check(file === expectedFile, `${name}: quibroll-splits.txt is the window's (${JSON.stringify(file)})`);
    await context.close();
  }
}

// ---- the scenario ----

async function race(browser, address) {
  const keys = playerKeys();
  const last = keys.at(-1)[0];
  const end = last + 1000000000n;
  const holeStart = parKeys()[2][0] + kLate;
  const moments = [];
  for (let at = holeStart + 300000000n; at < last - 6000000000n; at += 1700000000n) moments.push(at);

  // The native runner's lines for the same keys against the par line.
  const native = path.join(work, 'native');
  const { splits: nativeSplits, ghost: nativeGhost } = nativeRace(keys, parLine, native);
  check(nativeGhost.length === 1 && nativeGhost[0].includes('result=level'), `the native race: ${nativeGhost}`);

  // Without any of it.
  const plainContext = await browser.newContext();
  const plain = await openPage(plainContext, address, '?step&clock=12:00:00');
  await play(plain, keys);
  await stepTo(plain, end);
  const without = await leftBy(plain);
  await plain.click('button:text-is("Race")');
  await plain.waitForFunction(() => window.QuibRollApp.state.shared !== null);
  const link = await plain.evaluate(() => window.QuibRollApp.state.shared);
  await plainContext.close();

  // With the splits shown, the keys shown, and the par line as the ghost.
  const context = await browser.newContext();
  const page = await openPage(context, address, '?step&clock=12:00:00');
  await page.click('button:text-is("Splits")');
  await Promise.all([page.waitForNavigation(), page.setInputFiles('#race-file', parLine)]);
  await started(page);
  check(await page.evaluate(() => window.QuibRollRace.state.racing && !document.getElementById('keys-panel').hidden),
        'a picked file is raced, and the keys are shown beside the ghost');
  await page.keyboard.press('F9');  // the splits shown again, by the window's key: the game never sees it
  await page.keyboard.press('F10');
  await page.keyboard.press('F10');
  const trace = traceOf(parLine);
  let seen = 0;
  await play(page, keys, moments, async () => { if (await checkGhost(page, trace, 'the par ghost')) seen++; });
  check(seen >= 5, `the ghost was seen at ${seen} of ${moments.length} moments`);
  await stepTo(page, end);
  const raced = await leftBy(page);
  const state = await page.evaluate(() => window.QuibRollRace.state);
  const shownKeys = await page.textContent('#keys-shown');
  await context.close();

  check(raced.recording === without.recording && raced.recording.includes('\nkey d\n'),
        'the recording raced is byte for byte the one played without the race');
  for (const name of kGameFiles) {
    check(raced.files[name] === without.files[name], `${name} is the same with the race as without`);
  }
  const recording = path.join(work, 'raced.txt');
  fs.writeFileSync(recording, raced.recording);
  const plainRecording = path.join(work, 'plain.txt');
  fs.writeFileSync(plainRecording, without.recording);
  // The course is not over: --verify says so, and gives the digest all the same.
  const digest = (file) => /final digest: +([0-9a-f]{64})/.exec(
    spawnSync(quibrollBinary, ['--verify', file], { encoding: 'utf8' }).stdout)?.[1];
  check(digest(recording) !== undefined && digest(recording) === digest(plainRecording),
        `both verify to the same final digest (${digest(recording)})`);
  check(JSON.stringify(state.splits) === JSON.stringify(nativeSplits),
        `the page's split lines are the native runner's (${state.splits})`);
  check(JSON.stringify(state.ghostLines) === JSON.stringify(nativeGhost),
        `the page's ghost line is the native runner's (${state.ghostLines})`);
  check(state.verdict === 'LEVEL WITH THE GHOST', `the verdict shown: ${state.verdict}`);
  check(/\d+\.\d\d [DFES]/.test(shownKeys) && state.ghostKeys.length > 0,
        `the player's and the ghost's last keys are shown (${shownKeys.trim().replace(/\s+/g, ' ')})`);
  const nativeFile = fs.readFileSync(path.join(native, 'quibroll-splits.txt'), 'latin1');
  check(raced.files['quibroll-splits.txt'] === nativeFile && without.files['quibroll-splits.txt'] === nativeFile,
        `quibroll-splits.txt is the native runner's (${JSON.stringify(nativeFile)}; ` +
        `${JSON.stringify(raced.files['quibroll-splits.txt'])} raced, ${JSON.stringify(without.files['quibroll-splits.txt'])} without)`);

  // The first session's "Race" link: the page races that session.
  check(/index\.html#race=[A-Za-z0-9_-]+$/.test(link), `the Race button's link (${link.length} characters)`);
  const linkContext = await browser.newContext();
  const linked = await linkContext.newPage();
  linked.on('pageerror', (error) => check(false, `no error on the page: ${error.message}`));
  await linked.goto(link.replace('index.html#', 'index.html?step&clock=12:00:00#'));
  await started(linked);
  check(await linked.evaluate(() => window.QuibRollRace.state.racing && !window.quibroll.watch.watching),
        'the link opens the page to play against the session, not to watch it');
  const linkTrace = traceOf(plainRecording);
  const standing = standingKeys();
  let linkSeen = 0;
  await play(linked, standing, moments.slice(0, 4).map((at) => at - kLate), async () => {
    if (await checkGhost(linked, linkTrace, 'the linked ghost')) linkSeen++;
  });
  check(linkSeen === 4, `the linked ghost was seen at ${linkSeen} of 4 moments`);
  await stepTo(linked, standing.at(-1)[0] + kSecond);
  const linkedLines = await linked.evaluate(() => window.QuibRollRace.state.ghostLines);
  const { ghost: nativeLinked } = nativeRace(standing, plainRecording, path.join(work, 'native-link'));
  check(JSON.stringify(linkedLines) === JSON.stringify(nativeLinked) && nativeLinked[0].includes('result=behind'),
        `the hole forfeited against the link's ghost: ${linkedLines}, natively ${nativeLinked}`);
  await linkContext.close();
}

const { server, address } = await serve();
let browser = null;
try {
  if (scenario !== 'race') throw new Error(`no scenario ${scenario}`);
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true,
                                    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'] });
  await race(browser, address);
  await splitsAgainstTheWindow(browser, address);
} catch (error) {
  check(false, `the scenario ran to its end: ${error.stack || error}`);
} finally {
  if (browser) await browser.close();
  server.kill();
  fs.rmSync(work, { recursive: true, force: true });
}
process.exit(failures.length ? 1 : 0);
