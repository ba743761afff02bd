// Figures of the browser build for docs/performance.md:
//   the .wasm and the page, raw and gzipped; what the page transfers from a
//   plain static server; page load to the first painted frame; the same on an
//   emulated slow link (1.6 Mbit/s, 150 ms) from the compressing server, the
//   bytes it sends, and a reload from the service worker; emulated time
//   against the wall clock over a minute of play; the headless runner's speed
//   under node against native on the same course.
// Needs `bash tools/web.sh build`, the web-node preset built (cmake --preset
// web-node && cmake --build --preset web-node) and the default build.
//   NODE_PATH=build/node/node_modules node tools/measure-web.mjs [--play-seconds 60]
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const { chromium } = createRequire(import.meta.url)('playwright-core');
const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const site = path.join(root, 'build/web');
const argument = (name, fallback) => {
  const at = process.argv.indexOf('--' + name);
  return at > 0 ? process.argv[at + 1] : fallback;
};
const playSeconds = Number(argument('play-seconds', 60));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---- sizes ----
let raw = 0, gzipped = 0;
// Each file once: the build's .gz copies beside them are left out.
for (const name of fs.readdirSync(site).filter((file) => !file.endsWith('.gz'))) {
  const bytes = fs.readFileSync(path.join(site, name));
  const packed = zlib.gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  gzipped += packed;
  console.log(`${name}: ${bytes.length} bytes, ${packed} gzipped`);
}
console.log(`the page: ${raw} bytes, ${gzipped} gzipped`);

// ---- the page in chromium ----
const port = 8000 + Math.floor(Math.random() * 1000);
const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', site],
                     { stdio: 'ignore' });
await sleep(500);
const address = `http://127.0.0.1:${port}/index.html?clock=08:00:02`;
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
try {
  const loads = [];
  let transferred = 0;
  for (let i = 0; i < 5; i++) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(address);
    await page.waitForFunction(() => window.quibroll.firstFrameAt !== null);
    loads.push(await page.evaluate(() => window.quibroll.firstFrameAt));
    transferred = await page.evaluate(() => performance.getEntriesByType('navigation')
      .concat(performance.getEntriesByType('resource')).reduce((sum, entry) => sum + entry.transferSize, 0));
    await context.close();
  }
  loads.sort((a, b) => a - b);
  console.log(`transferred by a plain server (no compression): ${transferred} bytes`);
  console.log(`load to the first frame: ${loads.map((ms) => ms.toFixed(0)).join(', ')} ms (median ${loads[2].toFixed(0)})`);

  // A hole played: G leaves the instructions, 1 six mazes, Space begins.
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(address);
  await page.waitForFunction(() => window.quibroll.emulated > 10.5e9, null, { timeout: 30000 });
  for (const key of ['g', '1', ' ']) {
    await page.keyboard.press(key);
    await sleep(1000);
  }
  const sample = () => page.evaluate(() => [window.quibroll.emulated, window.quibroll.emulatedSeenAt]);
  const [e0, w0] = await sample();
  await sleep(playSeconds * 1000);
  const [e1, w1] = await sample();
  const emulated = (e1 - e0) / 1e9, wall = (w1 - w0) / 1e3;
  console.log(`emulated ${emulated.toFixed(3)} s over ${wall.toFixed(3)} s of wall clock: ` +
              `${(((emulated - wall) / wall) * 100).toFixed(3)} %`);
  await context.close();
} finally {
  await browser.close();
  server.kill();
}

