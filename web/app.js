// The page as an app: its service worker (service-worker.js), which keeps
// this version's files so that the game plays with the network off, and the
// offer of a new version once one is ready; the browser asked to keep the
// site's storage once a score is kept; the data folder exported as one file
// and imported again; and a session shared as a link that watches it.
'use strict';

const QuibRollApp = (() => {
  // What the tests look at.
  const state = { worker: 'none', updateOffered: false, persistAsked: false, imported: null, shared: null };
  const kDataFiles = ['QUIBROLL.DAT', 'QUIBSPED.DAT', 'QUIBFLKR.DAT', 'TEMPQUIB.DAT'];
  const kExportMark = 'quibroll data folder';

  function button(text, title, action) {
    const element = document.createElement('button');
    element.type = 'button';
    element.tabIndex = -1;
    element.textContent = text;
    element.title = title;
    element.addEventListener('click', action);
    return element;
  }

  // ---- the service worker and new versions ----

  // A new version has been kept whole and waits: the player chooses when to
  // play it, which reloads the page (a game in play is not cut short unasked).
  function offerUpdate(registration) {
    if (state.updateOffered) return;
    state.updateOffered = true;
    const line = document.createElement('p');
    line.id = 'update';
    line.setAttribute('role', 'status');
    line.append('A new version of QuibRoll is ready. ');
    line.append(button('Play it now', 'Reload the page with the new version', () => {
      navigator.serviceWorker.addEventListener('controllerchange', () => location.reload());
      registration.waiting?.postMessage('take over');
    }));
    document.getElementById('bar').after(line);
  }

  async function register() {
    if (location.protocol === 'file:' || !navigator.serviceWorker) return;
    let registration;
    try {
      registration = await navigator.serviceWorker.register('service-worker.js');
    } catch (error) {
      // A page that plays without one still plays; only offline it will not.
      console.warn('quibroll: no service worker, so no play offline:', error.message);
      state.worker = 'refused';
      return;
    }
    if (!registration) return;  // a browser that keeps its pages from workers
    const watch = (worker) => worker?.addEventListener('statechange', () => {
      if (worker.state === 'installed' && navigator.serviceWorker.controller) offerUpdate(registration);
      if (worker.state === 'activated') state.worker = 'ready';
    });
    if (registration.waiting && navigator.serviceWorker.controller) offerUpdate(registration);
    watch(registration.installing);
    registration.addEventListener('updatefound', () => watch(registration.installing));
    if (registration.active) state.worker = 'ready';
  }
  addEventListener('load', register);

  // ---- the site's storage ----

  // A kept score is worth keeping: the browser is asked, once, not to clear
  // the site's storage when it runs short of room.
  function scoreKept() {
    if (state.persistAsked || !navigator.storage?.persist) return;
    state.persistAsked = true;
    navigator.storage.persisted().then((already) => already || navigator.storage.persist()).catch(() => {});
  }

  // ---- the data folder as one file ----

  const base64 = (bytes) => btoa(Array.from(bytes, (b) => String.fromCharCode(b)).join(''));
  const unbase64 = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  async function sha256(bytes) {
    const sum = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
    return Array.from(sum, (b) => b.toString(16).padStart(2, '0')).join('');
  }

  // The player's own folder, kept in IndexedDB: not a league course's or a
  // recording's in memory.
  function keptFolder() {
    try {
      return FS.lookupPath('/data').node.mount.type === IDBFS;
    } catch {
      return false;
    }
  }

  async function exportFolder() {
    if (!keptFolder()) {
      QuibRollNotice.say('Only your own kept files can be exported: not a league course\'s or a recording\'s.');
      return;
    }
    const files = {};
    for (const name of kDataFiles) {
      let bytes = null;
      try { bytes = FS.readFile('/data/' + name); } catch { continue; }  // absent
      files[name] = { base64: base64(bytes), sha256: await sha256(bytes) };
    }
    const text = JSON.stringify({ [kExportMark]: 1, files }, null, 1) + '\n';
    download(new Blob([text], { type: 'application/json' }), 'quibroll-files.json');
  }

  // The files of an exported folder, or a plain reason why it is not one:
  // every file one of the game's, whole (its digest), before anything is
  // replaced.
  async function checkedExport(text) {
    let parsed;
    try { parsed = JSON.parse(text); } catch { throw new Error('it is not an exported QuibRoll folder'); }
    if (parsed?.[kExportMark] !== 1 || typeof parsed.files !== 'object' || parsed.files === null) {
      throw new Error('it is not an exported QuibRoll folder');
    }
    const files = new Map();
    for (const [name, file] of Object.entries(parsed.files)) {
      if (!kDataFiles.includes(name)) throw new Error(`${name} is none of the game's files`);
      let bytes;
      try { bytes = unbase64(file.base64); } catch { throw new Error(`${name} is damaged`); }
      if (await sha256(bytes) !== file.sha256) throw new Error(`${name} is damaged (its digest differs)`);
      files.set(name, bytes);
    }
    return files;
  }

  // The folder becomes the exported one (a file it does not hold is
  // deleted: the snow setting is a file that exists or not), is kept, and
  // the page starts again on it.
  async function importFolder(file) {
    let files;
    try {
      files = await checkedExport(await file.text());
    } catch (error) {
      state.imported = 'refused';
      QuibRollNotice.say(`Nothing was imported: ${error.message}.`);
      return;
    }
    if (!keptFolder()) {
      state.imported = 'refused';
      QuibRollNotice.say('Files can be imported only where the browser keeps them, and not during a league course ' +
                         'or a recording watched.');
      return;
    }
    for (const name of kDataFiles) {
      if (files.has(name)) {
        FS.writeFile(`/data/${name}.import`, files.get(name));
        FS.rename(`/data/${name}.import`, `/data/${name}`);
      } else {
        try { FS.unlink('/data/' + name); } catch { /* absent already */ }
      }
    }
    FS.syncfs(false, (error) => {
      if (error) {
        state.imported = 'failed';
        QuibRollNotice.say(`The imported files could not be kept: ${error.message ?? error}`);
        return;
      }
      state.imported = 'kept';
      location.reload();
    });
  }

  // ---- a session as a link ----

  // The recording deflated and in base64url, after #run= : a link that needs
  // no server but the page's.
  // After #race= the same recording opens the page racing it as a ghost.
  async function linkFor(text, part = 'run') {
    const packed = new Response(new Blob([text]).stream().pipeThrough(new CompressionStream('deflate-raw')));
    const bytes = new Uint8Array(await packed.arrayBuffer());
    const code = base64(bytes).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
    return new URL(`index.html#${part}=` + code, location.href).href;
  }
  const [, sharedPart, sharedCode] = /^#(run|race)=([A-Za-z0-9_-]+)$/.exec(location.hash) ?? [null, null, null];
  async function sharedRecording() {
    const padded = sharedCode.replace(/-/g, '+').replace(/_/g, '/') + '==='.slice((sharedCode.length + 3) % 4);
    const stream = new Blob([unbase64(padded)]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
    return new Response(stream).text();
  }

  async function share(part = 'run') {
    let text = null;
    try { text = FS.readFile('/tmp/session.txt', { encoding: 'utf8' }); } catch { /* nothing played yet */ }
    if (!text) return;
    if (typeof CompressionStream === 'undefined') {
      QuibRollNotice.say('This browser cannot pack a recording into a link: use "Download recording".');
      return;
    }
    const link = await linkFor(text, part);
    state.shared = link;
    const does = part === 'run' ? 'watches this session' : 'races this session as a ghost';
    // A phone hands the link to the system's sharing; elsewhere it is copied.
    try {
      if (navigator.share) {
        await navigator.share({ title: 'A QuibRoll session', url: link });
        return;
      }
      await navigator.clipboard.writeText(link);
      QuibRollNotice.say(`The link is copied (${link.length} characters): whoever opens it ${does}.`);
    } catch {
      QuibRollNotice.say(`The link to this session (${link.length} characters): ${link}`);
    }
  }

  function offerControls(bar) {
    bar.append(button('Share', 'A link that watches this session: the recording is in the link itself', () => share()));
    bar.append(button('Race', 'A link that races this session as a ghost: the recording is in the link itself',
                      () => share('race')));
    bar.append(button('Export files', 'Save your best scores and settings as one file', exportFolder));
    const importing = document.createElement('label');
    importing.className = 'button';
    importing.title = 'Replace your best scores and settings with an exported file (checked first)';
    importing.append('Import files ');
    const input = document.createElement('input');
    input.type = 'file';
    input.id = 'import';
    input.accept = '.json,application/json';
    input.addEventListener('change', () => { if (input.files[0]) importFolder(input.files[0]); input.value = ''; });
    importing.append(input);
    bar.append(importing);
  }

  return {
    state,
    scoreKept,
    offerControls,
    linkFor,
    watchingShared: sharedPart === 'run',
    // Called before main, as the league's recordings are: the shared
    // recording is unpacked first, to watch (#run=) or to race (#race=).
    unpackShared(then, part = 'run') {
      if (sharedPart !== part) return false;
      addRunDependency('quibroll-shared-run');
      if (typeof DecompressionStream === 'undefined') {
        Module.onAbort('this browser cannot unpack a recording from a link');
        return true;
      }
      sharedRecording()
        .then((text) => { then(text); removeRunDependency('quibroll-shared-run'); })
        .catch(() => Module.onAbort('the link holds no whole recording (was it cut short?)'));
      return true;
    },
  };
})();
window.QuibRollApp = QuibRollApp;
