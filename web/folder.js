// The data folder kept in IndexedDB, one for every tab of the page's origin.
// Each tab plays on its own copy of the files in memory, loaded when it
// starts; IndexedDB holds the copy that they share.
//
// A tab's save puts in only what the tab changed: a file written since the
// tab last loaded or saved it, unless another tab has saved a newer copy
// meanwhile; and it takes out a file the tab deleted, unless another tab has
// written it since. (Emscripten's own save puts in every file whose copy
// differs, an old one over another tab's newer one, and takes out every file
// the tab does not have.) Of two tabs changing one setting the later change
// stays.
//
// A best score must never be lost, so the table is brought up to date in
// turns: the game takes the folder's turn (a Web Lock, one name a folder)
// when it locks the table, the table is read anew as IndexedDB holds it, and
// the turn is given back once the new table is saved. Tabs that finish
// together take their turns, and every score stays. A browser without Web
// Locks reads the table anew all the same, but does not make the tabs wait.
'use strict';

const QuibRollFolder = (() => {
  const kept = new Map();  // path -> the time of the copy this tab last loaded or saved
  const turns = new Map();  // folder -> what lets go of its Web Lock

  // The folder kept in IndexedDB that `folder` is, or null (a folder in
  // memory only, as a league course's, is the tab's alone).
  function mountOf(folder) {
    try {
      const mount = FS.lookupPath(folder).node.mount;
      return mount.type === IDBFS && mount.mountpoint === folder ? mount : null;
    } catch {
      return null;
    }
  }

  // The files in memory and their times (IDBFS answers at once).
  function inMemory(mount) {
    let entries = null, failure = null;
    IDBFS.getLocalSet(mount, (error, set) => { failure = error; entries = set && set.entries; });
    if (failure) throw failure;
    return entries;
  }

  // One transaction on the folder's store; `work` is given the store.
  function transaction(mount, mode, work) {
    return new Promise((resolve, reject) => IDBFS.getDB(mount.mountpoint, (error, db) => {
      if (error) return reject(error);
      const done = db.transaction([IDBFS.DB_STORE_NAME], mode);
      let afterwards = () => {};
      done.oncomplete = () => { afterwards(); resolve(); };
      done.onerror = () => reject(done.error);
      done.onabort = () => reject(done.error);
      afterwards = work(done.objectStore(IDBFS.DB_STORE_NAME)) || afterwards;
    }));
  }

  // What the shared copy holds is read and written in one transaction, so
  // that no other tab's save comes between.
  function save(mount) {
    const settled = new Map();  // what `kept` becomes once the transaction holds
    return transaction(mount, 'readwrite', (store) => {
      const shared = new Map();
      store.index('timestamp').openKeyCursor().onsuccess = (event) => {
        const cursor = event.target.result;
        if (cursor) {
          shared.set(cursor.primaryKey, cursor.key.getTime());
          cursor.continue();
          return;
        }
        const local = inMemory(mount);
        for (const [path, { timestamp }] of Object.entries(local)) {
          const time = timestamp.getTime();
          if (time <= (shared.get(path) ?? kept.get(path) ?? -Infinity)) continue;
          IDBFS.loadLocalEntry(path, (error, entry) => {
            if (error) throw error;
            store.put(entry, path);
          });
          settled.set(path, time);
        }
        for (const [path, time] of kept) {
          if (path in local) continue;
          if (shared.has(path) && shared.get(path) <= time) store.delete(path);
          settled.set(path, null);
        }
      };
      return () => {
        for (const [path, time] of settled) {
          if (time === null) kept.delete(path); else kept.set(path, time);
        }
      };
    });
  }

  // The file as the shared copy holds it now; one that it does not hold
  // stays as the tab has it.
  function readAnew(mount, path) {
    return transaction(mount, 'readonly', (store) => {
      store.get(path).onsuccess = (event) => {
        const entry = event.target.result;
        if (!entry) return;
        IDBFS.storeLocalEntry(path, entry, (error) => { if (error) throw error; });
        kept.set(path, entry.timestamp.getTime());
      };
    });
  }

  return {
    // Emscripten's saves of the folder (the game's fsync, the page's own)
    // become the tab's save; its load stays, and what it loads is known.
    share() {
      const load = IDBFS.syncfs;
      IDBFS.syncfs = (mount, populate, done) => {
        if (!populate) {
          save(mount).then(() => done(null), done);
          return;
        }
        load(mount, true, (error) => {
          if (!error) {
            for (const [path, { timestamp }] of Object.entries(inMemory(mount))) kept.set(path, timestamp.getTime());
          }
          done(error);
        });
      };
    },
    // The game waits on these; they never fail, for a failure would leave
    // it waiting for good: what goes wrong is told on the console.
    async take(folder, reread) {
      const mount = mountOf(folder);
      if (!mount) return;
      if (navigator.locks) {
        await new Promise((held) => navigator.locks.request('quibroll ' + folder, () => {
          held();
          return new Promise((letGo) => turns.set(folder, letGo));
        }).catch((error) => {
          console.warn('quibroll: the folder could not be locked', error);
          held();
        }));
      }
      try {
        await readAnew(mount, reread);
      } catch (error) {
        console.warn('quibroll: the kept files could not be read', error);
      }
    },
    async give(folder) {
      const mount = mountOf(folder);
      if (!mount) return;
      try {
        await save(mount);
      } catch (error) {
        console.warn('quibroll: the files could not be kept', error);
      }
      const letGo = turns.get(folder);
      turns.delete(folder);
      if (letGo) letGo();
    },
  };
})();
