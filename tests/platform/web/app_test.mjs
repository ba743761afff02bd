// The page as an app, in Debian's chromium through playwright-core (label
// browser; each scenario one ctest test):
//   offline       after one visit, with the browser offline, the page loads
//                 from its service worker with no failed request, and a whole
//                 course is played and its score kept
//   update        a server with a new version: nothing changes under the page
//                 playing, a version whose files do not match their digests is
//                 never taken, a whole one is offered, and taken only when the
//                 player says so (and its files then all come from it)
//   export_import the four files exported from one profile and imported into a
//                 fresh one are the same bytes there, kept; a damaged or foreign
//                 file is refused and replaces nothing
//   share_link    "Share" gives a link that, opened in a fresh profile, watches
//                 the session: the same keys at the same moments
//   league_resend a league course finished while the network is cut, the
//                 league answers 503 and 429, and the page is closed between
//                 the send and the answer, is kept and sent by the next page:
//                 the league ranks it once
// The site is served from a copy of build/web (the update scenario changes it).
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { freePort, requirePlaywright, serveSite } from './browser_support.mjs';

const { chromium } = requirePlaywright();

const [scenario, ...rest] = process.argv.slice(2);
const option = (name) => rest[rest.indexOf('--' + name) + 1];
const builtSite = option('site');
const quibrollBinary = option('quibroll');
const leagueBinary = option('league');
const sourceDir = path.resolve(builtSite, '..', '..');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quibroll-app-'));
const site = path.join(work, 'site');
fs.cpSync(builtSite, site, { recursive: true });
const second = 1e9;
const kDataFiles = ['QUIBROLL.DAT', 'QUIBSPED.DAT', 'QUIBFLKR.DAT', 'TEMPQUIB.DAT'];

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (!ok) failures.push(what);
}

// ---- the server, the browser and the stepped page ----


const serve = () => serveSite(sourceDir, site);

async function openPage(context, url) {
  const page = await context.newPage();
  page.on('pageerror', (error) => check(false, `no error on the page: ${error.message}`));
  page.on('console', (message) => { if (message.type() === 'error') console.log('page:', message.text()); });
  await page.goto(url);
  await started(page);
  return page;
}
const started = (page) => page.waitForFunction(() => window.quibroll && window.quibroll.heldAt >= 0);

async function stepTo(page, seconds) {
  const nanos = Math.round(seconds * second);
  await page.evaluate((t) => window.quibroll.stepTo(t), nanos);
  await page.waitForFunction((t) => window.quibroll.heldAt >= t || window.quibroll.ended !== null, nanos,
                             { timeout: 20000 });
}

// The page's service worker holds this version and serves the page.
const workerReady = (page) => page.waitForFunction(
  () => navigator.serviceWorker.controller !== null && window.QuibRollApp.state.worker === 'ready');

