// The browser's storage for the site, which a browser may block (a setting
// for the site, some private windows) or lack. Every use goes through here
// and none throws: blocked, the page forgets its settings and the game keeps
// its files in memory for the page's life.
'use strict';

const QuibRollStorage = (() => {
  // localStorage or sessionStorage, whose very getter throws where the
  // site's storage is blocked.
  function area(name) {
    let store = null;
    try { store = window[name] ?? null; } catch { /* blocked */ }
    return {
      get(key) { try { return store.getItem(key); } catch { return null; } },
      set(key, value) { try { store.setItem(key, String(value)); return true; } catch { return false; } },
      remove(key) { try { store.removeItem(key); } catch { /* blocked */ } },
    };
  }

  // Whether IndexedDB opens the database of `name`: it may be missing, its
  // getter may throw, or it may refuse to open (Chromium's answer where the
  // site's cookies are blocked). Opened without a version, the database is
  // left as it is.
  function opens(name, then) {
    let request = null;
    try {
      request = indexedDB.open(name);
    } catch {
      then(false);
      return;
    }
    request.onsuccess = () => {
      request.result.close();
      then(true);
    };
    request.onerror = (event) => {
      event.preventDefault();
      then(false);
    };
  }

  return { local: area('localStorage'), session: area('sessionStorage'), opens };
})();
window.QuibRollStorage = QuibRollStorage;
