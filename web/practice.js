// The practice menu: a maze (1-12) and a start key (or the game's) played as
// one hole again and again, in a program of its own (quibroll-practice.js)
// that the page loads only for it, from the address's ?practice=MAZE[,KEY].
// Its keys are the window's: Backspace held rewinds, F10 pauses (then
// Backspace steps back a frame and Tab on), F9 starts again, F1-F4 keep the
// moment in a slot and F5-F8 take it back (the window's Home and End, the next
// maze and key, are the menu's here). They are kept here from the page's own
// keys, which would give them to the game; the pad has a rewind button.
(() => {
  const address = new URLSearchParams(location.search);
  const hole = /^(1[0-2]|[1-9])(,[EDSFedsf])?$/.test(address.get('practice') || '') ? address.get('practice') : null;
  // The PC's scan codes and characters of the practice's keys.
  const keys = { Backspace: [14, 8], Tab: [15, 9] };
  for (let n = 1; n <= 10; n++) keys['F' + n] = [58 + n, 0];
  const give = (key, down, repeat) => {
    if (typeof Module === 'undefined' || !Module.calledRun || typeof Module._quibroll_practice_key !== 'function') return;
    Module._quibroll_practice_key(key[0], key[1], down ? 1 : 0, repeat ? 1 : 0);
  };

  function offerMenu(bar) {
    const menu = document.createElement('span');
    menu.id = 'practice-menu';
    const maze = document.createElement('select');
    maze.id = 'practice-maze';
    maze.title = 'The maze to practise';
    for (let n = 1; n <= 12; n++) maze.append(new Option('Maze ' + n, String(n)));
    const start = document.createElement('select');
    start.id = 'practice-key';
    start.title = 'The key the pusher starts with';
    start.append(new Option("The game's start key", ''));
    for (const key of 'EDSF') start.append(new Option('Start key ' + key, key));
    if (hole) {
      const [m, k] = hole.split(',');
      maze.value = m;
      start.value = (k || '').toUpperCase();
    }
    const go = document.createElement('button');
    go.id = 'practise';
    go.type = 'button';
    go.textContent = 'Practise';
    go.title = 'Play this maze as one hole, again and again; your files are only read';
    go.addEventListener('click', () => {
      const next = new URLSearchParams();
      next.set('practice', maze.value + (start.value ? ',' + start.value : ''));
      location.search = next.toString();
    });
    menu.append(maze, start, go);
    if (hole) {
      const back = document.createElement('a');
      back.href = '?';
      back.className = 'button';
      back.textContent = 'Stop practising';
      const status = document.createElement('span');
      status.id = 'practice-status';
      status.setAttribute('aria-live', 'polite');
      menu.append(back, status);
    }
    bar.append(menu);
  }

  if (hole) {
    for (const type of ['keydown', 'keyup']) {
      addEventListener(type, (event) => {
        const key = keys[event.key];
        if (!key || event.ctrlKey || event.altKey || event.metaKey) return;
        event.preventDefault();
        event.stopImmediatePropagation();
        give(key, type === 'keydown', event.repeat);
      }, true);
    }
    // The recording offered for download is the line that stands now.
    document.getElementById('record').addEventListener('click', () => {
      if (typeof Module !== 'undefined' && Module.calledRun) Module._quibroll_practice_write();
    }, true);
    const rewind = document.createElement('button');
    rewind.id = 'practice-rewind';
    rewind.type = 'button';
    rewind.textContent = 'Rewind';
    rewind.title = 'Rewind while held';
    rewind.addEventListener('pointerdown', (event) => { event.preventDefault(); give(keys.Backspace, true, false); });
    for (const up of ['pointerup', 'pointercancel', 'pointerleave']) {
      rewind.addEventListener(up, () => give(keys.Backspace, false, false));
    }
    document.getElementById('pad').append(rewind);
  }

  window.QuibRollPractice = {
    hole,
    // The program to load and the arguments that go with it.
    program: () => (hole ? 'quibroll-practice.js' : 'quibroll.js'),
    startArguments: () => (hole ? ['--practice', hole] : []),
    offerMenu,
    show(text) {
      const status = document.getElementById('practice-status');
      if (status) status.textContent = text;
    },
  };
})();