// The keys of the benchmarks' course, in which every hole runs out its eight
// minutes, and the best scores it leaves (ABC,0:48:00).
function course() {
  const script = path.join(sourceDir, 'bench/expiring_course.script');
  const keys = [];
  let at = 0;
  for (const line of fs.readFileSync(script, 'utf8').split('\n')) {
    const [command, argument] = line.replace(/#.*/, '').trim().split(/\s+/);
    if (command === 'at') at = Number(argument);
    if (command === 'key') keys.push([at, argument === 'Space' ? ' ' : argument.toLowerCase()]);
  }
  const folder = path.join(work, 'native');
  fs.mkdirSync(folder);
  execFileSync(quibrollBinary, ['--headless', '--script', script, '--data-dir', folder]);
  return { keys, scores: fs.readFileSync(path.join(folder, 'QUIBROLL.DAT'), 'latin1') };
}

async function play(page, keys) {
  for (const [at, key] of keys) {
    await stepTo(page, at);
    await page.keyboard.press(key);
  }
}

const kept = (page) => page.waitForFunction(() => window.quibroll.filesKept === window.quibroll.fileChanges);

// ---- the scenarios ----

async function offline(browser, address) {
  const { keys, scores } = course();
  const context = await browser.newContext();
  const page = await openPage(context, address + 'index.html?step&clock=08:00:02');
  await workerReady(page);
  await context.setOffline(true);
  const cut = await page.evaluate(() => fetch('not-kept.txt', { cache: 'no-store' }).then(() => 'answered', () => 'failed'));
  check(cut === 'failed', `with the browser offline the server is out of reach (${cut})`);

  const failed = [];
  context.on('requestfailed', (request) => failed.push(`${request.url()}: ${request.failure()?.errorText}`));
  context.on('response', (response) => { if (response.status() >= 400) failed.push(`${response.url()}: ${response.status()}`); });
  await page.reload();
  await started(page);
  check(await page.evaluate(() => window.quibroll.frames > 0), 'offline, the page loads and the game draws');
  await play(page, keys);
  await page.waitForFunction(() => window.quibroll.ended !== null, null, { timeout: 20000 });
  await kept(page);
  check(await page.evaluate(() => window.QuibRollApp.state.persistAsked), 'once a score is kept, the storage is asked to persist');
  await page.reload();
  await started(page);
  const table = await page.evaluate(() => window.quibroll.readFile('QUIBROLL.DAT'));
  check(table === scores, `offline, a whole course is played and its score kept (${JSON.stringify(table?.split('\r\n')[0])})`);
  check(failed.length === 0, `offline, no request failed${failed.length ? ': ' + failed.join('; ') : ''}`);
  await context.close();
}

// A file of the site changed on the server (and its .gz copy with it).
function change(name, text) {
  const file = path.join(site, name);
  fs.appendFileSync(file, text);
  execFileSync('gzip', ['-9nkf', file]);
}
function newWorker() {
  execFileSync('node', [path.join(sourceDir, 'tools/web-app.mjs'), 'worker',
                        path.join(sourceDir, 'web/service-worker.js'), site]);
  execFileSync('gzip', ['-9nkf', path.join(site, 'service-worker.js')]);
}

// The browser looks for a new worker; the one it found, installed or given
// up (redundant), or null.
async function lookForUpdate(page) {
  return page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    await registration.update();
    const worker = registration.installing;
    if (worker) {
      await new Promise((resolve) => worker.addEventListener('statechange', () => {
        if (worker.state === 'installed' || worker.state === 'redundant') resolve();
      }));
    }
    return worker ? worker.state : registration.waiting ? 'installed' : null;
  });
}

async function update(browser, address) {
  const context = await browser.newContext();
  const page = await openPage(context, address + 'index.html?step&clock=08:00:00');
  await workerReady(page);
  const css = () => page.evaluate(() => fetch('page.css').then((answer) => answer.text()));
  const original = await css();

  // A file changed without a new worker is not this version's: the page
  // keeps its own.
  change('page.css', '\n/* the first change */\n');
  check(await lookForUpdate(page) === null, 'a changed file with no new worker is no new version');
  await page.reload();
  await started(page);
  check(await css() === original, 'the page still gets its own version\'s file');

  // A new worker whose files the server no longer has as it lists them (a
  // site half copied) is given up.
  newWorker();
  change('page.css', '/* copied after the worker was made */\n');
  check(await lookForUpdate(page) === 'redundant', 'a version whose files do not match their digests is given up');
  check(!(await page.evaluate(() => window.QuibRollApp.state.updateOffered)), 'and not offered');

  // A whole new version waits, offered, until the player takes it.
  newWorker();
  await page.reload();
  await started(page);
  await page.waitForFunction(() => window.QuibRollApp.state.updateOffered);
  check(await css() === original, 'while the new version waits, the page is still wholly the old one');
  check(await page.isVisible('#update'), 'the new version is offered on the page');
  await Promise.all([page.waitForEvent('load'), page.click('#update button')]);
  await started(page);
  const now = await css();
  check(now.includes('the first change') && now.includes('copied after'), 'taken, the new version\'s files are served');
  const caches = await page.evaluate(() => caches.keys());
  check(caches.length === 1, `one version's files are kept (${caches.join(', ')})`);
  check(!(await page.evaluate(() => window.QuibRollApp.state.updateOffered)), 'and nothing more is offered');
  await context.close();
}

