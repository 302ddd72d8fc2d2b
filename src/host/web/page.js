// The page around the game: the canvas, the keys, the keyboard on the screen, the sound, the game's
// files and the environment. The C++ game runs as one program that waits through Asyncify; whatever
// the browser calls here (keys, timers, the audio) only queues keys, runs timer ticks or fills
// samples, and never runs the game itself: a wait reached from here would break the program.
'use strict';

var page = (function () {
  const kWidth = 640;
  const kHeight = 400;
  const kSampleRate = 48000;
  const kAudioBlock = 1024;  // about 21 ms a block

  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');
  // Desynchronized: a changed cell goes to the screen without a frame of the whole page, which
  // costs the blinking cursor a third of the CPU.
  const context = canvas.getContext('2d', { alpha: false, desynchronized: true });
  const query = new URLSearchParams(location.search);
  const fromFile = location.protocol === 'file:';
  const networkMode = (query.get('LIMKOS') || '') !== '';

  // The page as it came, for the workshop's class page: copied before anything here changes it. A
  // copy of the elements shares their texts, so it costs next to nothing until it is written out.
  const pageAsLoaded = document.documentElement.cloneNode(true);

  const state = {
    running: false,     // the program has started its first game; keys go to it from then on
    ended: false,       // it has ended and waits for a key to start afresh
    wake: null,         // the resolve of the game's wait, while it waits
    wakeOnKey: false,   // a key ends that wait
    waitTimer: 0,
    cells: 0,           // the last shown cells, in the program's memory
    columns: 80, cursorColumn: 1, cursorRow: 1, cursorVisible: true,
    pixels: 0,          // the video card's picture
    lastPictureAt: 0,   // page time of the last change on the canvas
    lastAudioAt: -1e9,  // page time of the sound's last block
    physicalKey: false, // a real keyboard has been used
    keyboardAsked: null,  // true or false once the keyboard button was used
  };
  // The game's files: what the page's folder gave, what the teacher picked, what was bundled.
  const served = {};
  const picked = {};

  // --- The game's folder and environment. ---

  // Drive W: is the page's folder too, so network mode finds qelt/heb/teacher.def beside the page.
  const kGameFolder = '/game';

  function setEnvironment() {
    query.forEach((value, name) => {
      if (name !== '') ENV[name] = value;
    });
    ENV.ZIMRONA_DRIVE_W = kGameFolder;
  }

  // A server that never answers must not keep the game from starting: after this long the file
  // counts as absent.
  const kFetchPatienceMs = 10000;

  async function fetchServed(name) {
    const abort = new AbortController();
    const timer = setTimeout(() => abort.abort(), kFetchPatienceMs);
    try {
      const response = await fetch(name, { cache: 'no-cache', signal: abort.signal });
      if (response.ok) served[name] = new Uint8Array(await response.arrayBuffer());
    } catch (error) {
      // Absent, refused or too slow: the bundled stories and no teacher file.
    } finally {
      clearTimeout(timer);
    }
  }

  // Asked for as the page starts, so that the answers come while the program is decoded and
  // compiled, not after it: the game starts once they are in.
  const gameFilesFetched = (() => {
    if (fromFile) return null;  // browsers refuse fetches from file://
    const names = ['stories.dat', 'teacher.def'];
    if (networkMode) names.push('qelt/heb/teacher.def');
    return Promise.all(names.map(fetchServed));
  })();

  function fetchGameFiles() {
    if (gameFilesFetched === null) return;
    addRunDependency('game-files');
    gameFilesFetched.then(() => removeRunDependency('game-files'));
  }

  function writeFile(path, bytes) {
    const folder = path.substring(0, path.lastIndexOf('/'));
    FS.mkdirTree(folder);
    FS.writeFile(path, bytes);
  }

  function removeFile(path) {
    try {
      FS.unlink(path);
    } catch (error) {
      // Not there.
    }
  }

  // Called by the program before every start: the folder as this game is to see it.
  function prepareFiles() {
    const teachers = teacherHooks.chosen();  // the workshop's "play now" or a link
    const stories = teachers ? teachers.stories : picked['stories.dat'] || served['stories.dat'] ||
        teacherHooks.classStories() || FS.readFile('/bundled/stories.dat');
    writeFile(kGameFolder + '/stories.dat', stories);
    const teacher = teachers ? teachers.teacher
        : picked['teacher.def'] || served['teacher.def'] || teacherHooks.classTeacher();
    if (teacher) writeFile(kGameFolder + '/teacher.def', teacher);
    else removeFile(kGameFolder + '/teacher.def');
    // A teacher file picked by hand counts in network mode too.
    const network = teachers ? teachers.teacher
        : picked['teacher.def'] || served['qelt/heb/teacher.def'] || teacherHooks.classTeacher();
    if (network) writeFile(kGameFolder + '/qelt/heb/teacher.def', network);
    else removeFile(kGameFolder + '/qelt/heb/teacher.def');
    FS.chdir(kGameFolder);
    // "Play now" starts at the passage being written, when the teacher file leaves it open.
    Module._zimrona_first_choice(teachers ? teachers.topic || 0 : 0,
                                 teachers ? teachers.passage || 0 : 0);
  }

  function pickFiles(files) {
    const reads = [];
    for (const file of files) {
      const lower = file.name.toLowerCase();
      const name = lower.endsWith('.def') ? 'teacher.def' : lower.endsWith('.dat') ? 'stories.dat'
          : null;
      if (name === null) continue;
      reads.push(file.arrayBuffer().then((buffer) => {
        picked[name] = new Uint8Array(buffer);
        return file.name + ' as ' + name;
      }));
    }
    if (reads.length === 0) {
      $('picked').textContent = 'Only .dat and .def files count.';
      return;
    }
    // A file that cannot be read (a stick pulled out meanwhile) is named, and the others still
    // count.
    Promise.allSettled(reads).then((results) => {
      const read = results.filter((r) => r.status === 'fulfilled').map((r) => r.value);
      const failed = results.length - read.length;
      $('picked').textContent = (read.length > 0 ? 'Playing with ' + read.join(', ') + '.' : '') +
          (failed > 0 ? ' ' + failed + (failed === 1 ? ' file' : ' files') +
              ' could not be read.' : '');
      if (read.length > 0) {
        teacherHooks.dropChosen();
        restart();
      }
    });
  }

  function restart() {
    Module._zimrona_restart();
    wake(true);
  }

  // --- The screen. ---

  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const box = $('screen').getBoundingClientRect();
    // Whole factors of the device's pixels; a window too small for one shrinks the picture.
    const factor = Math.floor(Math.min(box.width * ratio / kWidth, box.height * ratio / kHeight));
    const scale = factor >= 1 ? factor / ratio : Math.min(box.width / kWidth, box.height / kHeight);
    canvas.style.width = kWidth * scale + 'px';
    canvas.style.height = kHeight * scale + 'px';
  }

  // Called by the program: pixel rows first to end of the picture changed.
  function present(pixels, first, end) {
    state.pixels = pixels;
    if (end <= first) return;
    state.lastPictureAt = performance.now();
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, kWidth * kHeight * 4);
    context.putImageData(new ImageData(bytes, kWidth, kHeight), 0, 0, 0, first, kWidth,
                         end - first);
  }

  function showCells(cells, columns, cursorColumn, cursorRow, cursorVisible) {
    Object.assign(state, { cells, columns, cursorColumn, cursorRow, cursorVisible });
  }

  // --- Waiting: the program's waits end on their time, on a key, or on a new start. ---

  function sleep(ms, wakeOnKey, tickMs, resolve) {
    // A tune may have started: the timer comes as often as its ticks are due.
    if (timerDue > performance.now() + tickMs) scheduleTimer(tickMs);
    state.wake = resolve;
    state.wakeOnKey = wakeOnKey;
    state.waitTimer = setTimeout(() => wake(true), ms);
  }

  function wake(always) {
    if (state.wake === null || !(always || state.wakeOnKey)) return;
    const resolve = state.wake;
    state.wake = null;
    clearTimeout(state.waitTimer);
    resolve();
  }

  // --- Time: the tick handler between the waits, when the sound does not run it. ---

  let timer = 0;
  let timerDue = Infinity;

  function scheduleTimer(ms) {
    clearTimeout(timer);
    timerDue = performance.now() + ms;
    timer = setTimeout(runTimer, ms);
  }

  function runTimer() {
    scheduleTimer(Module._zimrona_timer(performance.now()));
  }

  // --- Sound: the speaker's square wave, rendered by the program block by block. ---

  let audio = null;

  function startAudio() {
    if (audio === null) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      try {
        audio = new Context({ sampleRate: kSampleRate });
      } catch (error) {
        audio = new Context();
      }
      const node = audio.createScriptProcessor(kAudioBlock, 0, 1);
      node.onaudioprocess = (event) => {
        const out = event.outputBuffer.getChannelData(0);
        state.lastAudioAt = performance.now();
        const samples = Module._zimrona_fill_audio(out.length, audio.sampleRate);
        out.set(HEAPF32.subarray(samples >> 2, (samples >> 2) + out.length));
        // Nothing to hear for a while: the sound sleeps until a tone or a key wakes it.
        if (Module._zimrona_audio_quiet() !== 0) audio.suspend();
      };
      node.connect(audio.destination);
    }
    if (audio.state === 'suspended') audio.resume();
  }

  // Called by the program when a tone starts.
  function soundWanted() {
    if (audio !== null && audio.state === 'suspended') audio.resume();
  }

  // --- Keys. ---

  // The keys the game takes besides typed characters, by the browser's names: the character and
  // the scan code of the old keyboard, as the program gives them when it starts (setNamedKeys).
  // Any other key (F5, F11, Tab, Page Down ...) stays with the browser.
  let namedKeys = {};
  function setNamedKeys(keys) {
    namedKeys = keys;
  }

  // True when the game took the key.
  function sendKey(key, code) {
    let named = namedKeys[key];
    if (named === undefined && (key === 'Unidentified' || key === 'Process')) {
      named = namedKeys[code];
    }
    let taken = false;
    if (named !== undefined) {
      Module._zimrona_key(named[0], named[1]);
      taken = true;
    } else if ([...key].length === 1) {
      taken = Module._zimrona_key_text(key.codePointAt(0)) !== 0;
    }
    if (taken) wake(false);
    return taken;
  }

  function onKeyDown(event) {
    if (event.isComposing || !state.running || teacherHooks.workshopShown()) return;
    startAudio();
    if (!state.physicalKey) {
      state.physicalKey = true;
      showKeyboard();
    }
    // Ctrl, Alt and Meta combinations are the browser's (AltGr, which Windows sends as Ctrl and
    // Alt, types characters); the named keys with Shift are ours.
    const modifiers = event.ctrlKey || event.altKey || event.metaKey;
    if (modifiers && !event.getModifierState('AltGraph')) return;
    if (sendKey(event.key, event.code)) event.preventDefault();
  }

  // --- The keyboard on the screen: the Hebrew letters where a Hebrew keyboard has them. ---

  const kKeyboardRows = [
    ['ק', 'ר', 'א', 'ט', 'ו', 'ן', 'ם', 'פ'],
    ['ש', 'ד', 'ג', 'כ', 'ע', 'י', 'ח', 'ל', 'ך', 'ף'],
    ['ז', 'ס', 'ב', 'ה', 'נ', 'מ', 'צ', 'ת', 'ץ'],
    [['Esc', 'Escape'], ['F1', 'F1'], ['F9', 'F9'], ['←', 'ArrowLeft'], ['↑', 'ArrowUp'],
     ['↓', 'ArrowDown'], ['→', 'ArrowRight'], ['Enter', 'Enter']],
  ];

  function buildKeyboard() {
    const keyboard = $('keyboard');
    for (const keys of kKeyboardRows) {
      const row = document.createElement('div');
      for (const entry of keys) {
        const [label, key] = Array.isArray(entry) ? entry : [entry, entry];
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = label;
        button.dataset.key = key;
        if (label.length > 1) button.className = 'wide';
        row.appendChild(button);
      }
      keyboard.appendChild(row);
    }
    keyboard.addEventListener('pointerdown', (event) => {
      const button = event.target.closest('button');
      if (button === null) return;
      event.preventDefault();  // no focus, no double-tap zoom
      startAudio();
      if (state.running) sendKey(button.dataset.key, '');
    });
  }

  // Shown on a touch screen until a real key is pressed, or whenever asked for.
  function showKeyboard() {
    const touch = window.matchMedia('(pointer: coarse)').matches;
    const shown = state.keyboardAsked !== null ? state.keyboardAsked
        : touch && !state.physicalKey;
    const keyboard = $('keyboard');
    if (keyboard.hidden === shown) {
      keyboard.hidden = !shown;
      fitCanvas();
    }
  }

  // --- The start and the end of a game. ---

  // Called by the program as a game starts.
  function gameStarted() {
    state.running = true;
    state.ended = false;
    $('ended').hidden = true;
    fitCanvas();
  }

  // Called by the program when a game has ended, with its closing messages.
  function gameEnded(message) {
    state.ended = true;
    const line = $('ended');
    line.textContent = (message ? message + ' \u2014 ' : '') +
        'the game has ended: press any key to play again';
    line.hidden = false;
    fitCanvas();
  }

  function setUp() {
    setEnvironment();
    fetchGameFiles();
    teacherHooks.setUp();
    buildKeyboard();
    $('files').hidden = !fromFile;
    $('pick').addEventListener('change', (event) => {
      pickFiles(event.target.files);
      event.target.value = '';  // the same file picked again (changed on the stick) counts again
    });
    $('toggle-keyboard').addEventListener('click', () => {
      state.keyboardAsked = $('keyboard').hidden;
      showKeyboard();
    });
    window.addEventListener('keydown', onKeyDown);
    window.addEventListener('pointerdown', startAudio, { passive: true });
    window.addEventListener('resize', fitCanvas);
    canvas.addEventListener('pointerdown', () => {
      if (state.ended) sendKey('Enter', '');
    });
    showKeyboard();
    fitCanvas();
  }

  // --- The teachers' workshop's hooks. The workshop is workshop.js, put into the page at build
  // time as text and run only when it is opened, or when the address (#s=...) or the page itself
  // (a class page) brings a teacher's stories, which its C++ checks before the game plays them. ---

  const teacherHooks = (function () {
    let chosen = null;     // {stories, teacher, topic, passage, source, from}: play now, a link
    let classPage = null;  // the class page's own stories, once checked
    let workshop = null;   // the promise of the started workshop

    function loadWorkshop() {
      if (workshop === null) {
        workshop = new Promise((resolve) => {
          const style = document.createElement('style');
          style.textContent = $('zimrona-workshop-style').textContent;
          document.head.appendChild(style);
          const script = document.createElement('script');
          script.textContent = $('zimrona-workshop-program').textContent + '\n' +
              $('zimrona-workshop-script').textContent;
          document.head.appendChild(script);
          resolve(window.zimronaWorkshopStart(api));
        });
      }
      return workshop;
    }

    // A line under the screen that names what was wrong with a teacher's link or class page.
    function notice(text) {
      let line = $('teacher-notice');
      if (line === null) {
        line = document.createElement('div');
        line.id = 'teacher-notice';
        line.lang = 'he';
        line.dir = 'rtl';
        line.setAttribute('role', 'alert');
        line.style.cssText = 'color:#ff8;margin:2px 0;';
        ($('below') || document.body).prepend(line);
      }
      line.textContent = text;
    }

    // A class page's name: its title, and a line over the screen's help.
    function showClassName(name) {
      document.title = name + ' – זימרונה';
      const line = document.createElement('div');
      line.id = 'class-name';
      line.lang = 'he';
      line.dir = 'rtl';
      line.style.cssText = 'color:#fff;font-weight:bold;margin:2px 0;';
      line.textContent = 'זימרונה: הסיפורים של ' + name;
      ($('below') || document.body).prepend(line);
    }

    // What the workshop may ask of the page.
    const api = {
      // The stories and teacher file that the game plays now, and where they come from.
      playing() {
        if (chosen) return Object.assign({}, chosen);
        if (picked['stories.dat'] || served['stories.dat']) {
          return { stories: picked['stories.dat'] || served['stories.dat'],
                   teacher: picked['teacher.def'] || served['teacher.def'] || null,
                   from: picked['stories.dat'] ? 'picked' : 'served' };
        }
        if (classPage) return Object.assign({}, classPage, { from: 'class' });
        return { stories: FS.readFile('/bundled/stories.dat'),
                 teacher: picked['teacher.def'] || served['teacher.def'] || null, from: 'bundled' };
      },
      // Restarts the game on these stories and choices, nothing saved.
      play(files) {
        chosen = files;
        restart();
      },
      classData() {
        return classPage;
      },
      pageAsLoaded() {
        return '<!doctype html>\n' + pageAsLoaded.outerHTML;
      },
      notice,
    };

    function openWorkshop() {
      // A browser too old for the workshop (no DecompressionStream, no WebAssembly) says so.
      loadWorkshop().then((w) => w.open())
        .catch((error) => notice('סדנת המורים אינה נפתחת בדפדפן הזה: ' + error));
    }

    function setUp() {
      const button = document.createElement('button');
      button.type = 'button';
      button.id = 'teachers';
      button.lang = 'he';
      button.textContent = 'למורים';
      // In a corner over the page, so that the screen's place and size stay as they were.
      button.style.cssText = 'position:fixed;top:6px;left:6px;z-index:5;font:inherit;' +
          'cursor:pointer;background:#222;color:#eee;border:1px solid #666;border-radius:6px;' +
          'padding:3px 10px;';
      button.addEventListener('click', openWorkshop);
      document.body.appendChild(button);
      const data = $('zimrona-class');
      const link = location.hash.startsWith('#s=') ? location.hash : null;
      if (data !== null || link !== null) {
        // The game waits for the teacher's stories to be checked; faulty ones are named and the
        // stories it would otherwise play are played.
        addRunDependency('teacher-stories');
        loadWorkshop().then(async (w) => {
          if (data !== null) {
            const read = w.readClassPage(data.textContent);
            if (read.ok) {
              classPage = read.files;
              showClassName(read.files.name);
            } else {
              notice(read.message);
            }
          }
          if (link !== null) {
            const read = await w.readLink(link);
            if (read.ok) chosen = read.files;
            else notice(read.message);
          }
        }).catch((error) => notice('שגיאה בקריאת הסיפורים של המורה: ' + error))
          .finally(() => removeRunDependency('teacher-stories'));
      }
      if (location.hash === '#teacher') openWorkshop();
      window.addEventListener('hashchange', () => {
        if (location.hash === '#teacher') openWorkshop();
        // A link pasted over the page's address: its stories are checked and played from the start.
        if (location.hash.startsWith('#s=')) location.reload();
      });
    }

    return {
      setUp,
      chosen: () => chosen,
      dropChosen() {
        chosen = null;
      },
      classStories: () => classPage && classPage.stories,
      classTeacher: () => classPage && classPage.teacher,
      workshopShown: () => {
        const element = $('workshop');
        return element !== null && !element.hidden;
      },
    };
  })();

  // The test hook: what the screen shows, as the program last showed it.
  window.zimrona = {
    cells() {
      if (state.cells === 0) return null;
      const bytes = Array.from(HEAPU8.subarray(state.cells, state.cells + state.columns * 50));
      return {
        columns: state.columns, rows: 25, bytes,
        cursor: { column: state.cursorColumn, row: state.cursorRow, visible: state.cursorVisible },
      };
    },
    // The video card's picture as RGBA bytes, in base64.
    pixels() {
      if (state.pixels === 0) return null;
      const bytes = HEAPU8.subarray(state.pixels, state.pixels + kWidth * kHeight * 4);
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      }
      return btoa(text);
    },
    get lastPictureAt() { return state.lastPictureAt; },
    get soundPlaying() { return performance.now() - state.lastAudioAt < 500; },
    get running() { return state.running; },
    get ended() { return state.ended; },
    get waiting() { return state.wake !== null; },
  };

  return { setUp, prepareFiles, present, showCells, sleep, wake, gameStarted, gameEnded,
           soundWanted, setNamedKeys };
})();

Module.page = page;
// After the embedded files' own step, which is already in the list.
Module.preRun = (Module.preRun || []).concat([page.setUp]);
Module.print = (text) => console.log(text);
Module.printErr = (text) => console.warn(text);
