// What the browser tests share: playwright-core, and the page served as
// tools/web.sh serves it (a static folder, each file's precompressed copy
// sent to a client that takes gzip).
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import net from 'node:net';
import path from 'node:path';

// playwright-core, found through NODE_PATH. Without it the test is skipped
// (status 77), except in CI, where it must be there.
export function requirePlaywright() {
  try {
    return createRequire(import.meta.url)('playwright-core');
  } catch (error) {
    if (error.code !== 'MODULE_NOT_FOUND' || !String(error.message).includes("'playwright-core'")) throw error;
    if (process.env.CI === 'true') {
      console.error('FAIL: playwright-core is not installed (bash tools/install-deps.sh installs it)');
      process.exit(1);
    }
    console.log('skipped: playwright-core is not installed (bash tools/web-deps.sh installs it)');
    process.exit(77);
  }
}

// A loopback port nothing listens on now.
export async function freePort() {
  return new Promise((resolve) => {
    const server = net.createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// tools/web-server.py on the folder `site`, once it answers; the caller ends
// `server` with the test.
export async function serveSite(sourceDir, site) {
  const port = await freePort();
  const server = spawn('python3', [path.join(sourceDir, 'tools/web-server.py'), '--port', String(port),
                                   '--directory', site], { stdio: 'ignore' });
  const address = `http://127.0.0.1:${port}/`;
  for (let i = 0; i < 100; i++) {
    try {
      if ((await fetch(address)).ok) return { server, address };
    } catch { /* not yet listening */ }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  server.kill();
  throw new Error('the page server did not start');
}