async function exportImport(browser, address) {
  const { scores } = course();
  const files = { 'QUIBROLL.DAT': scores, 'QUIBSPED.DAT': ' 1145 \r\n', 'QUIBFLKR.DAT': '', 'TEMPQUIB.DAT': ' 0 \r\n' };
  const url = address + 'index.html?step&clock=08:00:00';
  const readAll = (page) => page.evaluate((names) => names.map((name) => window.quibroll.readFile(name)), kDataFiles);

  const first = await browser.newContext({ acceptDownloads: true });
  const from = await openPage(first, url);
  await from.evaluate((files) => {
    for (const [name, text] of Object.entries(files)) {
      FS.writeFile(`/data/${name}.new`, text);
      FS.rename(`/data/${name}.new`, `/data/${name}`);
    }
  }, files);
  await kept(from);
  const [download] = await Promise.all([from.waitForEvent('download'), from.click('text=Export files')]);
  const exported = path.join(work, download.suggestedFilename());
  await download.saveAs(exported);
  await first.close();

  const second = await browser.newContext();
  const to = await openPage(second, url);
  const before = await readAll(to);
  // Refused before anything is replaced.
  const text = fs.readFileSync(exported, 'utf8');
  const parsed = JSON.parse(text);
  const damaged = structuredClone(parsed);
  const table = damaged.files['QUIBROLL.DAT'];
  table.base64 = (table.base64[0] === 'A' ? 'B' : 'A') + table.base64.slice(1);
  const foreign = structuredClone(parsed);
  foreign.files['AUTOEXEC.BAT'] = parsed.files['QUIBSPED.DAT'];
  const cases = [['a damaged file', JSON.stringify(damaged)], ['a file not the game\'s', JSON.stringify(foreign)],
                 ['not an export', 'QUIBROLL.DAT\n'], ['an export cut short', text.slice(0, text.length / 2)]];
  for (const [what, body] of cases) {
    await to.evaluate(() => { window.QuibRollApp.state.imported = null; });
    await to.setInputFiles('#import', { name: 'files.json', mimeType: 'application/json', buffer: Buffer.from(body) });
    await to.waitForFunction(() => window.QuibRollApp.state.imported !== null);
    const state = await to.evaluate(() => window.QuibRollApp.state.imported);
    check(state === 'refused' && JSON.stringify(await readAll(to)) === JSON.stringify(before),
          `${what} is refused and replaces nothing (${state})`);
  }

  await Promise.all([to.waitForEvent('load'), to.setInputFiles('#import', exported)]);
  await started(to);
  const imported = await readAll(to);
  check(JSON.stringify(imported) === JSON.stringify(kDataFiles.map((name) => files[name])),
        'the four files imported into a fresh profile are the exported ones');
  await to.reload();
  await started(to);
  check(JSON.stringify(await readAll(to)) === JSON.stringify(imported), 'and they are kept');
  await second.close();
}

async function shareLink(browser, address) {
  const keys = [[12, 'g'], [13.2, '1'], [14, ' '], [19, 'f'], [22, 'e']];
  const context = await browser.newContext();
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  const page = await openPage(context, address + 'index.html?step&clock=08:00:00');
  await play(page, keys);
  await stepTo(page, 24);
  const recording = await page.evaluate(() => FS.readFile('/tmp/session.txt', { encoding: 'utf8' }));
  await page.click('text=Share');
  await page.waitForFunction(() => window.QuibRollApp.state.shared !== null);
  const link = await page.evaluate(() => window.QuibRollApp.state.shared);
  const copied = await page.evaluate(() => navigator.clipboard.readText());
  check(copied === link, 'the link is copied');
  check(/#run=[A-Za-z0-9_-]+$/.test(link) && link.length < recording.length * 2,
        `the session fits in a link of ${link.length} characters (the recording: ${recording.length})`);
  await context.close();

  const fresh = await browser.newContext();
  const watching = await fresh.newPage();
  watching.on('pageerror', (error) => check(false, `no error on the page: ${error.message}`));
  await watching.goto(link.replace('index.html#', 'index.html?step#'));
  await watching.waitForFunction(() => window.quibroll && window.quibroll.heldAt >= 0);
  await stepTo(watching, 24);
  await watching.waitForFunction(() => window.quibroll.watch.status !== '');
  const watched = await watching.evaluate(() => FS.readFile('/tmp/watch.txt', { encoding: 'utf8' }));
  check(watched === recording, 'the link watches the recording as it was shared');
  check(await watching.evaluate(() => window.quibroll.watch.watching), 'the page opened from the link is watching');
  await fresh.close();
}

