// Playing and sending a league course, loaded by league.js only when it is
// used: the ticket and its proof of work, the course's recording in the
// league's form, its sends until the league answers, and the verdict.
'use strict';

// `league` is league.js's side: the page's address, the session's key for
// the ticket, the state the tests see, the status line, the league's calls,
// and the courses kept until answered.
function QuibRollLeaguePlay({ address, kTicket, state, say, fail, call, kept }) {
  // ---- SHA-256, for the ticket's proof of work ----

  const kRounds = new Uint32Array([
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5, 0xd807aa98,
    0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786,
    0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8,
    0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13,
    0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819,
    0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a,
    0x5b9cca4f, 0x682e6ff3, 0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
    0xc67178f2]);
  const words = new Uint32Array(64);

  // The first word of the digest of an ASCII text: enough to count up to
  // 32 leading zero bits.
  function firstWord(text) {
    const length = text.length;
    const blocks = Math.ceil((length + 9) / 64);
    const bytes = new Uint8Array(blocks * 64);
    for (let i = 0; i < length; i++) bytes[i] = text.charCodeAt(i);
    bytes[length] = 0x80;
    const bits = length * 8;
    bytes[bytes.length - 4] = bits >>> 24;
    bytes[bytes.length - 3] = bits >>> 16;
    bytes[bytes.length - 2] = bits >>> 8;
    bytes[bytes.length - 1] = bits;
    let [h0, h1, h2, h3, h4, h5, h6, h7] =
        [0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19];
    const rotate = (x, n) => (x >>> n) | (x << (32 - n));
    for (let block = 0; block < blocks; block++) {
      for (let i = 0; i < 16; i++) {
        const at = block * 64 + i * 4;
        words[i] = (bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3];
      }
      for (let i = 16; i < 64; i++) {
        const a = words[i - 15], b = words[i - 2];
        words[i] = words[i - 16] + (rotate(a, 7) ^ rotate(a, 18) ^ (a >>> 3)) + words[i - 7] +
                   (rotate(b, 17) ^ rotate(b, 19) ^ (b >>> 10));
      }
      let [a, b, c, d, e, f, g, h] = [h0, h1, h2, h3, h4, h5, h6, h7];
      for (let i = 0; i < 64; i++) {
        const t1 = (h + (rotate(e, 6) ^ rotate(e, 11) ^ rotate(e, 25)) + ((e & f) ^ (~e & g)) + kRounds[i] + words[i]) | 0;
        const t2 = ((rotate(a, 2) ^ rotate(a, 13) ^ rotate(a, 22)) + ((a & b) ^ (a & c) ^ (b & c))) | 0;
        [h, g, f, e, d, c, b, a] = [g, f, e, (d + t1) | 0, c, b, a, (t1 + t2) | 0];
      }
      [h0, h1, h2, h3, h4, h5, h6, h7] = [(h0 + a) | 0, (h1 + b) | 0, (h2 + c) | 0, (h3 + d) | 0, (h4 + e) | 0,
                                          (h5 + f) | 0, (h6 + g) | 0, (h7 + h) | 0];
    }
    return h0 >>> 0;
  }

  // The first number n for which SHA-256(ticket ":" n) begins with `bits`
  // zero bits, as the league checks it. Worked in slices, so the page stays
  // responsive.
  async function proofFor(ticket, bits) {
    if (bits <= 0) return '';
    if (bits > 32) throw new Error(`the league asks for a proof of ${bits} bits; this page solves up to 32`);
    const mask = bits === 32 ? 0xFFFFFFFF : ~(0xFFFFFFFF >>> bits) >>> 0;
    for (let n = 0; ; n++) {
      if ((firstWord(`${ticket}:${n}`) & mask) === 0) return String(n);
      if (n % 20000 === 19999) await new Promise((resolve) => setTimeout(resolve, 0));
    }
  }

  // This build's version, from the header of the session being played: the
  // league says at ticket time, before play, if it no longer takes it.
  function version() {
    try {
      const header = FS.readFile('/tmp/session.txt', { encoding: 'utf8' }).split('\n')[0];
      return /^# quibroll (\S+)/.exec(header)?.[1] ?? null;
    } catch {
      return null;
    }
  }

  // Today by the league's clock (its daily course changes at midnight UTC):
  // the player's own clock may be off.
  async function leagueToday() {
    const answer = await call('GET', '/api/daily?course=6&limit=1');
    if (answer.status !== 200 || !answer.json.day) {
      throw new Error(answer.json.error || `the league answered ${answer.status} for its daily course`);
    }
    return answer.json.day;
  }

  // A ticket for the league course, or for today's daily course.
  async function startCourse(daily) {
    say(daily ? "Asking the league for a ticket to today's daily course..." : 'Asking the league for a ticket...');
    const build = version();
    const ask = (day) => {
      const query = new URLSearchParams();
      if (build) query.set('version', build);
      if (day) query.set('daily', day);
      const asked = query.toString();
      return call('POST', '/api/tickets' + (asked ? '?' + asked : ''), '');
    };
    let day = daily ? await leagueToday() : null;
    let answer = await ask(day);
    if (answer.status !== 200 && day) {
      // Midnight (UTC) may have passed between the two questions.
      const now = await leagueToday();
      if (now !== day) answer = await ask(day = now);
    }
    if (answer.status !== 200) {
      return fail(`The league gave no ticket: ${answer.json.error || 'it answered ' + answer.status}`);
    }
    const { ticket, clock, proofBits } = answer.json;
    if (proofBits > 0) say(`Working out the ticket's proof (${proofBits} bits)...`);
    const proof = await proofFor(ticket, proofBits);
    const course = { ticket, clock, proof, daily: day, assisted: state.assisted };
    if (!QuibRollStorage.session.set(kTicket, JSON.stringify(course))) {
      return fail('A league course needs the browser\'s storage for this site, which it keeps blocked.');
    }
    const next = new URLSearchParams(address);
    next.delete('watch');
    next.delete('clock');
    next.set('league-course', '1');
    location.search = next.toString();
  }

  // ---- the course ----

  // The session's recording in the league's form: its header, its clock,
  // and the keys; the data files it names must all have been absent (the
  // standard files), and nothing else may be in it.
  function leagueForm(text) {
    const kept = [];
    let waiting = null;  // an "at" line, kept once its key follows
    for (const line of text.split('\n').map((row) => row.replace(/\r$/, ''))) {
      const word = line.trim().split(/\s+/)[0];
      if (kept.length === 0) {
        kept.push(line);  // "# quibroll VERSION"
      } else if (word === 'clock') {
        kept.push(line);
      } else if (word === 'at') {
        waiting = line;
      } else if (word === 'key') {
        if (waiting !== null) kept.push(waiting);
        kept.push(line);
        waiting = null;
      } else if (word === 'file' && !/\sabsent$/.test(line)) {
        throw new Error('the course did not start from the standard files');
      }
    }
    return kept.join('\n') + '\n';
  }

  // The initials the player gave: the table of a fresh folder holds only
  // this course.
  function initials() {
    let table = '';
    try { table = FS.readFile('/data/QUIBROLL.DAT', { encoding: 'utf8' }); } catch { return ''; }
    return table.split(',')[0].replace(/[^A-Za-z0-9 .]/g, '').trim().slice(0, 3);
  }

  // The waits between tries: from half a second, doubling, up to 15 s; as
  // long as the league's Retry-After asks, within that. A network that comes
  // back cuts the wait short.
  function pause(failures, retryAfter) {
    const wait = Math.min(15000, Math.max(500 * 2 ** Math.min(failures - 1, 5), retryAfter * 1000));
    return new Promise((resolve) => {
      const done = () => { removeEventListener('online', done); clearTimeout(timer); resolve(); };
      const timer = setTimeout(done, wait * (1 + Math.random() / 4));
      addEventListener('online', done);
    });
  }

  // Sends a kept course until the league answers; its run's id, or null
  // when the league refused it for good (and says why).
  async function sendKept(run) {
    const query = new URLSearchParams({ ticket: run.ticket, proof: run.proof, initials: run.initials });
    if (run.assisted) query.set('assisted', '1');
    for (let failures = 1; ; failures++) {
      let answer;
      try {
        answer = await call('POST', '/api/runs?' + query.toString(), run.recording);
      } catch {
        answer = { status: 0, json: {}, retryAfter: 0 };
      }
      if (answer.status === 200 || answer.status === 202) {
        await kept.remove(run.ticket);
        return answer.json.id;
      }
      if (answer.status >= 400 && answer.status < 500 && answer.status !== 408 && answer.status !== 429) {
        await kept.remove(run.ticket);
        fail(`The league did not take the course: ${answer.json.error || 'it answered ' + answer.status}`);
        return null;
      }
      say(answer.status === 0 ? 'The league does not answer; the course is kept and sent again...' :
        `The league is busy (${answer.status}); the course is kept and sent again...`);
      state.retries++;
      await pause(failures, answer.retryAfter);
    }
  }

  async function follow(id) {
    state.id = id;
    say(`Sent as run ${state.id}; verifying...`);
    for (let wait = 100; ; wait = Math.min(2000, wait * 2)) {
      await new Promise((resolve) => setTimeout(resolve, wait));
      let verdict;
      try { verdict = await call('GET', `/api/runs/${state.id}`); } catch { continue; }
      state.status = verdict.json.status;
      if (!['verified', 'rejected', 'error'].includes(state.status)) continue;
      state.verdict = verdict.json;
      const v = verdict.json;
      if (state.status === 'verified') {
        const board = v.daily && v.table !== 'assisted' ? `the daily course of ${v.daily}` : `the ${v.table} table`;
        say(`Run ${state.id} verified: ${v.total} over ${v.course} holes` + (v.rank ? `, rank ${v.rank}` : ', not ranked') +
            ` on ${board}.`);
      } else {
        say(`Run ${state.id} is ${state.status}: ${v.reason}`);
      }
      return;
    }
  }

  async function send() {
    const ticket = state.course;
    let recording;
    try {
      recording = leagueForm(FS.readFile('/tmp/session.txt', { encoding: 'utf8' }));
    } catch (error) {
      return fail(`The course cannot be sent: ${error.message}`);
    }
    const run = { ticket: ticket.ticket, proof: ticket.proof, initials: initials(), recording, assisted: state.assisted };
    try {
      await kept.put(run);
    } catch (error) {
      console.warn('quibroll: the course could not be kept until sent', error);
    }
    state.kept = true;
    say('Sending the course to the league...');
    const id = await sendKept(run);
    if (id !== null) await follow(id);
  }

  // The courses an earlier page finished and did not have answered.
  async function sendEarlier() {
    const runs = await kept.all();
    if (!runs.length) return;
    say(`Sending ${runs.length === 1 ? 'a league course' : runs.length + ' league courses'} kept from before...`);
    for (const run of runs) {
      const id = await sendKept(run);
      if (id !== null) await follow(id);
    }
  }

  return { startCourse, send, sendEarlier };
}
window.QuibRollLeaguePlay = QuibRollLeaguePlay;
