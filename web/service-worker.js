// The page's service worker: after one visit the game plays with the network
// off. tools/web-app.mjs puts before this the version (kVersion) and its
// files (kFiles: each name and its SHA-256).
//
// Each version's files are kept in a cache of their own, each checked
// against its digest: a version is whole or not kept, so a page never mixes
// the files of two. A file is taken from the browser's own cache where it
// is this version's (the page has just loaded it: no second download), and
// from the server otherwise. A new version waits until the
// page says the player wants it (the page offers it: app.js); then it takes
// over and the old version's cache goes. Whatever is not one of the files
// (the league's questions, a recording fetched to watch) goes to the network
// as it would without a worker.
'use strict';

const kCache = 'quibroll-' + kVersion;
const kDigests = new Map(kFiles);
const scope = new URL(self.registration.scope);

async function digest(response) {
  const bytes = await response.clone().arrayBuffer();
  const sum = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(sum, (b) => b.toString(16).padStart(2, '0')).join('');
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    for (const [name, sha] of kFiles) {
      let response = null;
      for (const from of ['default', 'reload']) {
        response = await fetch(new Request(new URL(name, scope), { cache: from }));
        if (!response.ok) throw new Error(`${name} answered ${response.status}`);
        if (await digest(response) === sha) break;
        response = null;
      }
      // The server already has another version: this one is not kept.
      if (!response) throw new Error(`${name} is not the file of version ${kVersion}`);
      await cache.put(name, response);
    }
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'take over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('quibroll-') && name !== kCache) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The file of this version that a request asks for, or null: the folder
// itself is index.html, and a query (the page's options) is no other file.
function fileOf(request) {
  if (request.method !== 'GET') return null;
  const url = new URL(request.url);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.slice(scope.pathname.length) || 'index.html';
  return kDigests.has(name) ? name : null;
}

self.addEventListener('fetch', (event) => {
  const name = fileOf(event.request);
  if (name === null) return;
  event.respondWith((async () => {
    const kept = await (await caches.open(kCache)).match(name);
    return kept ?? fetch(event.request);
  })());
});
