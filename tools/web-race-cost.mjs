// What the race costs the page a frame, for docs/performance.md: maze 1's
// par line raced as a ghost by a player who plays it two seconds later, in
// Debian's chromium, the page's race calls (web/race.js: the ghost's pose,
// the keys, the hole's end, and the drawing over the canvas, with the
// repaints the ghost's moves ask for) timed around each call. Run by hand;
// needs `bash tools/web.sh build`.
//   NODE_PATH=build/node/node_modules node tools/web-race-cost.mjs
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import net from 'node:net';
import path from 'node:path';

const { chromium } = createRequire(import.meta.url)('playwright-core');
const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const parLine = path.join(root, 'demos/par/maze-01.script');

const keys = [];
let at = 0;
for (const line of fs.readFileSync(parLine, 'utf8').split('\n')) {
  const [command, value] = line.trim().split(/\s+/);
  if (command === 'at') at = Math.round(Number(value) * 1e9);
  if (command === 'key') keys.push([keys.length >= 2 ? at + 2e9 : at, value === 'Space' ? ' ' : value.toLowerCase()]);
}

const port = await new Promise((resolve) => {
  const server = net.createServer();
  server.listen(0, '127.0.0.1', () => { const { port: free } = server.address(); server.close(() => resolve(free)); });
});
const server = spawn('python3', [path.join(root, 'tools/web-server.py'), '--port', String(port), '--directory',
                                 path.join(root, 'build/web')], { stdio: 'ignore' });
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox'] });
try {
  await new Promise((resolve) => setTimeout(resolve, 500));
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
  await page.goto(`http://127.0.0.1:${port}/index.html?step&clock=12:00:00`);
  await page.waitForFunction(() => window.quibroll && window.quibroll.heldAt >= 0);
  await Promise.all([page.waitForNavigation(), page.setInputFiles('#race-file', parLine)]);
  await page.waitForFunction(() => window.quibroll && window.quibroll.heldAt >= 0);
  await page.evaluate(() => {
    window.raceCost = { ms: 0, frames: 0 };
    for (const name of ['frame', 'key', 'hole', 'holeEnd', 'drawOver']) {
      const call = QuibRollRace[name];
      QuibRollRace[name] = function (...args) {
        const start = performance.now();
        try { return call.apply(this, args); } finally {
          window.raceCost.ms += performance.now() - start;
          if (name === 'frame') window.raceCost.frames++;
        }
      };
    }
  });
  for (const [moment, key] of [...keys, [keys.at(-1)[0] + 3e9, null]]) {
    await page.evaluate((t) => window.quibroll.stepTo(t), moment);
    await page.waitForFunction((t) => window.quibroll.heldAt >= t, moment);
    if (key) await page.keyboard.press(key);
  }
  const { ms, frames } = await page.evaluate(() => window.raceCost);
  const perFrame = (ms * 1000) / frames;
  console.log(`the race in the page: ${ms.toFixed(1)} ms over ${frames} ghost frames, ` +
              `${perFrame.toFixed(1)} µs a frame, ${((perFrame * 70) / 1e4).toFixed(2)} % of one core at 70 frames/s`);
} finally {
  await browser.close();
  server.kill();
}
