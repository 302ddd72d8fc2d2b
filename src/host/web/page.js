// The page around the game: the canvas, the keys, the keyboard on the screen, the sound, the game's
// files and the environment, and the page's own words and controls. The C++ game runs as one
// program that waits through Asyncify; whatever the browser calls here (keys, timers, the audio)
// only queues keys, runs timer ticks or fills samples, and never runs the game itself: a wait
// reached from here would break the program.
'use strict';

var page = (function () {
  const kWidth = 640;
  const kHeight = 400;
  const kSampleRate = 48000;
  const kAudioBlock = 1024;  // about 21 ms a block

  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');
  // Desynchronized: a changed cell goes to the screen without a frame of the whole page, which
  // costs the blinking cursor a third of the CPU. Made at the first drawing, in the settings
  // screen's pauses (until then the canvas shows the page's black): made as this script starts, it
  // cost a slow machine 5 to 10 ms before the first screen.
  let context = null;
  function canvasContext() {
    if (context === null) {
      context = canvas.getContext('2d', { alpha: false, desynchronized: true });
    }
    return context;
  }
  const query = new URLSearchParams(location.search);
  const fromFile = location.protocol === 'file:';
  const networkMode = window.zimronaNetworkMode;  // served.js
  // ?scale=whole: whole factors of the device's pixels only, never smoothed.
  const wholeOnly = query.get('scale') === 'whole';

  // The page as it came, for the workshop's class page: copied by the page's start (start.js)
  // before anything changed it. A copy of the elements shares their texts, so it costs next to
  // nothing until it is written out.
  const pageAsLoaded = window.zimronaPageAsLoaded;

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
  const picked = {};  // a game file's name: { name, bytes } of the file picked for it
  const pickedBytes = (name) => picked[name] ? picked[name].bytes : null;

  // --- The page's own words: Hebrew first, English for the few who need it. ---

  // A file's name among words of the other direction keeps its own order.
  const isolate = (text) => '\u2068' + text + '\u2069';

  const kWords = {
    he: {
      canvas: 'מסך המשחק',
      keys: 'מקשים: האותיות העבריות, או המקשים הלטיניים שבמקומן במקלדת העברית (T הוא א, C הוא ב);' +
          ' החצים, Enter ו־Esc; <code>F1</code> לעזרה; <code>F9</code> להפעלת הצליל ולכיבויו.' +
          ' הצליל מתחיל אחרי ההקשה או הנגיעה הראשונה.',
      served: 'כשהדף נטען משרת אינטרנט, המשחק משתמש ב־<code>stories.dat</code> וב־' +
          '<code>teacher.def</code> שבתיקייה של הדף, אם הם נמצאים בה. כשהדף נפתח מקובץ, אפשר' +
          ' לבחור אותם בכפתור שבשורה התחתונה.',
      network: 'הוספת <code>?LIMKOS=1</code> לסוף הכתובת מפעילה מצב רשת: הצליל מתחיל כבוי, וקובץ המורה' +
          ' נלקח מ־<code>qelt/heb/teacher.def</code> שליד הדף.',
      scale: 'הוספת <code>?scale=whole</code> לסוף הכתובת: התמונה גדלה רק פי מספר שלם, וכל פיקסל' +
          ' שלה הוא ריבוע חד (גם אם כך התמונה קטנה יותר).',
      fullscreen: 'הכפתור "מסך מלא" מגדיל את התמונה לכל המסך; כדי לצאת, לוחצים לחיצה ארוכה על Esc.',
      close: 'לסגור',
      turn: 'סובבו את הטלפון לרוחב, והתמונה תגדל.',
      pick: 'לבחור stories.dat או teacher.def',
      help: 'עזרה',
      keyboard: 'מקלדת',
      'fullscreen-button': 'מסך מלא',
      language: 'English',
      bundled: 'הדף נפתח מקובץ, ולכן משחקים בסיפורים המצורפים.',
      pickedStories: (name) => `משחקים בסיפורים שבקובץ שנבחר, ${isolate(name)}.`,
      pickedTeacher: (name) => `המשחק פועל לפי הגדרות המורה שבקובץ שנבחר, ${isolate(name)}.`,
      pickOnly: `המשחק לוקח רק קבצים ששמם מסתיים ב־${isolate('.dat')} (סיפורים) או ב־${isolate('.def')}` +
          ' (הגדרות המורה).',
      unreadable: (names) => `לא היה אפשר לקרוא את ${names.map(isolate).join(', ')}.`,
      ended: 'המשחק הסתיים: הקישו על מקש כלשהו כדי לשחק שוב',
      loading: (name) => `${isolate(name)} נטען מהשרת…`,
      refused: (name, status) => `השרת סירב לשלוח את ${isolate(name)} (${status})`,
      failed: (name, status) => `השרת לא הצליח לשלוח את ${isolate(name)} (שגיאה ${status})`,
      aborted: (name) => `החיבור לשרת נקטע באמצע הקריאה של ${isolate(name)}`,
      sandboxed: (name) => `המסגרת שהדף נמצא בה אוסרת עליו לקרוא את ${isolate(name)}`,
      notStories: (name) => `${isolate(name)} שבשרת הוא דף אינטרנט ולא קובץ סיפורים`,
      notTeacher: (name) => `${isolate(name)} שבשרת הוא דף אינטרנט ולא קובץ מורה`,
      slow: (name) => `${isolate(name)} לא הגיע מהשרת תוך 10 שניות`,
      withoutStories: 'משחקים בסיפורים המצורפים',
      withoutTeacher: 'המשחק ממשיך בלי הגדרות המורה',
      fromServer: (name) => `${isolate(name)} מהשרת`,
      fromPick: (name) => `${isolate(name)} שנבחר`,
      fromBundle: 'הסיפורים המצורפים',
      fromWorkshop: 'מסדנת המורים',
      fromClass: 'מדף הכיתה',
      storiesSource: (source) => `קובץ הסיפורים: ${source}`,
      teacherSource: (source) => `קובץ המורה: ${source}`,
    },
    en: {
      canvas: 'The game\'s screen',
      keys: 'Keys: Hebrew letters, or the Latin keys of the Israeli layout (T is א, C is ב);' +
          ' arrows, Enter, Esc; <code>F1</code> help; <code>F9</code> sound on and off. The' +
          ' sound starts with the first key or touch.',
      served: 'Served from a web server, the page plays <code>stories.dat</code> and obeys' +
          ' <code>teacher.def</code> from its own folder when they are there. Opened from a' +
          ' file, the button on the line below picks them.',
      network: '<code>?LIMKOS=1</code> after the address is network mode: the sound starts off' +
          ' and the teacher file comes from <code>qelt/heb/teacher.def</code> beside the page.',
      scale: '<code>?scale=whole</code> after the address: the picture grows by whole factors' +
          ' only, each of its pixels a sharp square (even if the picture is smaller).',
      fullscreen: 'The "Full screen" button lets the picture fill the screen; holding Esc leaves' +
          ' it.',
      close: 'Close',
      turn: 'Turn the phone on its side for a bigger picture.',
      pick: 'Pick stories.dat or teacher.def',
      help: 'Help',
      keyboard: 'Keyboard',
      'fullscreen-button': 'Full screen',
      language: 'עברית',
      bundled: 'Opened from a file, so the bundled stories play.',
      pickedStories: (name) => `Playing the stories of the picked file, ${isolate(name)}.`,
      pickedTeacher: (name) => `Following the teacher's settings of the picked file, ${isolate(name)}.`,
      pickOnly: 'Only a file whose name ends in .dat (stories) or .def (teacher) counts.',
      unreadable: (names) => `${names.map(isolate).join(', ')} could not be read.`,
      ended: 'the game has ended: press any key to play again',
      loading: (name) => `Loading ${isolate(name)} from the server…`,
      refused: (name, status) => `The server refused ${isolate(name)} (${status})`,
      failed: (name, status) => `The server failed to give ${isolate(name)} (error ${status})`,
      aborted: (name) => `The connection to the server broke off reading ${isolate(name)}`,
      sandboxed: (name) => `The frame around the page forbids it to read ${isolate(name)}`,
      notStories: (name) => `${isolate(name)} on the server is a web page, not a story file`,
      notTeacher: (name) => `${isolate(name)} on the server is a web page, not a teacher file`,
      slow: (name) => `${isolate(name)} did not come from the server within 10 seconds`,
      withoutStories: 'the bundled stories play',
      withoutTeacher: 'the game goes on without the teacher\'s settings',
      fromServer: (name) => `${isolate(name)} from the server`,
      fromPick: (name) => `${isolate(name)}, picked`,
      fromBundle: 'the bundled stories',
      fromWorkshop: 'from the teachers\' workshop',
      fromClass: 'from the class\'s page',
      storiesSource: (source) => `the stories file: ${source}`,
      teacherSource: (source) => `the teacher file: ${source}`,
    },
  };
  const kLanguageKey = 'zimrona.language';

  function storedLanguage() {
    try {
      return localStorage.getItem(kLanguageKey);
    } catch (error) {
      return null;  // a sandboxed frame has no storage
    }
  }

  // Read with the page's words, once the game first waits (setUpPage).
  let language = 'he';
  const words = () => kWords[language];

  function setLanguage(chosen) {
    language = chosen;
    document.documentElement.lang = chosen;
    document.documentElement.dir = chosen === 'he' ? 'rtl' : 'ltr';
    for (const element of document.querySelectorAll('[data-words]')) {
      element.innerHTML = words()[element.dataset.words];
    }
    canvas.setAttribute('aria-label', words().canvas);
    const other = chosen === 'he' ? 'en' : 'he';
    $('language').textContent = words().language;
    $('language').lang = other;
    showLine();
  }

  function switchLanguage() {
    setLanguage(language === 'he' ? 'en' : 'he');
    try {
      localStorage.setItem(kLanguageKey, language);
    } catch (error) {
      // Not remembered, then.
    }
  }

  // --- The line under the picture: the end of a game, the files' news, the picked files. ---

  const line = {
    ended: null,     // the game's closing messages, once it has ended
    notices: {},     // a served file's name: { word, status } of what befell it
    picked: [],      // [word, argument] of each picked file in force
    pickProblem: null,
  };

  function say([word, ...args]) {
    const entry = words()[word];
    return typeof entry === 'function' ? entry(...args) : entry;
  }

  function noticeText(name, { word, status }) {
    const w = words();
    if (word === 'loading') return w.loading(name);
    const instead = name === 'stories.dat' ? w.withoutStories : w.withoutTeacher;
    return `${w[word](name, status)}; ${instead}.`;
  }

  function showLine() {
    // The line is hidden until the game's first pause, whose set-up writes it (setLanguage).
    if (!pageSetUp) return;
    const w = words();
    const ended = $('ended');
    if (line.ended !== null) {
      const messages = endedText(line.ended);
      ended.textContent = (messages ? messages + ' \u2014 ' : '') + w.ended;
      ended.hidden = false;
    } else {
      ended.hidden = true;
    }
    const notices = Object.entries(line.notices).map(([name, notice]) => noticeText(name, notice))
        .join(' ');
    $('notices').textContent = notices;
    $('panel-notices').textContent = notices;
    $('panel-notices').hidden = notices === '';
    const files = [];
    if (!line.picked.some(([word]) => word === 'pickedStories')) files.push(w.bundled);
    files.push(...line.picked.map(say));
    if (line.pickProblem !== null) files.push(say(line.pickProblem));
    $('files-words').textContent = files.join(' ');
    $('line').title = $('line').textContent.trim();
    $('bar').classList.toggle('ended', line.ended !== null);
  }

  function setNotice(name, notice) {
    if (notice === null) delete line.notices[name];
    else line.notices[name] = notice;
    // A notice is for the pupil to see, the game's first pause or not ("loading" comes while the
    // game waits for its file): the line, hidden or held until then, is shown for it.
    if (notice !== null) showBar();
    showLine();
  }

  // --- The game's folder and environment. ---

  // Drive W: is the page's folder too, so network mode finds qelt/heb/teacher.def beside the page.
  const kGameFolder = '/game';

  // Called by the program at its first look at its environment (web_files.cpp): the address's
  // query (?LIMKOS=... for network mode; of a name given twice, the last value) and drive W:, as
  // "NAME=value" strings each ended by a 0, then an empty one, in the program's memory, which keeps
  // them.
  function environment() {
    const named = new Map();
    query.forEach((value, name) => {
      if (name !== '') named.set(name, value);
    });
    named.set('ZIMRONA_DRIVE_W', kGameFolder);
    let text = '';
    named.forEach((value, name) => {
      text += `${name}=${value}\0`;
    });
    return copiedBytes(encoder.encode(text));  // its 0 is the empty string that ends them
  }

  // A server that never answers must not keep the game from starting: after this long the file
  // counts as absent. A file that takes a moment says so well before.
  const kFetchPatienceMs = 10000;
  const kLoadingNoticeMs = 200;

  // A server that answers every address with its own page (a learning platform, a single-page
  // site) gives HTML where a game file was asked for.
  function isWebPage(response, bytes) {
    const head = new TextDecoder('latin1').decode(bytes.subarray(0, 64)).trimStart().toLowerCase();
    const html = head.startsWith('<!doctype html') || head.startsWith('<html');
    const type = (response.headers.get('Content-Type') || '').toLowerCase();
    return html || (type.includes('text/html') && head.startsWith('<'));
  }

  // Asked for from the page's head (served.js), so that the answers come while the program is read
  // and compiled, not after it.
  async function fetchServed(name, { abort, answer }) {
    let slow = false;
    const timer = setTimeout(() => {
      slow = true;
      abort.abort();
    }, kFetchPatienceMs);
    const loading = setTimeout(() => setNotice(name, { word: 'loading' }), kLoadingNoticeMs);
    let notice = null;
    try {
      const { response, bytes } = await answer;
      if (response.status === 404) {
        // Not there: the ordinary case, said nowhere.
      } else if (!response.ok) {
        const refused = response.status === 401 || response.status === 403;
        notice = { word: refused ? 'refused' : 'failed', status: response.status };
      } else {
        if (isWebPage(response, bytes)) {
          notice = { word: name === 'stories.dat' ? 'notStories' : 'notTeacher' };
        } else {
          served[name] = bytes;
        }
      }
    } catch (error) {
      // A sandboxed frame's page has no origin of its own, so its folder is another's.
      const sandboxed = self.origin === 'null';
      notice = { word: slow ? 'slow' : sandboxed ? 'sandboxed' : 'aborted' };
    } finally {
      clearTimeout(timer);
      clearTimeout(loading);
    }
    setNotice(name, notice);
  }

  // The game starts once they are in.
  function fetchGameFiles() {
    const asked = Object.entries(window.zimronaServed);
    if (asked.length === 0) return;
    addRunDependency('game-files');
    Promise.all(asked.map(([name, asking]) => fetchServed(name, asking)))
        .then(() => removeRunDependency('game-files'));
  }

  // The game's folder lies in the program's memory (web_files.cpp); bytes and names go in for
  // one call.
  const encoder = new TextEncoder();
  // The bytes copied into the program's memory, a 0 after them; the program frees them or keeps
  // them.
  function copiedBytes(bytes) {
    const at = Module._malloc(bytes.length + 1);
    HEAPU8.set(bytes, at);
    HEAPU8[at + bytes.length] = 0;
    return at;
  }

  function withBytes(bytes, call) {
    const at = copiedBytes(bytes);
    try {
      return call(at);
    } finally {
      Module._free(at);
    }
  }
  const withName = (path, call) => withBytes(encoder.encode(path), call);

  function writeFile(path, bytes) {
    withName(path, (name) => withBytes(bytes, (at) => Module._zimrona_put_file(name, at,
                                                                               bytes.length)));
  }

  function removeFile(path) {
    withName(path, (name) => Module._zimrona_remove_file(name));
  }

  function bundledStories() {
    const at = Module._zimrona_bundled_stories();
    return HEAPU8.slice(at, at + Module._zimrona_bundled_stories_size());
  }

  // Where this game's files came from, to be named when the game refuses one: [word, name].
  const sources = { stories: null, teacher: null };

  // Called by the program before every start: the folder as this game is to see it.
  function prepareFiles() {
    const teachers = teacherHooks.chosen();  // the workshop's "play now" or a link
    const from = (key) => picked[key] ? ['fromPick', picked[key].name]
        : served[key] ? ['fromServer', key] : null;
    const stories = teachers ? teachers.stories : pickedBytes('stories.dat') ||
        served['stories.dat'] || teacherHooks.classStories() || bundledStories();
    sources.stories = teachers ? ['fromWorkshop'] : from('stories.dat') ||
        (teacherHooks.classStories() ? ['fromClass'] : ['fromBundle']);
    writeFile(kGameFolder + '/stories.dat', stories);
    const teacher = teachers ? teachers.teacher
        : pickedBytes('teacher.def') || served['teacher.def'] || teacherHooks.classTeacher();
    sources.teacher = teachers ? (teachers.teacher ? ['fromWorkshop'] : null)
        : from('teacher.def') || (teacherHooks.classTeacher() ? ['fromClass'] : null);
    if (teacher) writeFile(kGameFolder + '/teacher.def', teacher);
    else removeFile(kGameFolder + '/teacher.def');
    // A teacher file picked by hand counts in network mode too.
    const network = teachers ? teachers.teacher
        : pickedBytes('teacher.def') || served['qelt/heb/teacher.def'] || teacherHooks.classTeacher();
    if (networkMode && !teachers && !picked['teacher.def']) {
      sources.teacher = served['qelt/heb/teacher.def'] ? ['fromServer', 'qelt/heb/teacher.def']
          : teacherHooks.classTeacher() ? ['fromClass'] : null;
    }
    if (network) writeFile(kGameFolder + '/qelt/heb/teacher.def', network);
    else removeFile(kGameFolder + '/qelt/heb/teacher.def');
    withName(kGameFolder, (name) => Module._zimrona_change_folder(name));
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
        picked[name] = { name: file.name, bytes: new Uint8Array(buffer) };
      }, () => {
        throw file.name;
      }));
    }
    if (reads.length === 0) {
      line.pickProblem = ['pickOnly'];
      showLine();
      return;
    }
    // A file that cannot be read (a stick pulled out meanwhile) is named, and the others still
    // count.
    Promise.allSettled(reads).then((results) => {
      const failed = results.filter((r) => r.status === 'rejected').map((r) => r.reason);
      line.picked = Object.entries(picked).map(([name, file]) =>
        [name === 'stories.dat' ? 'pickedStories' : 'pickedTeacher', file.name]);
      line.pickProblem = failed.length > 0 ? ['unreadable', failed] : null;
      showLine();
      if (failed.length < results.length) {
        teacherHooks.dropChosen();
        restart();
      }
    });
  }

  function restart() {
    Module._zimrona_restart();
    wake(true);
  }

  // --- The screen: the video card's picture at the largest size that fits, kept sharp. ---

  // The picture as the video card made it, one canvas pixel a pixel, which the whole factors draw
  // from (keepPicture brings it up to date before each drawing); made in the settings screen's
  // pauses, or at its first keeping.
  let picture = null;
  let pictureContext = null;
  function pictureCanvas() {
    if (picture === null) {
      picture = document.createElement('canvas');
      picture.width = kWidth;
      picture.height = kHeight;
      pictureContext = picture.getContext('2d', { alpha: false });
    }
    return pictureContext;
  }
  // The canvas's size in device pixels and how it is drawn: by a whole factor, or "sharp": the
  // picture enlarged by the next whole factor above the size shown (each pixel a square), then
  // smoothed down to the size, so a cell's edge blurs by one device pixel at most and no row or
  // column is lost or doubled.
  const view = { width: 0, height: 0, factor: 1, smooth: false, drawing: 0 };
  // A whole factor that leaves at most this much of the largest size unused is used as it is (as
  // in the window).
  const kWholeEnough = 0.98;

  function chooseSize(areaWidth, areaHeight) {
    const width = Math.max(1, Math.min(areaWidth, Math.floor(areaHeight * kWidth / kHeight)));
    const whole = Math.floor(width / kWidth);
    if (whole >= 1 && (wholeOnly || whole * kWidth >= width * kWholeEnough)) {
      return { width: whole * kWidth, height: whole * kHeight, factor: whole, smooth: false };
    }
    const height = Math.max(1, Math.round(width * kHeight / kWidth));
    return { width, height, factor: Math.ceil(width / kWidth), smooth: true };
  }

  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const box = $('screen').getBoundingClientRect();
    const areaWidth = Math.floor(box.width * ratio + 0.001);
    const areaHeight = Math.floor(box.height * ratio + 0.001);
    if (areaWidth <= 0 || areaHeight <= 0) return;
    const size = chooseSize(areaWidth, areaHeight);
    canvas.style.width = size.width / ratio + 'px';
    canvas.style.height = size.height / ratio + 'px';
    // Placed on whole device pixels, so each canvas pixel is one of the screen's. Where the room
    // is much taller than the picture (a phone held upright), the picture stands at its foot,
    // beside the hint and the keyboard under it.
    const spare = areaHeight - size.height;
    const top = spare > size.height / 2 ? spare : Math.floor(spare / 2);
    canvas.style.left = Math.floor((areaWidth - size.width) / 2) / ratio + 'px';
    canvas.style.top = top / ratio + 'px';
    if (size.width === view.width && size.height === view.height && size.smooth === view.smooth) {
      return;
    }
    Object.assign(view, size);
    canvas.width = size.width;
    canvas.height = size.height;
    view.drawing = 0;  // the scaler is sized at the next drawing, once the program runs
    // A canvas given a size is black, as a blank picture: nothing to draw until it has more.
    if (state.pixels === 0 || state.lastPictureAt === 0) return;
    if (!size.smooth) keepPicture(0, kWidth, 0, kHeight);
    drawRegion(0, kWidth, 0, kHeight);
  }

  // The scaler's drawing as an image, made again only when the memory or the size changed.
  const images = { drawing: null, picture: null };
  function imageOf(kept, at, width, height) {
    if (kept !== null && kept.data.buffer === HEAPU8.buffer && kept.data.byteOffset === at &&
        kept.width === width && kept.height === height) {
      return kept;
    }
    return new ImageData(new Uint8ClampedArray(HEAPU8.buffer, at, width * height * 4), width,
                         height);
  }
  function drawingImage() {
    images.drawing = imageOf(images.drawing, view.drawing, view.width, view.height);
    return images.drawing;
  }

  // The canvas's drawing made ready while the program waits, so that its first drawing does not
  // come in the first screen's time (the settings screen's is the first, after its pauses): the
  // canvases' contexts made, and where the picture is smoothed, the scaler sized for the canvas
  // and the whole picture drawn again as it is, which changes nothing seen but runs every step of
  // a drawing once over the whole canvas (the scaler's code compiled and made fast, the canvas's
  // first put of its whole size), which had made the settings screen on a slow machine 16 ms
  // slower for its first cell, and 6 ms more for the canvas's first whole put.
  const drawingReady = () =>
    context !== null && (view.smooth ? view.drawing !== 0 : pictureContext !== null);
  function prepareDrawing() {
    if (view.width === 0 || drawingReady()) return;
    Module._zimrona_prepare_shown();
    canvasContext();
    if (!view.smooth) {
      pictureCanvas();
      return;
    }
    view.drawing = Module._zimrona_scale_resize(view.width, view.height);
    if (state.pixels === 0) state.pixels = Module._zimrona_picture();
    drawRegion(0, kWidth, 0, kHeight);
  }

  // Draws the picture's pixels left to right, rows first to end, onto the canvas.
  function drawRegion(left, right, first, end) {
    if (!view.smooth) {
      const k = view.factor;
      const target = canvasContext();
      target.imageSmoothingEnabled = false;
      target.drawImage(picture, left, first, right - left, end - first, left * k, first * k,
                       (right - left) * k, (end - first) * k);
      return;
    }
    // The program's scaler, the window's own, draws into its memory what these pixels reach.
    if (view.drawing === 0) view.drawing = Module._zimrona_scale_resize(view.width, view.height);
    const at = Module._zimrona_scale_draw(state.pixels, left, right, first, end) >> 2;
    const [x0, x1, y0, y1] = HEAP32.subarray(at, at + 4);
    if (x1 <= x0 || y1 <= y0) return;
    canvasContext().putImageData(drawingImage(), 0, 0, x0, y0, x1 - x0, y1 - y0);
  }

  // Called by the program: the pixels [left, right) of rows [top, bottom) of the picture changed.
  function present(pixels, left, right, top, bottom) {
    state.pixels = pixels;
    state.lastPictureAt = performance.now();
    // Before the page has its size the canvas is not yet shown: its fitting draws it all.
    if (view.width === 0) return;
    if (!view.smooth) keepPicture(left, right, top, bottom);
    drawRegion(left, right, top, bottom);
  }

  // The picture canvas, which the whole factors draw from, brought up to date.
  function keepPicture(left, right, top, bottom) {
    images.picture = imageOf(images.picture, state.pixels, kWidth, kHeight);
    pictureCanvas().putImageData(images.picture, 0, 0, left, top, right - left, bottom - top);
  }

  function showCells(cells, columns, cursorColumn, cursorRow, cursorVisible) {
    Object.assign(state, { cells, columns, cursorColumn, cursorRow, cursorVisible });
  }

  // --- Full screen: the picture alone on the whole screen, the keys still the game's. ---

  function fullscreenElement() {
    return document.fullscreenElement || document.webkitFullscreenElement || null;
  }

  async function toggleFullscreen() {
    const root = document.documentElement;
    try {
      if (fullscreenElement() !== null) {
        await (document.exitFullscreen || document.webkitExitFullscreen).call(document);
      } else {
        const request = root.requestFullscreen || root.webkitRequestFullscreen;
        await request.call(root, { navigationUI: 'hide' });
        // Esc is the game's key; where the browser allows it, leaving takes Esc held down.
        if (navigator.keyboard && navigator.keyboard.lock) {
          navigator.keyboard.lock(['Escape']).catch(() => {});
        }
      }
    } catch (error) {
      // Refused (a frame without allowfullscreen): the page stays as it was.
    }
    releaseFocus();
  }

  // No control of the page's keeps the focus: Enter and the space bar are the game's again.
  function releaseFocus() {
    if (document.activeElement instanceof HTMLElement) document.activeElement.blur();
  }

  // --- The words' panel. ---

  function showPanel(shown) {
    $('panel').hidden = !shown;
    $('help-button').setAttribute('aria-expanded', String(shown));
    if (shown) $('panel-close').focus();
  }

  // --- Waiting: the program's waits end on their time, on a key, or on a new start. ---

  function sleep(ms, wakeOnKey, tickMs, resolve) {
    // A tune may have started: the timer comes as often as its ticks are due.
    if (timerDue > performance.now() + tickMs) scheduleTimer(tickMs);
    state.wake = resolve;
    state.wakeOnKey = wakeOnKey;
    state.waitTimer = setTimeout(() => wake(true), ms);
    setUpPage();  // the first time, within the wait's time
    if (wakeOnKey) {
      showBar();
      offerOfflineSoon();
    }
    if (view.width !== 0 && !drawingReady()) setTimeout(prepareDrawing, 0);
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
    // The voice is the program's, there once its game runs; a touch while a served file is still
    // coming (the line and its buttons already shown) waits for the next.
    if (!state.running) return;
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
    if (event.isComposing || teacherHooks.workshopShown()) return;
    if (!$('panel').hidden && (event.key === 'Escape' || event.key === 'Esc')) {
      showPanel(false);
      $('help-button').focus();
      event.preventDefault();
      return;
    }
    if (!state.running) return;
    // Enter and the space bar on one of the page's own controls press it.
    const target = event.target;
    const onControl = target !== canvas && target instanceof Element &&
        target.closest('button, input') !== null;
    if (onControl && (event.key === 'Enter' || event.key === ' ')) {
      return;
    }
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
  function showKeyboard(fit = true) {
    const touch = window.matchMedia('(pointer: coarse)').matches;
    const shown = state.keyboardAsked !== null ? state.keyboardAsked
        : touch && !state.physicalKey;
    const keyboard = $('keyboard');
    if (keyboard.hidden === shown) {
      if (shown && keyboard.childElementCount === 0) buildKeyboard();
      keyboard.hidden = !shown;
      if (fit) fitCanvas();
    }
  }

  // --- The start and the end of a game. ---

  // The game's closing messages (its own words, kept in their order among Hebrew ones), each
  // refusal naming the file it came from.
  function endedText(message) {
    const w = words();
    return message.split('; ').filter((part) => part !== '').map((part) => {
      if (part === 'ERROR!' && sources.stories !== null) {
        return `${isolate(part)} (${w.storiesSource(say(sources.stories))})`;
      }
      if (part.includes('teacher.def') && sources.teacher !== null) {
        return `${isolate(part)} (${w.teacherSource(say(sources.teacher))})`;
      }
      return isolate(part);
    }).join('; ');
  }

  // Called by the program as a game starts.
  function gameStarted() {
    state.running = true;
    state.ended = false;
    line.ended = null;
    showLine();
  }

  // Called by the program when a game has ended, with its closing messages.
  function gameEnded(message) {
    showBar();
    offerOfflineSoon();
    state.ended = true;
    line.ended = message;
    showLine();
  }

  // --- Served, the page can be installed and play offline; from a file it stays one file. ---

  // Asked once the game first waits for the pupil's keys (or has ended), after the page's own
  // loading: the helper's install reads the whole page again and keeps it, work that on a slow
  // machine had fallen into the settings screen's pauses and made them longer.
  let offlineOffered = false;
  function offerOfflineSoon() {
    if (offlineOffered) return;
    offlineOffered = true;
    if (document.readyState === 'complete') setTimeout(offerOffline, 0);
    else window.addEventListener('load', offerOffline, { once: true });
  }

  function offerOffline() {
    try {
      if (fromFile || !window.isSecureContext || !('serviceWorker' in navigator)) return;
      const name = location.pathname.substring(location.pathname.lastIndexOf('/') + 1) ||
          'zimrona.html';
      navigator.serviceWorker.register('zimrona-sw.js?page=' + encodeURIComponent(name))
          .then(() => {
            const manifest = document.createElement('link');
            manifest.rel = 'manifest';
            manifest.href = 'zimrona.webmanifest';
            document.head.appendChild(manifest);
          }, () => {
            // The page alone on its server: it plays, online only.
          });
    } catch (error) {
      // A sandboxed frame may not even ask.
    }
  }

  // A click leaves the focus on the page's control; the game's keys (Enter above all) belong
  // to the game again at once. A control pressed from the keyboard keeps the focus.
  function control(id, action) {
    $(id).addEventListener('click', (event) => {
      action();
      if (event.detail > 0 && $('panel').hidden) releaseFocus();
    });
  }

  // Called before the program starts: what the game needs before its first screen.
  function setUp() {
    fetchGameFiles();
    teacherHooks.setUp();
  }

  // The line's words shown: once the game waits for keys, has ended, or has news for the pupil.
  function showBar() {
    setUpPage();
    $('bar').classList.remove('held');
  }

  // The page's words and controls, set up as the game first waits (its first screen's pause), or
  // ends before it ever does: until then the page's thread is the game's alone, which a slow
  // machine's start needs. No key can reach the page before. The line keeps its room but stays
  // held, its words not shown, until showBar.
  let pageSetUp = false;
  function setUpPage() {
    if (pageSetUp) return;
    pageSetUp = true;
    setLanguage(storedLanguage() === 'en' ? 'en' : 'he');
    $('bar').hidden = false;
    $('files').hidden = !fromFile;
    $('pick').addEventListener('change', (event) => {
      pickFiles(event.target.files);
      event.target.value = '';  // the same file picked again (changed on the stick) counts again
    });
    control('pick-button', () => $('pick').click());
    control('toggle-keyboard', () => {
      state.keyboardAsked = $('keyboard').hidden;
      showKeyboard();
    });
    control('help-button', () => showPanel($('panel').hidden));
    control('panel-close', () => {
      showPanel(false);
      $('help-button').focus();
    });
    control('language', switchLanguage);
    const fullscreenOffered = document.fullscreenEnabled || document.webkitFullscreenEnabled;
    $('fullscreen').hidden = !fullscreenOffered;
    $('fullscreen').addEventListener('click', toggleFullscreen);
    window.addEventListener('keydown', onKeyDown);
    window.addEventListener('pointerdown', startAudio, { passive: true });
    window.addEventListener('resize', fitCanvas);
    // A window moved to a screen of other pixels changes the ratio without a resize.
    const watchRatio = () => {
      matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener('change', () => {
        fitCanvas();
        watchRatio();
      }, { once: true });
    };
    watchRatio();
    new ResizeObserver(fitCanvas).observe($('screen'));
    canvas.addEventListener('pointerdown', () => {
      if (state.ended) sendKey('Enter', '');
    });
    // The canvas is fitted by the observer's first call, once the browser has laid out the page:
    // asking for the size here would make it lay out the page before its time.
    showKeyboard(false);
    // The page's first frame, held back by the head's link until now, comes in this pause.
    for (const link of document.querySelectorAll('link[rel="expect"]')) link.remove();
  }

  // --- The teachers' workshop's hooks. The workshop is workshop.js, put into the page at build
  // time as text and run only when it is opened, or when the address (#s=...) or the page itself
  // (a class page) brings a teacher's stories, which its C++ checks before the game plays them. ---

  const teacherHooks = (function () {
    let chosen = null;     // {stories, teacher, topic, passage, source, from}: play now, a link
    let classPage = null;  // the class page's own stories, once checked
    let workshop = null;   // the promise of the started workshop

    // A part of the workshop as the page holds it, gzipped and in base64 (less of the page for
    // the browser to read before the game starts), as a response to read it from.
    function unpacked(id) {
      const packed = bytesOfBase64($(id).textContent);  // start.js
      return new Response(new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip')));
    }

    function loadWorkshop() {
      if (workshop === null) {
        workshop = Promise.resolve().then(() => Promise.all([
          unpacked('zimrona-workshop-style').text(), unpacked('zimrona-workshop-program').text(),
          unpacked('zimrona-workshop-script').text(), unpacked('zimrona-workshop-stories').text(),
          unpacked('zimrona-workshop-wasm').arrayBuffer(),
        ])).then(([css, program, script, stories, wasm]) => {
          const style = document.createElement('style');
          style.textContent = css;
          document.head.appendChild(style);
          const element = document.createElement('script');
          element.textContent = program + '\n' + script;
          document.head.appendChild(element);
          api.bundledSource = stories;
          api.programBinary = new Uint8Array(wasm);
          return window.zimronaWorkshopStart(api);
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
        $('line').prepend(line);  // on the page's one line
      }
      line.textContent = text;
    }

    // A class page's name: its title, and a line over the screen's help.
    function showClassName(name) {
      document.title = name + ' – זמרונה';
      const line = document.createElement('div');
      line.id = 'class-name';
      line.lang = 'he';
      line.dir = 'rtl';
      line.style.cssText = 'color:#fff;font-weight:bold;margin:2px 0;';
      line.textContent = 'זמרונה: הסיפורים של ' + name;
      $('line').prepend(line);  // on the page's one line
    }

    // What the workshop may ask of the page.
    const api = {
      // The stories and teacher file that the game plays now, and where they come from.
      playing() {
        if (chosen) return Object.assign({}, chosen);
        const teacher = pickedBytes('teacher.def') || served['teacher.def'] || null;
        if (picked['stories.dat'] || served['stories.dat']) {
          return { stories: pickedBytes('stories.dat') || served['stories.dat'], teacher,
                   from: picked['stories.dat'] ? 'picked' : 'served' };
        }
        if (classPage) return Object.assign({}, classPage, { from: 'class' });
        return { stories: bundledStories(), teacher, from: 'bundled' };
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
      bundledSource: '',     // the bundled stories' source, and
      programBinary: null,   // the workshop's program, both unpacked before it starts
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
      button.addEventListener('click', openWorkshop);
      $('controls').prepend(button);  // first of the page's controls
      // The workshop's parts stand after the program's script, and the program may start before
      // the browser has read that far: they are looked at once it has.
      const parsed = document.readyState !== 'loading' ? Promise.resolve()
          : new Promise((resolve) => document.addEventListener('DOMContentLoaded', resolve));
      // A class page's data stands in its head (makeClassPage in workshop.js), read by now.
      const data = $('zimrona-class');
      const link = location.hash.startsWith('#s=') ? location.hash : null;
      if (location.hash === '#teacher') parsed.then(openWorkshop);
      window.addEventListener('hashchange', () => {
        if (location.hash === '#teacher') openWorkshop();
        // A link pasted over the page's address: its stories are checked and played from the start.
        if (location.hash.startsWith('#s=')) location.reload();
      });
      if (data === null && link === null) return;
      // The game waits for the teacher's stories to be checked; faulty ones are named and the
      // stories it would otherwise play are played.
      addRunDependency('teacher-stories');
      parsed.then(loadWorkshop).then(async (w) => {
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
    // How the canvas is drawn: its size in device pixels, the whole factor, smoothed or not.
    get view() {
      return { width: view.width, height: view.height, factor: view.factor, smooth: view.smooth };
    },
    get lastPictureAt() { return state.lastPictureAt; },
    get soundPlaying() { return performance.now() - state.lastAudioAt < 500; },
    get running() { return state.running; },
    get ended() { return state.ended; },
    get waiting() { return state.wake !== null; },
  };

  return { setUp, prepareFiles, present, showCells, sleep, wake, gameStarted, gameEnded,
           soundWanted, setNamedKeys, environment };
})();

Module.page = page;
// The machine code, compiled by the page's start (start.js) while this script was being read. Where
// it is ready, the program starts in this very task: a promise's turn would wait behind whatever
// else the page's thread has queued, on a slow machine for tens of milliseconds.
Module.instantiateWasm = (imports, receive) => {
  const start = (compiled) => receive(new WebAssembly.Instance(compiled, imports), compiled);
  if (window.zimronaCompiled !== undefined) {
    start(window.zimronaCompiled);
  } else {
    window.zimronaMachineCode.then(start)
        .catch((error) => abort('the machine code could not be compiled: ' + error));
  }
  return {};
};
// After the embedded files' own step, which is already in the list.
Module.preRun = (Module.preRun || []).concat([page.setUp]);
Module.print = (text) => console.log(text);
Module.printErr = (text) => console.warn(text);
// The program's main returns at its first wait, asleep, and is then ended as if it had exited by a
// thrown ExitStatus, which the start catches: a throw that took a slow machine's page 9 ms of the
// first pause. A program asleep has not exited; anything else is thrown as always.
Module.quit = (status, toThrow) => {
  if (toThrow instanceof ExitStatus && Asyncify.currData !== null) return;
  throw toThrow;
};
