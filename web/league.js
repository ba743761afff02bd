// The page and a league: where the league serves this page (under /play/)
// or names one of the same origin with ?league=URL, the "League course"
// button (or "Daily course", the league's course of today) takes a ticket,
// the game starts at the ticket's clock on a fresh folder in memory (the
// standard files: not the player's own), and the course, once its table is
// written, is sent with its initials, declared tool-assisted when
// "Tool-assisted" is ticked; the verdict is shown as it comes. The code that
// plays and sends a course is league-play.js, loaded when it is first needed.
// ?watch=URL watches a recording fetched from the league.
'use strict';

const QuibRollLeague = (() => {
  const address = new URLSearchParams(location.search);
  const kTicket = 'quibroll-league-ticket';

  // The league's own address: the page's origin where the league serves the
  // page (always under /play/), or ?league=URL on it. A page anywhere else
  // is on a plain static host and asks no league: every question would fail.
  function leagueBase() {
    const named = address.get('league');
    if (named === null) return location.pathname.startsWith('/play/') ? location.origin : null;
    try {
      const url = new URL(named, location.href);
      return url.origin === location.origin ? url.href.replace(/\/+$/, '') : null;
    } catch {
      return null;
    }
  }
  const base = leagueBase();
  const api = (path) => base + path;

  // ---- talking to the league ----

  let claim = null;  // where the browser keeps nothing, the key is this page's alone
  function claimKey() {
    if (claim) return claim;
    claim = QuibRollStorage.local.get('quibroll-league-claim-key');
    if (claim && claim.length >= 16) return claim;
    const bytes = crypto.getRandomValues(new Uint8Array(24));
    claim = Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
    QuibRollStorage.local.set('quibroll-league-claim-key', claim);
    return claim;
  }

  async function call(method, path, body) {
    const answer = await fetch(api(path), {
      method, body, headers: { 'X-Claim-Key': claimKey(), 'Content-Type': 'text/plain' }, cache: 'no-store',
    });
    let json = {};
    try { json = await answer.json(); } catch { /* not JSON */ }
    return { status: answer.status, json, retryAfter: Number(answer.headers.get('Retry-After')) || 0 };
  }

  const state = { asked: false, offered: false, course: null, sending: false, id: null, status: null, verdict: null,
                  problem: null, kept: false, retries: 0, assisted: false };
  let statusLine = null;
  function say(text) {
    if (statusLine) {
      statusLine.hidden = false;
      statusLine.textContent = text;
    }
  }
  function fail(text) {
    state.problem = text;
    say(text);
  }

  // ---- courses not yet answered ----

  // Every finished course is kept in IndexedDB from before its first send
  // until the league answers it, and sent again with growing waits
  // meanwhile: it outlives a league that is down, a network that is cut and
  // a page closed between the send and the answer (the league answers a run
  // sent again as the run it has). The next page at this origin sends what
  // is kept. Where the browser keeps nothing, the course is kept in memory.
  const kept = (() => {
    const memory = new Map();
    let opening = null;
    function store(mode, work) {
      opening ??= new Promise((resolve) => {
        try {
          const request = indexedDB.open('quibroll-league', 1);
          request.onupgradeneeded = () => request.result.createObjectStore('unanswered', { keyPath: 'ticket' });
          request.onsuccess = () => resolve(request.result);
          request.onerror = (event) => { event.preventDefault(); resolve(null); };
        } catch {
          resolve(null);
        }
      });
      return opening.then((db) => new Promise((resolve, reject) => {
        if (!db) return resolve(work(null));
        const transaction = db.transaction('unanswered', mode);
        let result;
        transaction.oncomplete = () => resolve(result);
        transaction.onerror = () => reject(transaction.error);
        result = work(transaction.objectStore('unanswered'));
      }));
    }
    return {
      put: (run) => store('readwrite', (runs) => (runs ? runs.put(run) : memory.set(run.ticket, run))),
      remove: (ticket) => store('readwrite', (runs) => (runs ? runs.delete(ticket) : memory.delete(ticket))),
      all: () => store('readonly', (runs) => (runs ? runs.getAll() : null))
        .then((request) => (request ? request.result : [...memory.values()])),
      count: () => store('readonly', (runs) => (runs ? runs.count() : null))
        .then((request) => (request ? request.result : memory.size)),
    };
  })();

  // ---- what the page asks ----

  // A ticket starts one course: reloading the page does not play its clock again.
  const course = address.has('league-course') && base !== null ?
    JSON.parse(QuibRollStorage.session.get(kTicket) ?? 'null') : null;
  QuibRollStorage.session.remove(kTicket);
  const watching = address.get('watch');
  const watchUrl = watching !== null && watching !== '1' ? watching : null;

  // The code that plays and sends a league course (league-play.js) loads
  // only when a course is asked for or ends, or an earlier one waits to be sent.
  let playing = null;
  function play() {
    playing ??= new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = 'league-play.js';
      script.onload = () => resolve(QuibRollLeaguePlay({ address, kTicket, state, say, fail, call, kept }));
      script.onerror = () => {
        playing = null;
        reject(new Error('league-play.js could not be loaded'));
      };
      document.body.append(script);
    });
    return playing;
  }

  return {
    state,
    inCourse: () => course !== null,
    // A league course and a watched league run start from the standard
    // files: a folder in memory, not the player's kept files.
    freshFolder: () => course !== null || watchUrl !== null,
    startArguments() {
      if (!course) return [];
      state.course = course;
      state.assisted = course.assisted === true;
      return ['--clock', course.clock];
    },
    // Called before main: the recording to watch is fetched first.
    fetchWatched(then) {
      if (!watchUrl) return false;
      // The game waits for the recording; without one it does not start.
      addRunDependency('quibroll-watch-url');
      let url = null;
      try { url = new URL(watchUrl, location.href); } catch { /* said below */ }
      if (url?.origin !== location.origin) {
        Module.onAbort(`only a recording from ${location.origin} is watched here, not ${watchUrl}`);
        return true;
      }
      fetch(url, { cache: 'no-store' })
        .then((answer) => { if (!answer.ok) throw new Error(`${watchUrl} answered ${answer.status}`); return answer.text(); })
        .then((text) => { then(text); removeRunDependency('quibroll-watch-url'); })
        .catch((error) => { Module.onAbort(`the recording to watch could not be fetched: ${error.message}`); });
      return true;
    },
    // A file renamed into the data folder: QUIBROLL.DAT is written once the
    // course's initials are in, the course's end.
    renamed(to) {
      if (course && to === '/data/QUIBROLL.DAT' && state.id === null && !state.sending) {
        state.sending = true;
        play().then((code) => code.send()).catch((error) => fail(`The course could not be sent: ${error.message}`));
      }
    },
    ended() {
      if (course && !state.sending) fail('The league course ended before its last hole; nothing was sent.');
    },
    // Shows the button where a league answers at this origin. Asked once, as
    // the page loads.
    async offer(bar, line) {
      statusLine = line;
      if (course) {
        say(`${course.daily ? `The daily course of ${course.daily}` : 'A league course'} from ${course.clock}: ` +
            'play it to the end and give your initials.');
      }
      else if (address.has('league-course')) fail('There is no league ticket for this page; ask for a new league course.');
      if (base === null) {
        state.asked = true;
        return;
      }
      // What an earlier page kept is sent, the league up or not yet.
      if (!course) {
        kept.count().then((count) => count && play().then((code) => code.sendEarlier()))
          .catch((error) => console.warn('quibroll: the kept league courses', error));
      }
      try {
        const answer = await fetch(api('/api/versions'), { cache: 'no-store' });
        if (!answer.ok || !Array.isArray((await answer.json()).accepted)) return;
      } catch {
        return;
      } finally {
        state.asked = true;
      }
      const courseButton = (id, text, title, daily) => {
        const button = document.createElement('button');
        button.id = id;
        button.type = 'button';
        button.tabIndex = -1;
        button.title = title;
        button.textContent = text;
        button.addEventListener('click', () => play().then((code) => code.startCourse(daily))
          .catch((error) => fail(`No league course: ${error.message}`)));
        return button;
      };
      // Ticked before the course is sent, the run goes to the table of
      // tool-assisted runs; the league cannot tell one from the replay.
      const assisted = document.createElement('label');
      assisted.title = 'Declare the league course tool-assisted: it goes to the tool-assisted table';
      assisted.innerHTML = '<input id="league-assisted" type="checkbox"> Tool-assisted';
      const tick = assisted.firstChild;
      tick.checked = state.assisted;
      tick.addEventListener('change', () => { state.assisted = tick.checked; });
      bar.prepend(
        courseButton('league', 'League course',
               'Play a course for the league: a ticket, the standard files, and the run sent at its end'),
        courseButton('league-daily', 'Daily course', "Play today's daily course (UTC): the same start clock for everyone today",
               true),
        assisted);
      state.offered = true;
    },
  };
})();
window.QuibRollLeague = QuibRollLeague;
