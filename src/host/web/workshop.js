// The teachers' workshop over the game: the story source written and checked as it is typed, the
// pupils' choices, "play now", and the stories saved and shared (files, a class page, a link). Every
// check, build, dump and teacher file comes from the story tool's and the teacher tool's own C++,
// compiled into the workshop's program (workshop_module.cpp); this script only shows and asks.
// page.js runs it when the workshop is first wanted and calls zimronaWorkshopStart(page) once.
'use strict';

window.zimronaWorkshopStart = function (page) {
  const kLineMax = 40;           // the play screen's width, and a title's
  const kTeacherBytes = 738;
  const kLinkNote = 8000;        // a longer link still works, but a class page suits better
  const kMostLinkChars = 1 << 20;     // a fragment longer than this is refused unread
  const kMostInflatedBytes = 1 << 20;  // no story source comes near this
  const kDraftKey = 'zimrona.workshop.draft';
  const kCompletionNames = [
    'האות האחרונה בכל מילה',
    'כל אות שנייה בשורה',
    'האותיות הפנימיות של כל מילה',
    'כל אותיות המילה חוץ מהראשונה',
    'כל מילה שנייה',
    'כל אותיות המילה חוץ מהאחרונה',
    'כל המילים חוץ מהראשונה בכל משפט',
    'כל האותיות',
    'כל האותיות, והמקומות שלהן ריקים',
  ];

  // --- The workshop's program: the tools' C++. ---

  // Its wasm, unpacked by the page.
  let program = null;
  const programReady = window.ZimronaWorkshopProgram({ wasmBinary: page.programBinary })
      .then((instance) => {
    program = instance;
    program._workshop_start();
    return instance;
  });

  function withText(text, call) {
    const size = program.lengthBytesUTF8(text) + 1;
    const pointer = program._malloc(size);
    program.stringToUTF8(text, pointer, size);
    try {
      return call(pointer);
    } finally {
      program._free(pointer);
    }
  }

  function withBytes(bytes, call) {
    const pointer = program._malloc(Math.max(1, bytes.length));
    program.HEAPU8.set(bytes, pointer);
    try {
      return call(pointer, bytes.length);
    } finally {
      program._free(pointer);
    }
  }

  function madeBytes(size) {
    const at = program._workshop_bytes();
    return program.HEAPU8.slice(at, at + size);
  }

  const answer = (pointer) => JSON.parse(program.UTF8ToString(pointer));

  // Build and check, as "zimrona-stories build" does.
  function checkSource(source) {
    return answer(withText(source, (p) => program._workshop_check(p)));
  }

  // The stories.dat of a source without faults, or null.
  function buildSource(source) {
    const report = checkSource(source);
    if (!report.built) return { report, stories: null };
    return { report, stories: madeBytes(program._workshop_take_built()) };
  }

  function openStories(bytes) {
    return answer(withBytes(bytes, (p, n) => program._workshop_open_stories(p, n)));
  }

  function readTeacher(bytes) {
    return answer(withBytes(bytes, (p, n) => program._workshop_read_teacher(p, n)));
  }

  // The teacher file of the form's choices; its warnings for the stories last checked.
  function writeTeacher(base, changes) {
    const size = withBytes(base || new Uint8Array(0),
        (p, n) => withText(changes, (c) => program._workshop_write_teacher(p, n, c)));
    const result = JSON.parse(program.UTF8ToString(program._workshop_answer()));
    return { bytes: size > 0 ? madeBytes(size) : null, warnings: result.warnings || [],
             error: result.error || '' };
  }

  // --- The Hebrew dictionary (Debian's hunspell-he): he_IL.aff and he_IL.dic beside the page when
  // it is served, or picked once by the teacher and then kept in the browser (IndexedDB). ---

  const dictionary = { state: 'none', problem: '' };  // none, loading, ready, missing

  function openStore() {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open('zimrona-workshop', 1);
      request.onupgradeneeded = () => request.result.createObjectStore('dictionary');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  async function storedDictionary() {
    try {
      const db = await openStore();
      return await new Promise((resolve) => {
        const request = db.transaction('dictionary').objectStore('dictionary').get('he_IL');
        request.onsuccess = () => resolve(request.result || null);
        request.onerror = () => resolve(null);
      });
    } catch (error) {
      return null;  // no IndexedDB here (a private window, a file:// page in some browsers)
    }
  }

  async function keepDictionary(files) {
    try {
      const db = await openStore();
      await new Promise((resolve, reject) => {
        const t = db.transaction('dictionary', 'readwrite');
        t.objectStore('dictionary').put(files, 'he_IL');
        t.oncomplete = resolve;
        t.onerror = () => reject(t.error);
      });
      return true;
    } catch (error) {
      return false;
    }
  }

  async function servedDictionary() {
    if (!location.protocol.startsWith('http')) return null;
    try {
      const [aff, dic] = await Promise.all(['he_IL.aff', 'he_IL.dic'].map(async (name) => {
        const response = await fetch(name);
        return response.ok ? new Uint8Array(await response.arrayBuffer()) : null;
      }));
      return aff && dic ? { aff, dic } : null;
    } catch (error) {
      return null;
    }
  }

  // Gives the files to the tools' own spelling (Hunspell in the workshop's program).
  function useDictionary(files) {
    try {
      program.FS.mkdir('/dictionary');
    } catch (error) {
      // There already.
    }
    program.FS.writeFile('/dictionary/he_IL.aff', files.aff);
    program.FS.writeFile('/dictionary/he_IL.dic', files.dic);
    const problem = program.UTF8ToString(program._workshop_load_dictionary());
    // Hunspell has read them: the copies go.
    program.FS.unlink('/dictionary/he_IL.aff');
    program.FS.unlink('/dictionary/he_IL.dic');
    return problem;
  }

  async function loadDictionary() {
    dictionary.state = 'loading';
    showDictionary();
    const files = (await servedDictionary()) || (await storedDictionary());
    if (files === null) {
      dictionary.state = 'missing';
    } else {
      dictionary.problem = useDictionary(files);
      dictionary.state = dictionary.problem === '' ? 'ready' : 'missing';
    }
    showDictionary();
    if (session.report) check();
  }

  async function pickDictionary(list) {
    const files = {};
    for (const file of list) {
      const lower = file.name.toLowerCase();
      if (lower.endsWith('.aff')) files.aff = new Uint8Array(await file.arrayBuffer());
      if (lower.endsWith('.dic')) files.dic = new Uint8Array(await file.arrayBuffer());
    }
    if (!files.aff || !files.dic) {
      say('צריך לבחור את שני קובצי המילון יחד: he_IL.aff ו־he_IL.dic.', 'fault');
      return;
    }
    dictionary.problem = useDictionary(files);
    if (dictionary.problem !== '') {
      say('המילון לא נפתח: ' + dictionary.problem, 'fault');
      return;
    }
    const kept = await keepDictionary(files);
    dictionary.state = 'ready';
    say(kept ? 'המילון נפתח, והדפדפן שומר אותו לפעם הבאה.'
             : 'המילון נפתח, אבל הדפדפן אינו יכול לשמור אותו לפעם הבאה.');
    showDictionary();
    check();
  }

  // --- Bytes, base64 and base64url. ---

  function toBase64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  }

  const toBase64Url = (bytes) =>
    toBase64(bytes).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');

  function fromBase64Url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
    return bytesOfBase64(text.replace(/-/g, '+').replace(/_/g, '/'));  // the page's start
  }

  const utf8 = new TextEncoder();
  const fromUtf8 = new TextDecoder('utf-8', { fatal: true });

  function sameBytes(a, b) {
    if (!a || !b || a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }

  // A checksum of a class page's data, so that a hand edit is found: FNV-1a, 32 bits.
  function checksum(text) {
    let hash = 0x811c9dc5;
    for (let i = 0; i < text.length; ++i) {
      hash ^= text.charCodeAt(i);
      hash = Math.imul(hash, 0x01000193) >>> 0;
    }
    return hash.toString(16).padStart(8, '0');
  }

  async function squeeze(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  // Inflates at most `most` bytes; null when the stream is broken or says more.
  async function inflate(bytes, most) {
    const reader = new Blob([bytes]).stream()
        .pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    const parts = [];
    let total = 0;
    try {
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        total += value.length;
        if (total > most) {
          reader.cancel().catch(() => {});
          return { tooLong: true };
        }
        parts.push(value);
      }
    } catch (error) {
      return { broken: true };
    }
    const out = new Uint8Array(total);
    let at = 0;
    for (const part of parts) {
      out.set(part, at);
      at += part.length;
    }
    return { bytes: out };
  }

  // --- Links: "Z1", a flag byte (1: a teacher file follows), the 738 bytes, the source in UTF-8;
  // deflated and in base64url after #s=. ---

  async function makeLink(source, teacher) {
    const text = utf8.encode(source);
    const head = [0x5A, 0x31, teacher ? 1 : 0];
    const payload = new Uint8Array(3 + (teacher ? kTeacherBytes : 0) + text.length);
    payload.set(head, 0);
    if (teacher) payload.set(teacher.subarray(0, kTeacherBytes), 3);
    payload.set(text, 3 + (teacher ? kTeacherBytes : 0));
    const base = location.href.replace(/#.*$/, '');
    return base + '#s=' + toBase64Url(await squeeze(payload));
  }

  const firstFault = (report) => {
    const f = report.errors[0] || report.faults[0];
    return f ? `שורה ${f.line}: ${f.message}` : '';
  };

  // Checks a link's stories as "play now" would; {ok, files} or {ok: false, message}.
  async function readLink(hash) {
    await programReady;
    const bad = (why) => ({ ok: false, message: 'הקישור לא נפתח: ' + why +
                            '. המשחק ממשיך בסיפורים הרגילים.' });
    const data = hash.replace(/^#s=/, '');
    if (data.length > kMostLinkChars) return bad('הוא ארוך מדי (יותר ממיליון תווים)');
    let packed = null;
    try {
      packed = fromBase64Url(data);
    } catch (error) {
      packed = null;
    }
    if (packed === null) return bad('יש בו תווים שאינם חלק מקישור של זמרונה (base64url)');
    const inflated = await inflate(packed, kMostInflatedBytes);
    if (inflated.broken) return bad('הנתונים שבו פגומים ואינם נפתחים');
    if (inflated.tooLong) return bad('הנתונים שבו גדולים מכל קובץ סיפורים אפשרי');
    const bytes = inflated.bytes;
    if (bytes.length < 3 || bytes[0] !== 0x5A || bytes[1] !== 0x31 || bytes[2] > 1) {
      return bad('אין בו סיפורים של זמרונה');
    }
    const teacherLength = bytes[2] === 1 ? kTeacherBytes : 0;
    if (bytes.length < 3 + teacherLength) return bad('קובץ המורה שבו קצר מדי');
    const teacher = teacherLength ? bytes.slice(3, 3 + kTeacherBytes) : null;
    let source;
    try {
      source = fromUtf8.decode(bytes.subarray(3 + teacherLength));
    } catch (error) {
      return bad('הטקסט שבו אינו UTF-8');
    }
    const built = buildSource(source);
    if (!built.stories) return bad('יש תקלות בסיפורים שבו (' + firstFault(built.report) + ')');
    return { ok: true, files: { stories: built.stories, teacher, source, from: 'link' } };
  }

  // --- Class pages: the page itself with the teacher's files in a script element of its head. ---

  function classPayload(name, source, stories, teacher) {
    const data = { kind: 'zimrona-class', version: 1, name, source,
                   stories: toBase64(stories), teacher: teacher ? toBase64(teacher) : null };
    data.check = checksum(JSON.stringify([data.name, data.source, data.stories, data.teacher]));
    return data;
  }

  // The checked files of a class page's data; {ok, files} or {ok: false, message}.
  function readClassData(text) {
    const bad = (why) => ({ ok: false, message: 'הסיפורים שבדף הכיתה לא נפתחו: ' + why +
                            '. המשחק ממשיך בסיפורים הרגילים.' });
    let data;
    try {
      data = JSON.parse(text);
    } catch (error) {
      return bad('הנתונים שבדף אינם שלמים (אולי מישהו ערך אותם ידנית?)');
    }
    if (!data || data.kind !== 'zimrona-class' || typeof data.source !== 'string' ||
        typeof data.stories !== 'string' || typeof data.name !== 'string') {
      return bad('הנתונים שבדף אינם של זמרונה');
    }
    if (data.check !== checksum(JSON.stringify([data.name, data.source, data.stories,
                                                 data.teacher]))) {
      return bad('הנתונים שבדף שונו אחרי שהדף נשמר (אולי ידנית?), ולכן אי אפשר לסמוך עליהם');
    }
    let stories, teacher = null;
    try {
      stories = bytesOfBase64(data.stories);
      if (data.teacher !== null) teacher = bytesOfBase64(data.teacher);
    } catch (error) {
      return bad('הקבצים שבדף פגומים');
    }
    if (teacher !== null && teacher.length < kTeacherBytes) {
      return bad('קובץ המורה שבדף קצר מ־738 בתים');
    }
    const opened = openStories(stories);
    if (opened.problem) return bad(opened.problem);
    if (opened.faults.length > 0) {
      const f = opened.faults[0];
      return bad(`יש תקלות בקובץ הסיפורים (שורה ${f.line}: ${f.message})`);
    }
    return { ok: true, files: { stories, teacher, source: data.source, name: data.name } };
  }

  function makeClassPage(name, source, stories, teacher) {
    const json = JSON.stringify(classPayload(name, source, stories, teacher))
        .replace(/</g, '\\u003c');  // nothing in it may close its element
    const escapeHtml = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;');
    // Replaced through functions, so that a "$" in the teacher's text stays a "$".
    let html = page.pageAsLoaded()
        .replace(/<script type="application\/json" id="zimrona-class">[\s\S]*?<\/script>/, '')
        .replace(/<title>[\s\S]*?<\/title>/,
                 () => `<title>${escapeHtml(name)} \u2013 זמרונה</title>`)
        .replace('</head>',
                 () => `<script type="application/json" id="zimrona-class">${json}<\/script></head>`);
    // The workshop's parts stand after the game's script, where the page was not yet read.
    if (!html.includes('id="zimrona-workshop-program"')) {
      let parts = '';
      for (const id of ['program', 'wasm', 'script', 'style', 'stories']) {
        const element = document.getElementById('zimrona-workshop-' + id);
        parts += `<script type="text/plain" id="zimrona-workshop-${id}">` +
            element.textContent + '<\/script>\n';
      }
      const end = html.lastIndexOf('</body>');
      html = end < 0 ? html + parts : html.slice(0, end) + parts + html.slice(end);
    }
    // In ASCII alone, as the game's own page, which a browser reads faster (ascii.js, which
    // comes with this script).
    return asciiPage(html);
  }

  // --- The draft, kept in the browser as it is typed. ---

  function loadDraft() {
    try {
      const draft = JSON.parse(localStorage.getItem(kDraftKey));
      if (draft && typeof draft.source === 'string') return draft;
    } catch (error) {
      // No draft, or one that cannot be read: none.
    }
    return null;
  }

  function keepDraft() {
    try {
      localStorage.setItem(kDraftKey, JSON.stringify({
        source: editor.value, saved: session.saved, name: nameField.value,
        teacher: session.teacher ? toBase64(session.teacher) : null,
        base: session.base ? toBase64(session.base) : null,
      }));
    } catch (error) {
      say('הדפדפן אינו שומר את הטיוטה (אין מקום, או שהשמירה חסומה): כדאי להוריד את stories.txt.');
    }
  }

  // --- The workshop's own page. ---

  const el = (tag, props = {}, children = []) => {
    const element = document.createElement(tag);
    Object.assign(element, props);
    for (const child of children) element.append(child);
    return element;
  };
  const button = (text, onClick, props = {}) =>
    el('button', { type: 'button', textContent: text, onclick: onClick, ...props });

  const root = el('div', { id: 'workshop', hidden: true, lang: 'he', dir: 'rtl' });
  root.setAttribute('role', 'dialog');
  root.setAttribute('aria-label', 'סדנת המורים');
  document.body.appendChild(root);

  const message = el('div', { id: 'workshop-message', className: 'message' });
  message.setAttribute('role', 'status');
  const question = el('div', { id: 'workshop-question', className: 'question', hidden: true });

  const playButton = button('לשחק עכשיו', () => playNow(), { id: 'workshop-play',
                                                               className: 'main' });
  const header = el('header', {}, [
    el('h1', { textContent: 'סדנת המורים' }),
    playButton,
    button('לחזור למשחק', () => close(), { id: 'workshop-close' }),
  ]);

  const tabs = el('nav', { className: 'tabs' });
  tabs.setAttribute('role', 'tablist');
  const sections = {};
  function addTab(id, label) {
    const section = el('section', { id: 'workshop-' + id, hidden: true });
    const tab = button(label, () => showTab(id), { id: 'workshop-tab-' + id });
    tab.setAttribute('role', 'tab');
    tabs.append(tab);
    sections[id] = { section, tab };
    return section;
  }
  function showTab(id) {
    for (const [name, { section, tab }] of Object.entries(sections)) {
      section.hidden = name !== id;
      tab.setAttribute('aria-selected', String(name === id));
    }
    if (id === 'choices') renderChoices();
  }

  // The editor: the source, its line numbers and lengths, and its faulty lines marked behind it.
  const writing = addTab('stories', 'הסיפורים');
  const gutter = el('div', { className: 'gutter', ariaHidden: 'true' });
  const marks = el('div', { className: 'marks', ariaHidden: 'true' });
  const editor = el('textarea', { id: 'workshop-editor', spellcheck: false, wrap: 'off',
                                  dir: 'rtl', lang: 'he' });
  editor.setAttribute('aria-label', 'מקור הסיפורים');
  const findingsList = el('ol', { id: 'workshop-findings', className: 'findings' });
  const summary = el('div', { id: 'workshop-summary', className: 'summary' });
  const dictionaryPicker = el('input', { type: 'file', accept: '.aff,.dic', multiple: true,
                                         hidden: true, id: 'workshop-dictionary-file' });
  dictionaryPicker.addEventListener('change', () => {
    pickDictionary([...dictionaryPicker.files]);
    dictionaryPicker.value = '';
  });
  const dictionaryButton = button('לבחור מילון (he_IL.aff ו־he_IL.dic)…',
                                  () => dictionaryPicker.click(),
                                  { id: 'workshop-pick-dictionary', hidden: true });
  const dictionaryLine = el('div', { id: 'workshop-dictionary', className: 'hint' });

  // Said once, in its own line: whether the spelling is checked, and how to have it checked.
  function showDictionary() {
    const words = {
      none: '', loading: 'המילון העברי נטען…', ready: 'האיות נבדק במילון העברי (hunspell-he).',
      missing: 'אין כאן מילון עברי, ולכן האיות לא נבדק; כל השאר נבדק.' +
               (dictionary.problem ? ' (' + dictionary.problem + ')' : '') +
               ' אפשר לבחור את קובצי המילון פעם אחת, והדפדפן ישמור אותם.',
    };
    dictionaryLine.textContent = words[dictionary.state];
    dictionaryButton.hidden = dictionary.state !== 'missing';
  }
  const filePicker = el('input', { type: 'file', accept: '.txt,.dat,.def,.html,.htm',
                                   hidden: true });
  writing.append(
      el('div', { className: 'toolbar' }, [
        button('להוסיף נושא', () => addMarker('topic'), { id: 'workshop-add-topic' }),
        button('להוסיף קטע', () => addMarker('passage'), { id: 'workshop-add-passage' }),
        button('לפתוח קובץ…', () => filePicker.click(), { id: 'workshop-open-file' }),
        button('לפתוח את הסיפורים שבמשחק', () => openPlaying(true), { id: 'workshop-open-playing' }),
        filePicker,
      ]),
      el('p', { className: 'hint', textContent:
          '\u2068@topic\u2069 שם הנושא, \u2068@passage\u2069 שם הקטע, ואחריהם שורות הקטע (עד 10 שורות של 40 ' +
          'תווים לכל היותר). שורה שמתחילה ב־# היא הערה; אחרי \u2068@words\u2069 כותבים מילים נכונות ' +
          'שבודק האיות אינו מכיר.' }),
      el('div', { className: 'editor' }, [gutter, el('div', { className: 'paper' },
                                                      [marks, editor])]),
      summary, el('div', { className: 'toolbar' }, [dictionaryLine, dictionaryButton,
                                                    dictionaryPicker]),
      findingsList);

  // The pupils' choices.
  const choosing = addTab('choices', 'הבחירות של התלמידים');
  const choicesForm = el('form', { id: 'workshop-choices', onsubmit: (e) => e.preventDefault() });
  const bandFrom = el('input', { type: 'number', min: 1, max: 20, value: 4, id: 'workshop-band-from',
                                 className: 'number' });
  const bandTo = el('input', { type: 'number', min: 1, max: 20, value: 6, id: 'workshop-band-to',
                               className: 'number' });
  const choiceWarnings = el('ul', { id: 'workshop-choice-warnings', className: 'warnings' });
  choosing.append(
      el('p', { className: 'hint', textContent:
          'מה שלא מסומן חסום: התלמידים רואים אותו באפור ואינם יכולים לבחור בו. הבחירות נשמרות ' +
          'בקובץ teacher.def.' }),
      choiceWarnings, choicesForm,
      el('div', { className: 'toolbar' }, [
        button('לפתוח הכול', () => {
          session.disabled = emptyChoices();
          choicesChanged();
        }, { id: 'workshop-open-all' }),
      ]),
      // A class's level in one step: in every topic only the passages from one number to another.
      el('div', { className: 'toolbar band' }, [
        el('span', { textContent: 'בכל נושא לפתוח רק את הקטעים מ־' }), bandFrom,
        el('span', { textContent: ' עד ' }), bandTo,
        button('להחיל', () => openBand(), { id: 'workshop-band' }),
      ]));

  // Saving and sharing.
  const sharing = addTab('share', 'שמירה ושיתוף');
  const nameField = el('input', { id: 'workshop-class-name', type: 'text', maxLength: 60,
                                  placeholder: 'למשל: כיתה ג׳2, סיפורי הסתיו' });
  const linkField = el('textarea', { id: 'workshop-link', readOnly: true, rows: 3, dir: 'ltr' });
  const linkNote = el('p', { id: 'workshop-link-note', className: 'hint' });
  sharing.append(
      el('h2', { textContent: 'קבצים' }),
      el('div', { className: 'toolbar' }, [
        button('להוריד את stories.txt (המקור, Ctrl+S)', () => download('stories.txt', sourceBytes()),
               { id: 'workshop-save-source' }),
        button('להוריד את stories.dat', () => saveBuilt(), { id: 'workshop-save-dat' }),
        button('להוריד את teacher.def', () => saveTeacher(), { id: 'workshop-save-teacher' }),
      ]),
      el('p', { className: 'hint', textContent:
          'את stories.dat ואת teacher.def אפשר לשים בשרת, להעתיק לזמרונה שבמחשב עם לינוקס או ' +
          'לבחור בדף אחר. שמרו גם את stories.txt: רק בו נשמרות ההערות ושורות ה־\u2068@words\u2069.' }),
      el('h2', { textContent: 'דף הכיתה' }),
      el('label', {}, ['שם (כותרת הדף): ', nameField]),
      el('div', { className: 'toolbar' }, [
        button('להוריד את דף הכיתה', () => saveClassPage(), { id: 'workshop-save-class' }),
      ]),
      el('p', { className: 'hint', textContent:
          'קובץ HTML אחד עם הסיפורים והבחירות בתוכו: פותחים אותו מדיסק און קי, מאתר בית הספר, ' +
          'מכונן משותף או ממערכת למידה, בלי שום קובץ נוסף. אפשר לפתוח אותו שוב בסדנה.' }),
      el('h2', { textContent: 'קישור' }),
      el('div', { className: 'toolbar' }, [
        button('ליצור קישור', () => shareLink(), { id: 'workshop-make-link' }),
        button('להעתיק', () => copyLink(), { id: 'workshop-copy-link' }),
      ]),
      linkField, linkNote);

  root.append(header, tabs, question, message, writing, choosing, sharing);

  // --- The session: what is being edited. ---

  const emptyChoices = () => ({ topics: new Set(), passages: Array.from({ length: 21 },
                                () => new Set()), completions: new Set(), guesses: new Set() });

  const session = {
    report: null,        // the last check
    saved: true,         // nothing typed since the last download
    teacher: null,       // the teacher file of the form, or null while nothing is disabled
    base: null,          // the teacher file opened, whose other bytes are kept
    disabled: emptyChoices(),
    opened: false,
    checks: 0,           // how many checks have run, for the tests
  };

  function say(text, kind = 'info') {
    message.textContent = text;
    message.className = 'message ' + kind;
  }

  // A question over the workshop with its answers; each answer's function runs on its click.
  function ask(text, answers) {
    question.replaceChildren(el('span', { textContent: text }));
    for (const [label, then] of answers) {
      question.append(button(label, () => {
        question.hidden = true;
        if (then) then();
      }));
    }
    question.hidden = false;
  }

  // Replaces the source when nothing unsaved would be lost, or when the teacher says so.
  function replaceSource(source, teacher, what, name) {
    const go = () => {
      setSource(source);
      if (name !== undefined) nameField.value = name;
      setTeacher(teacher);
      session.saved = true;
      check();
      say('נפתחו ' + what + '.');
    };
    if (!session.saved && editor.value.trim() !== '' && editor.value !== source) {
      ask('הטיוטה שבסדנה לא נשמרה. לפתוח במקומה את ' + what + '?', [
        ['להחליף', go], ['להשאיר את הטיוטה', null]]);
    } else {
      go();
    }
  }

  function setSource(source) {
    editor.value = source;
    editor.setSelectionRange(0, 0);
    editor.scrollTop = 0;
  }

  function setTeacher(teacher) {
    session.base = teacher && teacher.length >= kTeacherBytes ? teacher : null;
    session.disabled = emptyChoices();
    if (session.base) {
      const read = readTeacher(session.base);
      session.disabled.topics = new Set(read.topics);
      read.passages.forEach((set, i) => {
        session.disabled.passages[i + 1] = new Set(set);
      });
      session.disabled.completions = new Set(read.completions);
      session.disabled.guesses = new Set(read.guesses);
    }
    updateTeacher();
  }

  // The source of the stories the game plays: the teacher's own source where there is one, the
  // bundled stories' source when it builds the bundled file exactly, the dump otherwise.
  function sourceOfPlaying() {
    const playing = page.playing();
    if (playing.source) return { source: playing.source, teacher: playing.teacher, playing };
    if (playing.from === 'bundled') {
      const bundled = page.bundledSource;
      const built = buildSource(bundled);
      if (sameBytes(built.stories, playing.stories)) {
        return { source: bundled, teacher: playing.teacher, playing };
      }
    }
    const opened = openStories(playing.stories);
    if (opened.problem) return { problem: opened.problem, playing };
    return { source: opened.source, teacher: playing.teacher, playing };
  }

  const kFromWords = { bundled: 'הסיפורים המצורפים', served: 'הסיפורים שבשרת',
                       picked: 'הסיפורים שנבחרו', class: 'הסיפורים של דף הכיתה',
                       link: 'הסיפורים שבקישור', trial: 'הסיפורים שניסיתם' };

  function openPlaying(asked) {
    const got = sourceOfPlaying();
    if (got.problem) {
      say('אי אפשר לפתוח את הסיפורים שבמשחק: ' + got.problem, 'fault');
      return;
    }
    const what = kFromWords[got.playing.from] || 'הסיפורים שבמשחק';
    if (!asked && editor.value === got.source) return;
    replaceSource(got.source, got.teacher, what, got.playing.name);
  }

  // --- Checking as it is typed. ---

  let checkTimer = 0;
  function checkSoon() {
    session.saved = false;
    clearTimeout(checkTimer);
    checkTimer = setTimeout(check, 120);
  }

  function lineStarts(text) {
    const starts = [0];
    for (let i = 0; i < text.length; ++i) if (text[i] === '\n') starts.push(i + 1);
    return starts;
  }

  function check() {
    clearTimeout(checkTimer);
    const source = editor.value;
    const report = checkSource(source);
    session.report = report;
    ++session.checks;
    const pasted = withText(source, (p) => program.UTF8ToString(
        program._workshop_without_marks(p))) !== source;
    renderLines(source, report);
    renderFindings(report, pasted);
    updateTeacher();
    keepDraft();
  }

  function renderLines(source, report) {
    const lines = source.split('\n');
    const lengths = new Map(report.lengths);
    const faulty = new Map();
    for (const f of report.errors.concat(report.faults)) faulty.set(f.line, 'fault');
    for (const f of report.warnings) if (!faulty.has(f.line)) faulty.set(f.line, 'warning');
    const rows = [];
    const backs = [];
    lines.forEach((line, i) => {
      const number = i + 1;
      const length = lengths.get(number);
      const long = length !== undefined && length > kLineMax;
      const row = el('div', { className: long ? 'long' : '' }, [
        el('span', { className: 'number', textContent: String(number) }),
        el('span', { className: 'length', textContent:
            length === undefined || length === 0 ? '' : `${length}/${kLineMax}` }),
      ]);
      row.dataset.line = number;
      rows.push(row);
      backs.push(el('div', { className: long ? 'fault' : faulty.get(number) || '' }));
    });
    gutter.replaceChildren(...rows);
    marks.replaceChildren(...backs);
    syncScroll();
  }

  function findingItem(kind, finding, extra) {
    const item = el('li', { className: kind }, [
      el('button', { type: 'button', className: 'line', textContent: `שורה ${finding.line}` }),
      el('span', { className: 'text', textContent: ' ' + finding.message }),
    ]);
    item.dataset.line = finding.line;
    item.querySelector('.line').addEventListener('click', () => selectLine(finding.line));
    item.querySelector('.text').addEventListener('click', () => selectLine(finding.line));
    if (extra) item.append(extra);
    return item;
  }

  function renderFindings(report, pasted) {
    const items = [];
    if (pasted) {
      const item = el('li', { className: 'fault pasted' }, [
        el('span', { textContent: 'בטקסט יש ניקוד, טעמי מקרא או סימני כיוון (כמו אלה שמעבד ' +
                                  'תמלילים משאיר בהדבקה). המשחק אינו יכול להציג אותם. ' }),
        button('להסיר אותם', () => mendPasted(), { id: 'workshop-mend' }),
      ]);
      items.push(item);
    }
    for (const f of report.errors) items.push(findingItem('fault', f));
    for (const f of report.faults) items.push(findingItem('fault', f));
    for (const f of report.warnings) items.push(findingItem('warning', f));
    findingsList.replaceChildren(...items);
    const faults = report.errors.length + report.faults.length;
    let text = faults === 0 ? 'אין תקלות' : faults === 1 ? 'תקלה אחת' : `${faults} תקלות`;
    if (report.warnings.length > 0) {
      text += report.warnings.length === 1 ? ', אזהרה אחת' : `, ${report.warnings.length} אזהרות`;
    }
    if (report.built) text += ': אפשר לשחק ולשמור.';
    else text += faults > 0 ? ': צריך לתקן לפני שמשחקים או שומרים.' : '.';
    summary.textContent = text;
    summary.className = 'summary ' + (faults > 0 ? 'fault' : 'fine');
  }

  function selectLine(number) {
    showTab('stories');
    const starts = lineStarts(editor.value);
    const start = starts[number - 1] !== undefined ? starts[number - 1] : editor.value.length;
    const next = starts[number];
    const end = next !== undefined ? next - 1 : editor.value.length;
    editor.focus();
    editor.setSelectionRange(start, end);
    const lineHeight = parseFloat(getComputedStyle(editor).lineHeight) || 28;
    const top = (number - 1) * lineHeight;
    if (top < editor.scrollTop || top > editor.scrollTop + editor.clientHeight - lineHeight) {
      editor.scrollTop = Math.max(0, top - editor.clientHeight / 3);
    }
    syncScroll();
  }

  // Edits through the browser's own typing, so that its undo takes them back.
  function typeInto(start, end, text) {
    editor.focus();
    editor.setSelectionRange(start, end);
    if (!document.execCommand('insertText', false, text)) {
      editor.setRangeText(text, start, end, 'end');
    }
    checkSoon();
  }

  function mendPasted() {
    const mended = withText(editor.value, (p) => program.UTF8ToString(
        program._workshop_without_marks(p)));
    typeInto(0, editor.value.length, mended);
    check();
    say('הניקוד, הטעמים וסימני הכיוון הוסרו.');
  }

  function addMarker(kind) {
    const text = editor.value;
    const caret = editor.selectionEnd;
    const lineEnd = text.indexOf('\n', caret);
    const at = lineEnd < 0 ? text.length : lineEnd + 1;
    const before = lineEnd < 0 && text.length > 0 && !text.endsWith('\n') ? '\n' : '';
    const title = kind === 'topic' ? 'נושא חדש' : 'קטע חדש';
    const block = kind === 'topic' ? `${before}\n@topic ${title}\n@passage קטע חדש\n`
                                   : `${before}\n@passage ${title}\n`;
    typeInto(at, at, block);
    // The new title selected, to be typed over.
    const titleAt = at + block.indexOf(title);
    editor.setSelectionRange(titleAt, titleAt + title.length);
  }

  function syncScroll() {
    gutter.scrollTop = editor.scrollTop;
    marks.style.transform = `translate(${-editor.scrollLeft}px, ${-editor.scrollTop}px)`;
  }

  editor.addEventListener('input', checkSoon);
  editor.addEventListener('scroll', syncScroll);

  // --- The pupils' choices. ---

  function topics() {
    return session.report ? session.report.topics : [];
  }

  function renderChoices() {
    const form = choicesForm;
    form.replaceChildren();
    const d = session.disabled;
    const box = (checked, label, onChange, id) => {
      const input = el('input', { type: 'checkbox', checked, id });
      input.addEventListener('change', () => {
        onChange(input.checked);
        choicesChanged();
      });
      return el('label', { className: 'choice' }, [input, ' ' + label]);
    };
    const topicsBox = el('fieldset', {}, [el('legend', { textContent: 'נושאים וקטעים' })]);
    topics().slice(0, 20).forEach((topic, i) => {
      const t = i + 1;
      const group = el('div', { className: 'topic' });
      group.append(box(!d.topics.has(t), `נושא ${t}: ${topic.title}`, (on) => {
        if (on) d.topics.delete(t); else d.topics.add(t);
      }, `choice-topic-${t}`));
      const list = el('div', { className: 'passages' });
      topic.passages.slice(0, 20).forEach((passage, j) => {
        const p = j + 1;
        list.append(box(!d.passages[t].has(p),
                        `קטע ${p}` + (passage.title ? `: ${passage.title}` : ''), (on) => {
          if (on) d.passages[t].delete(p); else d.passages[t].add(p);
        }, `choice-passage-${t}-${p}`));
      });
      group.append(list);
      topicsBox.append(group);
    });
    if (topics().length === 0) {
      topicsBox.append(el('p', { textContent: 'עדיין אין נושאים: כתבו אותם בלשונית הסיפורים.' }));
    }
    const types = el('fieldset', {}, [el('legend', { textContent: 'סוגי השלמה' })]);
    kCompletionNames.forEach((name, i) => {
      const c = i + 1;
      types.append(box(!d.completions.has(c), `${c}. ${name}`, (on) => {
        if (on) d.completions.delete(c); else d.completions.add(c);
      }, `choice-completion-${c}`));
    });
    const guesses = el('fieldset', {}, [el('legend', { textContent: 'ניחושים לכל אות' })]);
    for (let g = 1; g <= 5; ++g) {
      guesses.append(box(!d.guesses.has(g), String(g), (on) => {
        if (on) d.guesses.delete(g); else d.guesses.add(g);
      }, `choice-guesses-${g}`));
    }
    form.append(topicsBox, types, guesses);
  }

  function openBand() {
    const from = Number(bandFrom.value);
    const to = Number(bandTo.value);
    if (!(from >= 1 && to <= 20 && from <= to)) {
      say('מספרי הקטעים הם מ־1 עד 20, והראשון אינו יכול להיות גדול מהאחרון.', 'fault');
      return;
    }
    topics().slice(0, 20).forEach((topic, i) => {
      const set = session.disabled.passages[i + 1];
      for (let p = 1; p <= 20; ++p) {
        if (p >= from && p <= to) set.delete(p); else set.add(p);
      }
    });
    choicesChanged();
    say(`בכל נושא פתוחים עכשיו רק הקטעים ${from} עד ${to}.`);
  }

  function anyDisabled() {
    const d = session.disabled;
    return d.topics.size + d.completions.size + d.guesses.size +
        d.passages.reduce((n, set) => n + set.size, 0) > 0;
  }

  // The teacher file of the form through the teacher tool's own code: every choice said, as
  // "zimrona-teacher set" would take it.
  function updateTeacher() {
    if (!session.base && !anyDisabled()) {
      session.teacher = null;
      const warnings = writeTeacher(null, '').warnings;
      renderChoiceWarnings(warnings);
      return;
    }
    const d = session.disabled;
    const changes = [];
    const sign = (off) => (off ? '-' : '+');
    for (let t = 1; t <= 20; ++t) {
      changes.push(sign(d.topics.has(t)) + 'topic:' + t);
      for (let p = 1; p <= 20; ++p) changes.push(sign(d.passages[t].has(p)) + `passage:${t}/${p}`);
    }
    for (let c = 1; c <= 9; ++c) changes.push(sign(d.completions.has(c)) + 'completion:' + c);
    for (let g = 1; g <= 5; ++g) changes.push(sign(d.guesses.has(g)) + 'guesses:' + g);
    const written = writeTeacher(session.base, changes.join(' '));
    session.teacher = written.bytes;
    renderChoiceWarnings(written.error ? [written.error] : written.warnings);
  }

  function renderChoiceWarnings(warnings) {
    choiceWarnings.replaceChildren(...warnings.map((w) => el('li', { textContent: w })));
  }

  function choicesChanged() {
    session.saved = false;
    updateTeacher();
    renderChoices();
    keepDraft();
  }

  // --- Play now. ---

  function currentPassage() {
    const caretLine = editor.value.slice(0, editor.selectionStart).split('\n').length;
    let topic = 0, passage = 0;
    topics().forEach((t, i) => {
      if (t.line <= caretLine) {
        topic = i + 1;
        passage = 0;
        t.passages.forEach((p, j) => {
          if (p.line <= caretLine) passage = j + 1;
        });
      }
    });
    if (topic > 0 && passage === 0) passage = 1;
    return { topic, passage };
  }

  function builtOrSay() {
    check();
    const report = session.report;
    if (!report.built) {
      say('אי אפשר עדיין: ' + (firstFault(report) || 'אין סיפורים') +
          '. תקנו את התקלות שברשימה.', 'fault');
      showTab('stories');
      return null;
    }
    return madeBytes(program._workshop_take_built());
  }

  function playNow() {
    const stories = builtOrSay();
    if (!stories) return;
    const { topic, passage } = currentPassage();
    page.play({ stories, teacher: session.teacher, topic, passage, source: editor.value,
                from: 'trial' });
    close();
  }

  // --- Downloads. ---

  function download(name, bytes, type = 'application/octet-stream') {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const a = el('a', { href: url, download: name });
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    session.saved = true;
    keepDraft();
    say(`הקובץ ${name} הורד.`);
  }

  const sourceBytes = () => utf8.encode(editor.value);

  function saveBuilt() {
    const stories = builtOrSay();
    if (stories) download('stories.dat', stories);
  }

  function saveTeacher() {
    updateTeacher();
    // Nothing disabled is a file of 738 zero bytes, which the game reads as a teacher file.
    download('teacher.def', session.teacher || writeTeacher(null, '').bytes ||
             new Uint8Array(kTeacherBytes));
  }

  function className() {
    const name = nameField.value.trim();
    return name === '' ? 'הכיתה שלי' : name;
  }

  function saveClassPage() {
    const stories = builtOrSay();
    if (!stories) return;
    const name = className();
    const html = makeClassPage(name, editor.value, stories, session.teacher);
    const file = name.replace(/[\\/:*?"<>|\u0000-\u001f]/g, '_') + '.html';
    download(file, utf8.encode(html), 'text/html');
  }

  async function shareLink() {
    if (!builtOrSay()) return;
    const link = await makeLink(editor.value, session.teacher);
    linkField.value = link;
    linkNote.textContent = link.length > kLinkNote
        ? `הקישור ארוך (${link.length} תווים): יש דפדפנים ותוכנות דואר שקוטעים קישורים ארוכים ` +
          'כאלה. כשיש סיפורים רבים, עדיף לשתף את דף הכיתה.'
        : `הקישור מוכן (${link.length} תווים). הסיפורים שבו לא נשלחים לשום שרת.`;
    session.saved = true;
    keepDraft();
  }

  async function copyLink() {
    if (linkField.value === '') await shareLink();
    try {
      await navigator.clipboard.writeText(linkField.value);
      say('הקישור הועתק.');
    } catch (error) {
      linkField.select();
      say('סמנו את הקישור והעתיקו אותו (Ctrl+C).');
    }
  }

  // --- Opening a file in the workshop. ---

  filePicker.addEventListener('change', async () => {
    const file = filePicker.files[0];
    filePicker.value = '';
    if (!file) return;
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      say(`את הקובץ ${file.name} אי אפשר לקרוא.`, 'fault');
      return;
    }
    openFile(file.name, bytes);
  });

  function openFile(name, bytes) {
    const lower = name.toLowerCase();
    if (lower.endsWith('.def')) {
      if (bytes.length < kTeacherBytes) {
        say(`${name} אינו קובץ מורה: יש בו ${bytes.length} בתים, ולא 738.`, 'fault');
        return;
      }
      setTeacher(bytes);
      choicesChanged();
      showTab('choices');
      say(`הבחירות של ${name} נפתחו.`);
      return;
    }
    if (lower.endsWith('.dat')) {
      const opened = openStories(bytes);
      if (opened.problem) {
        say(`${name} אינו קובץ סיפורים: ${opened.problem}`, 'fault');
        return;
      }
      replaceSource(opened.source, session.base, `הסיפורים של ${name}`);
      return;
    }
    if (lower.endsWith('.html') || lower.endsWith('.htm')) {
      const text = new TextDecoder().decode(bytes);
      const match = text.match(
          /<script type="application\/json" id="zimrona-class">([\s\S]*?)<\/script>/);
      if (!match) {
        say(`${name} אינו דף כיתה של זמרונה.`, 'fault');
        return;
      }
      const read = readClassData(match[1]);
      if (!read.ok) {
        say(read.message, 'fault');
        return;
      }
      replaceSource(read.files.source, read.files.teacher, `הסיפורים של דף הכיתה ${name}`,
                    read.files.name);
      return;
    }
    let text;
    try {
      text = fromUtf8.decode(bytes);
    } catch (error) {
      say(`${name} אינו טקסט (UTF-8) ואינו קובץ של זמרונה.`, 'fault');
      return;
    }
    if (text.includes('\u0000')) {
      say(`${name} אינו קובץ טקסט.`, 'fault');
      return;
    }
    replaceSource(text.replace(/\r\n?/g, '\n'), session.base, `הסיפורים של ${name}`);
  }

  // --- Opening and closing. ---

  function open() {
    if (dictionary.state === 'none') loadDictionary();
    root.hidden = false;
    document.documentElement.classList.add('workshop-open');
    if (!session.opened) {
      session.opened = true;
      showTab('stories');
      const draft = loadDraft();
      if (draft) {
        setSource(draft.source);
        nameField.value = draft.name || '';
        setTeacher(draft.base ? bytesOfBase64(draft.base) : null);
        if (draft.teacher && !draft.base) setTeacher(bytesOfBase64(draft.teacher));
        session.saved = draft.saved !== false;
        check();
        const got = sourceOfPlaying();
        if (!got.problem && got.source !== draft.source) {
          const what = kFromWords[got.playing.from] || 'הסיפורים שבמשחק';
          ask(`נפתחה הטיוטה שלכם. ${what}, שהמשחק משחק בהם עכשיו, שונים ממנה: לפתוח אותם ` +
              'במקום הטיוטה?',
              [['לפתוח אותם', () => openPlaying(true)], ['להמשיך בטיוטה', null]]);
        } else {
          say('הטיוטה שלכם נפתחה.');
        }
      } else {
        openPlaying(true);
        session.saved = true;
      }
    }
    editor.focus();
  }

  function close() {
    root.hidden = true;
    document.documentElement.classList.remove('workshop-open');
    if (location.hash === '#teacher') {
      history.replaceState(null, '', location.href.replace(/#.*$/, ''));
    }
  }

  // The workshop's keys are its own: none goes on to the game, not even the Esc that closes it.
  root.addEventListener('keydown', (event) => {
    event.stopPropagation();
    if ((event.ctrlKey || event.metaKey) && !event.altKey && event.key.toLowerCase() === 's') {
      // Save, as in any editor: the source, which keeps everything the teacher wrote.
      event.preventDefault();
      download('stories.txt', sourceBytes());
    } else if (event.key === 'Escape' && question.hidden) {
      event.preventDefault();
      close();
    } else if (event.key === 'Escape') {
      question.hidden = true;
    }
  });

  // The test hook: what the workshop checked last.
  const hook = {
    open: () => programReady.then(open),
    close,
    readLink,
    readClassPage: readClassData,
    get report() {
      return session.report;
    },
    get teacher() {
      return session.teacher;
    },
    get saved() {
      return session.saved;
    },
    get checks() {
      return session.checks;
    },
    get dictionary() {
      return dictionary.state;
    },
    makeLink,
    // For the benchmarks: one check of a source, and the class page of one.
    checkSource,
    classPage(name, source) {
      const built = buildSource(source);
      return built.stories ? makeClassPage(name, source, built.stories, null) : null;
    },
  };
  window.zimronaWorkshop = hook;
  return programReady.then(() => hook);
};