async function startLeague() {
  const port = await freePort();
  const folder = path.join(work, 'league');
  fs.mkdirSync(folder);
  const league = spawn(leagueBinary, ['--data', folder, '--port', String(port), '--web', site,
                                      '--verifier', quibrollBinary, '--workers', '1', '--proof-bits', '4'],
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

async function leagueResend(browser) {
  const { league, origin } = await startLeague();
  try {
    // The test's faults stand between the page and the league: a request
    // that went through a service worker would pass them by.
    const context = await browser.newContext({ serviceWorkers: 'block' });
    const page = await openPage(context, origin + '/play/index.html?step');
    await page.waitForFunction(() => window.quibroll.league.offered);
    await page.click('#league');
    await page.waitForURL(/league-course=1/);
    await started(page);

    // What the sends of the course meet, one a send; the last goes to the
    // league, which takes the run, and the page is closed before its answer.
    const sends = [];
    const faults = ['cut', 503, 429, 'closed'];
    let closing = null;
    await context.route(/\/api\/runs\?/, async (route) => {
      const fault = faults.shift() ?? 'pass';
      sends.push(fault);
      if (fault === 'cut') return route.abort('internetdisconnected');
      if (typeof fault === 'number') {
        return route.fulfill({ status: fault, headers: { 'Retry-After': '1' }, body: '{"error":"later"}' });
      }
      if (fault === 'pass') return route.continue();
      const answer = await route.fetch();
      check(answer.status() === 202, `the league took the run whose answer is lost (${answer.status()})`);
      closing = page.close();
    });
    // A six-hole course that needs no steering, its keys well after the
    // screens that wait for them, whatever the ticket's clock.
    const keys = [[12, 'g'], [13.2, '1'], [14, ' ']];
    let at = 14;
    for (let hole = 1; hole < 6; hole++) keys.push([at += 545, ' '], [at += 5, ' ']);
    keys.push([at += 545, 'a'], [at += 3, 'b'], [at += 3, 'c']);
    await play(page, keys);
    await stepTo(page, at + 5);
    await page.waitForEvent('close');
    await closing;
    check(JSON.stringify(sends) === JSON.stringify(['cut', 503, 429, 'closed']),
          `the course was sent again after each fault (${sends.join(', ')})`);

    const next = await openPage(context, origin + '/play/index.html?step');
    await next.waitForFunction(() => window.quibroll.league.verdict !== null || window.quibroll.league.problem !== null,
                               null, { timeout: 60000 });
    const { id, verdict, problem } = await next.evaluate(() => window.quibroll.league);
    check(problem === null && verdict?.status === 'verified', `the next page sent the kept course: run ${id} is verified ` +
          `(${JSON.stringify(verdict ?? problem)})`);
    const board = await (await fetch(origin + '/api/boards/6')).json();
    check(board.count === 1 && board.entries[0].id === id && board.entries[0].initials === 'ABC',
          `the course is on the board once (${JSON.stringify(board.entries)})`);
    const left = await next.evaluate(() => new Promise((resolve) => {
      indexedDB.open('quibroll-league').onsuccess = (event) => {
        const request = event.target.result.transaction('unanswered').objectStore('unanswered').count();
        request.onsuccess = () => resolve(request.result);
      };
    }));
    check(left === 0, `nothing is left to send (${left})`);
    await context.close();
  } finally {
    league.kill('SIGTERM');
  }
}

// ---- the run ----

const { server, address } = await serve();
let browser = null;
try {
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true,
                                    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'] });
  const run = { offline, update, export_import: exportImport, share_link: shareLink, league_resend: leagueResend }[scenario];
  if (!run) throw new Error(`no scenario ${scenario}`);
  await run(browser, address);
} catch (error) {
  check(false, `the scenario ran to its end: ${error.stack || error}`);
} finally {
  if (browser) await browser.close();
  server.kill();
  fs.rmSync(work, { recursive: true, force: true });
}
process.exit(failures.length ? 1 : 0);