// ---- a slow link, compressed, and the service worker ----
// tools/web-server.py sends the .gz copies; chromium's DevTools protocol
// slows the page's own requests to a mobile link (the service worker's
// install, in a worker of its own, is not slowed).
{
  const slowPort = 9000 + Math.floor(Math.random() * 1000);
  const slowServer = spawn('python3', [path.join(root, 'tools/web-server.py'), '--port', String(slowPort),
                                       '--directory', site], { stdio: 'ignore' });
  await sleep(500);
  const slowAddress = `http://127.0.0.1:${slowPort}/index.html?clock=08:00:02`;
  const slow = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
  const link = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 };
  const timings = () => window.quibroll.firstFrameAt !== null && {
    frame: window.quibroll.firstFrameAt,
    files: Math.max(...performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource'))
      .map((entry) => entry.responseEnd)),
    sent: performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource'))
      .reduce((sum, entry) => sum + entry.transferSize, 0),
  };
  try {
    const firsts = [], reloads = [];
    let sent = 0;
    for (let i = 0; i < 5; i++) {
      const context = await slow.newContext();
      const page = await context.newPage();
      const cdp = await context.newCDPSession(page);
      await cdp.send('Network.enable');
      await cdp.send('Network.emulateNetworkConditions', link);
      await page.goto(slowAddress);
      const first = await (await page.waitForFunction(timings, null, { timeout: 60000 })).jsonValue();
      firsts.push(first);
      sent = first.sent;
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null &&
                                       window.QuibRollApp.state.worker === 'ready', null, { timeout: 60000 });
      await page.reload();
      reloads.push(await (await page.waitForFunction(timings, null, { timeout: 60000 })).jsonValue());
      await context.close();
    }
    const median = (list, key) => list.map((entry) => entry[key]).sort((a, b) => a - b)[2].toFixed(0);
    console.log(`on 1.6 Mbit/s with 150 ms latency, compressed: ${sent} bytes sent, the files in ` +
                `${median(firsts, 'files')} ms, the first frame at ${median(firsts, 'frame')} ms (median of 5)`);
    console.log(`a reload from the service worker: the files in ${median(reloads, 'files')} ms, ` +
                `the first frame at ${median(reloads, 'frame')} ms, ${reloads[2].sent} bytes from the network`);
  } finally {
    await slow.close();
    slowServer.kill();
  }
  const worker = ['service-worker.js', 'app.js', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png', 'icon-maskable.png']
    .map((name) => [name, fs.statSync(path.join(site, name)).size, zlib.gzipSync(fs.readFileSync(path.join(site, name)), { level: 9 }).length]);
  console.log(`the app's files (worker, app.js, manifest, icons): ${worker.map(([n, r, g]) => `${n} ${r}/${g}`).join(', ')} ` +
              `bytes raw/gzipped; ${worker.reduce((sum, [, r]) => sum + r, 0)} raw, ` +
              `${worker.reduce((sum, [, , g]) => sum + g, 0)} gzipped`);
}

// ---- node against native: the best of eleven, each runner's own start taken off;
// the course alone (about 0.1 s), and with its sound written (--wav, the tone
// synthesis and the file: some seconds) ----
const course = path.join(root, 'bench/expiring_course.script');
function best(command, args, runs = 11) {
  let fastest = Infinity;
  for (let i = 0; i < runs; i++) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'quibroll-measure-'));
    const start = process.hrtime.bigint();
    execFileSync(command, [...args, '--data-dir', folder]);
    fastest = Math.min(fastest, Number(process.hrtime.bigint() - start) / 1e6);
    fs.rmSync(folder, { recursive: true });
  }
  return fastest;
}
const nodeRunner = ['--no-experimental-fetch', path.join(root, 'build/web-node/quibroll.js')];
const native = best(path.join(root, 'build/default/quibroll'), ['--headless', '--script', course]);
const nativeStart = best(path.join(root, 'build/default/quibroll'), ['--version']);
const inNode = best('node', [...nodeRunner, '--headless', '--script', course]);
const nodeStart = best('node', [...nodeRunner, '--version']);
console.log(`the course headless: native ${native.toFixed(0)} ms (start ${nativeStart.toFixed(0)} ms), ` +
            `node ${inNode.toFixed(0)} ms (start ${nodeStart.toFixed(0)} ms): ` +
            `${((inNode - nodeStart) / (native - nativeStart)).toFixed(2)}x`);
const wav = path.join(os.tmpdir(), 'quibroll-measure.wav');
const nativeWav = best(path.join(root, 'build/default/quibroll'), ['--headless', '--script', course, '--wav', wav], 3);
const nodeWav = best('node', [...nodeRunner, '--headless', '--script', course, '--wav', wav], 3);
fs.rmSync(wav, { force: true });
console.log(`with its sound: native ${nativeWav.toFixed(0)} ms, node ${nodeWav.toFixed(0)} ms: ` +
            `${((nodeWav - nodeStart) / (nativeWav - nativeStart)).toFixed(2)}x`);
