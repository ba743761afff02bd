// The race beside the game: the splits at each hole's end, the last keys the
// game took with their times, and a ghost (a recording raced) drawn as
// outlines over the page's copy of the picture, with "AHEAD BY N S" or
// "BEHIND BY N S" at each hole's end. The game tells it all
// (src/platform/web/page_race.cpp); nothing here reaches the game, its
// recording or its four files.
//
// The splits are the window's (src/race/splits_table.cpp), here rather than
// in the game's program to keep that small: the same lines as the headless
// runner's --splits, and the same file, quibroll-splits.txt in the data
// folder, written beside itself and renamed over the old one, which the
// page then keeps in IndexedDB with the rest of the folder.
'use strict';

const QuibRollRace = (() => {
  // The keys shown: the last this many of the hole, the player's and the ghost's.
  const kKeysKept = 6;
  // The verdict stays this long after the hole's end.
  const kVerdictMs = 3000;
  // Yellow is in neither of the play screen's palettes.
  const kGhostColour = '#ffff55';
  const panel = document.getElementById('race');
  const splitsTable = document.getElementById('splits');
  const keysList = document.getElementById('keys-shown');
  const ghostKeysList = document.getElementById('ghost-keys');
  const shownLine = document.getElementById('race-status');

  // What the tests look at: the ghost's pose at the player's hole frame, the
  // lines of each hole's end, the keys shown.
  const state = {
    racing: false,  // a ghost is raced (its source: 'file', 'link' or 'league')
    source: null,
    pose: null,  // { hole, maze, frame, ball: [x, y], pusher: [x, y] } or none
    splits: [],  // the split lines of the session, as the headless runner's --splits prints them
    ghostLines: [],  // its --ghost lines
    verdict: '',
    keys: [],  // the player's keys of the hole, [seconds, name]
    ghostKeys: [],
  };
  let hole = 0;
  let maze = 0;
  let outlines = null;  // the pixels just outside the ghost's ball and pusher: [[x, y], ...] each
  let verdictUntil = 0;
  let repaint = () => {};
  let folder = null;  // where the splits file is kept; none: in memory only
  let bests = { holes: new Map(), courses: new Map() };  // maze -> seconds; length -> [[maze, seconds], ...]
  let course = [];  // the course under way: [{ hole, maze, seconds, end }]

  // ---- the splits, as the window keeps them ----

  const kSplitsFile = 'quibroll-splits.txt';
  const kHeader = 'quibroll splits 1';
  const kEnds = ['in', 'expired', 'forfeit'];
  const total = (holes) => holes.reduce((sum, [, seconds]) => sum + seconds, 0);
  // "h:mm:ss" as seconds; 0 for anything else (as the window counts it).
  function clockSeconds(time) {
    const parts = /^(\d{1,2}):([0-5]\d):([0-5]\d)$/.exec(time);
    return parts ? (Number(parts[1]) * 60 + Number(parts[2])) * 60 + Number(parts[3]) : 0;
  }
  function number(text, lowest, highest) {
    if (!/^\d+$/.test(text)) return null;
    const value = Number(text);
    return value >= lowest && value <= highest ? value : null;
  }
  // The file's bests, or what is wrong with it.
  function parse(text) {
    const lines = text.split(/\r\n|\n|\r/);
    if (lines.at(-1) === '') lines.pop();
    const table = { holes: new Map(), courses: new Map() };
    if (lines[0] !== kHeader) throw new Error(`line 1: the file does not begin with "${kHeader}"`);
    for (let i = 1; i < lines.length; i++) {
      const w = lines[i].split(' ').filter(Boolean);
      const fail = (why) => { throw new Error(`line ${i + 1}: ${why}`); };
      if (!w.length) continue;
      if (w[0] === 'maze') {
        const [maze, seconds] = w.length === 3 ? [number(w[1], 1, 12), number(w[2], 0, 86400)] : [null, null];
        if (maze === null || seconds === null) fail('a maze line is "maze MAZE SECONDS", the maze from 1 to 12');
        if (table.holes.has(maze)) fail(`maze ${maze} comes twice`);
        table.holes.set(maze, seconds);
      } else if (w[0] === 'course') {
        const length = w.length >= 2 ? number(w[1], 6, 12) : null;
        if ((length !== 6 && length !== 12) || w.length !== length + 2) fail('a course line is "course 6|12" and that many MAZE:SECONDS');
        if (table.courses.has(length)) fail(`a course of ${w[1]} comes twice`);
        table.courses.set(length, w.slice(2).map((word) => {
          const [maze, seconds] = word.split(':');
          const hole = [number(maze ?? '', 1, 12), number(seconds ?? '', 0, 86400)];
          if (word.split(':').length !== 2 || hole.includes(null)) fail(`a hole is MAZE:SECONDS, not ${word}`);
          return hole;
        }));
      } else {
        fail(`unknown line "${w[0]}"`);
      }
    }
    return table;
  }
  function linesOf(table) {
    const lines = [kHeader];
    for (const maze of [...table.holes.keys()].sort((a, b) => a - b)) lines.push(`maze ${maze} ${table.holes.get(maze)}`);
    for (const length of [...table.courses.keys()].sort((a, b) => a - b)) {
      lines.push(`course ${length} ` + table.courses.get(length).map(([maze, seconds]) => `${maze}:${seconds}`).join(' '));
    }
    return lines.join('\r\n') + '\r\n';  // the game's own line ends, as the window writes it
  }
  // The bests of both: the faster of each maze, the faster course of each length.
  function takeIn(table, more) {
    const after = { holes: new Map(table.holes), courses: new Map(table.courses) };
    for (const [maze, seconds] of more.holes) {
      if (!after.holes.has(maze) || seconds < after.holes.get(maze)) after.holes.set(maze, seconds);
    }
    for (const [length, holes] of more.courses) {
      if (!after.courses.has(length) || total(holes) < total(after.courses.get(length))) after.courses.set(length, holes);
    }
    return after;
  }
  function bestsOf(length) {
    let gained = { holes: new Map(), courses: new Map() };
    for (const hole of course) {
      if (hole.end === 0) gained = takeIn(gained, { holes: new Map([[hole.maze, hole.seconds]]), courses: new Map() });
    }
    if ((length === 6 || length === 12) && course.length === length && course.every((hole) => hole.end !== 2)) {
      gained.courses.set(length, course.map((hole) => [hole.maze, hole.seconds]));
    }
    return gained;
  }
  let fileSaid = false;
  function giveUpTheFile(why) {
    if (!fileSaid) QuibRollNotice.say(`The splits are kept in memory only: ${why}`);
    fileSaid = true;
    folder = null;
  }
  function readFile() {
    let text = null;
    try { text = FS.readFile(`${folder}/${kSplitsFile}`, { encoding: 'utf8' }); } catch { return { holes: new Map(), courses: new Map() }; }
    try {
      return parse(text);
    } catch (error) {
      throw new Error(`the splits in ${folder}/${kSplitsFile} are damaged (${error.message}): delete the file to ` +
                      'start the splits afresh');
    }
  }
  // Each hole's bests are kept at once; the file as it was is what the hole is measured against.
  function keep(gained) {
    let before = bests;
    if (folder !== null) {
      try {
        before = readFile();
        const after = takeIn(before, gained);
        if (linesOf(after) !== linesOf(before)) {
          FS.writeFile(`${folder}/${kSplitsFile}.new`, linesOf(after));
          FS.rename(`${folder}/${kSplitsFile}.new`, `${folder}/${kSplitsFile}`);
        }
      } catch (error) {
        giveUpTheFile(error.message);
      }
    }
    bests = takeIn(before, gained);
    return before;
  }
  const orDash = (value, withSign = false) => value === null ? '-' : (withSign && value >= 0 ? '+' : '') + value;
  // The hole's line, as the headless runner's --splits prints it.
  function splitLine(before, length) {
    const hole = course.at(-1);
    const at = course.length - 1;
    const courseTime = course.reduce((sum, h) => sum + h.seconds, 0);
    const bestMaze = before.holes.get(hole.maze) ?? null;
    const newBest = hole.end === 0 && (bestMaze === null || hole.seconds < bestMaze);
    const best = before.courses.get(length);
    const bestCourseAtHole = best && at < best.length ? total(best.slice(0, at + 1)) : null;
    const bestCourseHole = best && at < best.length ? best[at][1] : null;
    const after = takeIn(before, bestsOf(length));
    const sumOfBest = course.every((h) => after.holes.has(h.maze))
      ? course.reduce((sum, h) => sum + after.holes.get(h.maze), 0) : null;
    const pace = bestCourseHole === null ? '-' : hole.seconds < bestCourseHole ? 'gain'
      : hole.seconds > bestCourseHole ? 'loss' : 'even';
    return `split hole=${hole.hole} maze=${hole.maze} end=${kEnds[hole.end]} time=${hole.seconds} ` +
           `course_time=${courseTime} best_maze=${orDash(bestMaze)} ` +
           `delta_maze=${orDash(bestMaze === null ? null : hole.seconds - bestMaze, true)} ` +
           `best_course_at_hole=${orDash(bestCourseAtHole)} ` +
           `delta_course=${orDash(bestCourseAtHole === null ? null : courseTime - bestCourseAtHole, true)} ` +
           `pace=${pace} sum_of_best=${orDash(sumOfBest)} new_best=${newBest ? 'yes' : 'no'}`;
  }

  // The ghost's line and verdict for the hole, as the window's: a hole not
  // ended with the ball in is behind one that was.
  function against(ghostTime, ghostEnd) {
    const hole = course.at(-1);
    const line = `ghost hole=${hole.hole} maze=${hole.maze} time=${hole.seconds}`;
    if (ghostTime === null) return [line + ' ghost_time=- ghost_end=- result=none by=-', ''];
    const theirs = clockSeconds(ghostTime);
    let by = hole.seconds - theirs;
    let result = by < 0 ? 'ahead' : by > 0 ? 'behind' : 'level';
    if ((hole.end === 0) !== (ghostEnd === 0)) result = hole.end === 0 ? 'ahead' : 'behind';
    by = Math.abs(by);
    const verdict = result === 'level' ? 'LEVEL WITH THE GHOST' : `${result === 'ahead' ? 'AHEAD' : 'BEHIND'} BY ${by} S`;
    return [`${line} ghost_time=${theirs} ghost_end=${kEnds[ghostEnd]} result=${result} by=${by}`, verdict];
  }

  // The pixels just outside the sprite's own ("1" where it has one, row after row).
  function outlineOf(bits) {
    const on = (x, y) => x >= 0 && y >= 0 && x < 8 && y < 8 && bits[y * 8 + x] === '1';
    const pixels = [];
    for (let y = -1; y <= 8; y++) {
      for (let x = -1; x <= 8; x++) {
        if (!on(x, y) && (on(x - 1, y) || on(x + 1, y) || on(x, y - 1) || on(x, y + 1))) pixels.push([x, y]);
      }
    }
    return pixels;
  }

  const seconds = (ns) => (ns / 1e9).toFixed(2);

  function showKeys() {
    const fill = (list, keys) => {
      list.replaceChildren(...keys.map(([at, name]) => {
        const item = document.createElement('li');
        item.textContent = `${at} ${name}`;
        return item;
      }));
    };
    fill(keysList, state.keys);
    fill(ghostKeysList, state.ghostKeys);
    ghostKeysList.hidden = !state.racing;
  }

  // A split line's value of `name=`.
  const field = (line, name) => new RegExp(` ${name}=(\\S+)`).exec(line)?.[1] ?? '-';
  const clock = (value) => value === '-' ? '-' : `${Math.floor(value / 60)}:${String(value % 60).padStart(2, '0')}`;

  function addSplit(line) {
    const row = splitsTable.tBodies[0].insertRow();
    const pace = field(line, 'pace');
    row.className = pace;
    for (const value of [field(line, 'hole'), field(line, 'maze'), clock(field(line, 'time')),
      field(line, 'delta_maze'), field(line, 'delta_course'), pace === '-' ? '' : pace,
      clock(field(line, 'sum_of_best'))]) {
      row.insertCell().textContent = value;
    }
  }

  function toggle(button, part, on) {
    button.setAttribute('aria-pressed', String(on));
    part.hidden = !on;
    panel.hidden = splitsTable.hidden && document.getElementById('keys-panel').hidden;
  }

  return {
    state,
    // The page's controls: Splits and Keys (F9 and F10 as in the window);
    // the keys are shown from the start while watching and beside a ghost.
    // `splitsFolder`: the data folder the splits are kept in, or null (in memory only).
    offer(bar, keysFirst, paint, splitsFolder) {
      repaint = paint;
      folder = splitsFolder;
      const make = (text, title, part, on) => {
        const button = document.createElement('button');
        button.type = 'button';
        button.tabIndex = -1;
        button.textContent = text;
        button.title = title;
        button.addEventListener('click', () => toggle(button, part, part.hidden));
        toggle(button, part, on);
        bar.append(button);
        return button;
      };
      const splitsButton = make('Splits', 'Show or hide the splits of each hole against your bests (F9)',
                                splitsTable, false);
      const keysButton = make('Keys', 'Show or hide the last keys the game took, with their times (F10)',
                              document.getElementById('keys-panel'), keysFirst);
      return { splits: splitsButton, keys: keysButton };
    },
    // ?race=URL: a run of the league that serves this page (its tables' "race"
    // link), fetched before the game starts; false for any other ?race.
    fetchGhost(from, then) {
      if (from === null || from === '1' || from === '') return false;
      addRunDependency('quibroll-race-url');
      let url = null;
      try { url = new URL(from, location.href); } catch { /* said below */ }
      if (url?.origin !== location.origin) {
        Module.onAbort(`only a recording from ${location.origin} is raced here, not ${from}`);
        return true;
      }
      fetch(url, { cache: 'no-store' })
        .then((answer) => { if (!answer.ok) throw new Error(`${from} answered ${answer.status}`); return answer.text(); })
        .then((text) => { then(text); removeRunDependency('quibroll-race-url'); })
        .catch((error) => { Module.onAbort(`the recording to race could not be fetched: ${error.message}`); });
      return true;
    },
    racing(source) {
      state.racing = true;
      state.source = source;
      shownLine.textContent = `Racing a ghost (${source}): its pusher and ball are drawn in yellow outlines.`;
      shownLine.hidden = false;
    },

    // ---- the game's calls ----
    sprites(ball, pusher) { outlines = [outlineOf(ball), outlineOf(pusher)]; },
    hole(number, mazeNumber) {
      if (number === 1) course = [];
      hole = number;
      maze = mazeNumber;
      state.keys = [];
      state.ghostKeys = [];
      state.pose = null;
      showKeys();
    },
    frame(frame, ballX, ballY, pusherX, pusherY) {
      const there = ballX > -1000;
      const was = state.pose;
      state.pose = there ? { hole, maze, frame, ball: [ballX, ballY], pusher: [pusherX, pusherY] } : null;
      if (there !== (was !== null) || (there && (was.ball + '' !== state.pose.ball + '' ||
                                                was.pusher + '' !== state.pose.pusher + ''))) repaint();
    },
    key(ghost, at, name) {
      const keys = ghost ? state.ghostKeys : state.keys;
      keys.push([seconds(at), name]);
      if (keys.length > kKeysKept) keys.shift();
      showKeys();
    },
    holeEnd(length, number, mazeNumber, time, end, ghostTime, ghostEnd) {
      state.pose = null;
      course.push({ hole: number, maze: mazeNumber, seconds: clockSeconds(time), end });
      const split = splitLine(keep(bestsOf(length)), length);
      state.splits.push(split);
      addSplit(split);
      const [ghostLine, verdict] = state.racing ? against(ghostTime, ghostEnd) : ['', ''];
      if (ghostLine) state.ghostLines.push(ghostLine);
      state.verdict = verdict;
      verdictUntil = performance.now() + kVerdictMs;
      if (verdict) setTimeout(repaint, kVerdictMs);
      repaint();
    },

    // Over the page's copy of the picture, `scale` screen pixels a picture
    // pixel: the ghost on the play screen (320 pixels across), the verdict.
    drawOver(context, width, scaleX, scaleY) {
      if (outlines && state.pose && width === 320) {
        context.fillStyle = kGhostColour;
        for (const [[x, y], pixels] of [[state.pose.ball, outlines[0]], [state.pose.pusher, outlines[1]]]) {
          for (const [dx, dy] of pixels) context.fillRect((x + dx) * scaleX, (y + dy) * scaleY, scaleX, scaleY);
        }
      }
      if (state.verdict && performance.now() < verdictUntil) {
        const text = state.verdict;
        context.font = `${8 * scaleY}px monospace`;
        const textWidth = context.measureText(text).width;
        const [x, y] = [(context.canvas.width - textWidth) / 2, 90 * scaleY];
        context.fillStyle = '#000';
        context.fillRect(x - 2 * scaleX, y, textWidth + 4 * scaleX, 12 * scaleY);
        context.fillStyle = kGhostColour;
        context.textBaseline = 'top';
        context.fillText(text, x, y + 2 * scaleY);
      }
    },
  };
})();
window.QuibRollRace = QuibRollRace;
