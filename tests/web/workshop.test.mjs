// The teachers' workshop in the page, end to end in headless Chromium: typed in Hebrew through
// CDP's Input.insertText, checked by the tools' C++ inside the page, played, saved as a class page
// and a link, and fed broken links and files.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import {
  firstBundledTopic, screen, serve, settled, sharedBrowser, storyFile, teacherFile,
  waitForScreen,
} from './support.mjs';

// Two passages of a new topic; every completion type finds something to hide in each.
const kSource = [
  '@topic ציפורים',
  '@passage היונה',
  'היונה עפה מעל הגג.',
  'היא מחפשת פירורים.',
  '@passage העורב',
  'העורב שחור וחכם.',
  'הוא יודע לפתוח אגוזים.',
  '',
].join('\n');
// What the settings screen shows of them (visual order).
const visual = (text) => [...text].reverse().join('');
const kTopicOnScreen = visual('ציפורים');
const kSecondPassageOnScreen = visual('העורב');
// The first example of the completion list: type 1 hides the last letter of each word.
const kFirstTypeExample = visual('מעוניי\u25AC לשח\u25AC בהשלמ\u25AC מסו\u25AC ז\u25AC.');


const shared = sharedBrowser({ viewport: { width: 1300, height: 950 }, acceptDownloads: true,
                               server: true });
const { open } = shared;

async function openWorkshop(page) {
  await page.click('#teachers');
  await page.waitForSelector('#workshop:not([hidden])');
  await page.waitForFunction(() => window.zimronaWorkshop && window.zimronaWorkshop.report);
}

// Typed as an input method types: the text arrives as one insertion into the focused field.
async function insertText(page, text) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.insertText', { text });
  await cdp.detach();
}

// Replaces the editor's text by typing, and waits for the check of what was typed.
async function typeSource(page, text) {
  const before = await page.evaluate(() => window.zimronaWorkshop.checks);
  await page.focus('#workshop-editor');
  await page.keyboard.press('Control+A');
  await insertText(page, text);
  await page.waitForFunction((n) => window.zimronaWorkshop.checks > n, before);
  return page.evaluate(() => window.zimronaWorkshop.report);
}

const findings = (page) => page.$$eval('#workshop-findings li', (items) =>
  items.map((item) => ({ line: Number(item.dataset.line), text: item.textContent,
                         kind: item.className })));

async function download(page, selector) {
  const [file] = await Promise.all([page.waitForEvent('download'), page.click(selector)]);
  const where = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'zimrona-workshop-')),
                          file.suggestedFilename());
  await file.saveAs(where);
  return where;
}

// A link as the workshop makes one: "Z1", the flag of a teacher file, the file, the source.
function link(source, teacher = null) {
  const head = Buffer.from([0x5A, 0x31, teacher ? 1 : 0]);
  const payload = Buffer.concat([head, teacher || Buffer.alloc(0), Buffer.from(source)]);
  return '#s=' + zlib.deflateRawSync(payload).toString('base64url');
}

describe('writing in the workshop', () => {
  test('a 41-character line is a fault with its line number until it is mended; a final form ' +
       'inside a word and a plain one at its end are warned of; a click selects the line',
       async () => {
    const page = await open(shared.server.url);
    await settled(page);
    await openWorkshop(page);
    const long = 'הדבורה עפה מפרח לפרח ואוספת צוף מתוק מאוד';
    assert.equal([...long].length, 41);
    let report = await typeSource(page, kSource.replace('היונה עפה מעל הגג.', long));
    assert.equal(report.built, false);
    const fault = report.faults.find((f) => f.line === 3);
    assert.ok(fault, JSON.stringify(report.faults));
    assert.match(fault.message, /41/);
    assert.ok(fault.message.includes(long), 'the line is quoted');
    assert.match(fault.message, /[\u05D0-\u05EA]/, 'in Hebrew');
    const row = await page.$eval('.gutter div[data-line="3"]',
                                 (r) => ({ long: r.classList.contains('long'), text: r.textContent }));
    assert.deepEqual(row, { long: true, text: '341/40' });
    assert.ok((await findings(page)).some((f) => f.line === 3 && f.kind === 'fault'));

    report = await typeSource(page, kSource.replace('היונה עפה מעל הגג.', 'היונה עפה מעל שךום.')
                                     .replace('וחכם', 'וחכמ'));
    assert.deepEqual(report.faults, []);
    assert.equal(report.built, true);
    const warnings = report.warnings.map((w) => [w.line, w.message]);
    assert.ok(warnings.some(([line, m]) => line === 3 && m.includes('ך') && m.includes('שךום')),
              JSON.stringify(warnings));
    assert.ok(warnings.some(([line, m]) => line === 6 && m.includes('וחכמ') && m.includes('ם')),
              JSON.stringify(warnings));
    assert.equal(await page.$eval('.gutter div[data-line="3"]', (r) => r.className), '');

    // A click on the warning of line 6 selects that line in the editor.
    await page.click('#workshop-findings li[data-line="6"] .line');
    const selected = await page.$eval('#workshop-editor', (e) =>
      e.value.slice(e.selectionStart, e.selectionEnd));
    assert.equal(selected, 'העורב שחור וחכמ.');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('pasted vowel points, cantillation and direction marks are named and taken out in one ' +
       'click, which undo brings back', async () => {
    const page = await open(shared.server.url);
    await settled(page);
    await openWorkshop(page);
    const pasted = kSource.replace('היונה', '\u200Fהַיּוֹנָה\u0591\u202B').replace('הוא', 'הוּא\u2066');
    const report = await typeSource(page, pasted);
    assert.equal(report.built, false, 'the marks cannot be stored');
    assert.ok(await page.isVisible('#workshop-mend'));
    await page.click('#workshop-mend');
    await page.waitForFunction(() => window.zimronaWorkshop.report.built);
    assert.equal(await page.inputValue('#workshop-editor'), kSource);
    assert.equal(await page.isVisible('#workshop-mend'), false);
    await page.focus('#workshop-editor');
    await page.keyboard.press('Control+Z');
    assert.equal(await page.inputValue('#workshop-editor'), pasted);
    await page.context().close();
  });

  test('topic and passage buttons put the markers in after the caret\'s line', async () => {
    const page = await open(shared.server.url);
    await settled(page);
    await openWorkshop(page);
    await typeSource(page, kSource);
    await page.$eval('#workshop-editor', (e) => e.setSelectionRange(0, 0));
    await page.click('#workshop-add-passage');
    await insertText(page, 'הדרור');
    let lines = (await page.inputValue('#workshop-editor')).split('\n');
    assert.deepEqual(lines.slice(0, 4), ['@topic ציפורים', '', '@passage הדרור', '@passage היונה']);
    await page.click('#workshop-add-topic');
    lines = (await page.inputValue('#workshop-editor')).split('\n');
    assert.deepEqual(lines.slice(3, 7), ['', '@topic נושא חדש', '@passage קטע חדש', '@passage היונה']);
    await page.context().close();
  });
});

describe('spelling', () => {
  const dictionary = {
    'he_IL.aff': fs.readFileSync('/usr/share/hunspell/he_IL.aff'),
    'he_IL.dic': fs.readFileSync('/usr/share/hunspell/he_IL.dic'),
  };
  const unknown = (report) => report.warnings.filter((w) => w.message.includes('אינה במילון'));

  test('with the dictionary beside the page an unknown word is named with its line, and an ' +
       '@words line allows it, with the letters joined to its front', async () => {
    const withDictionary = await serve(dictionary);
    const page = await open(withDictionary.url);
    await settled(page);
    await openWorkshop(page);
    await page.waitForFunction(() => window.zimronaWorkshop.dictionary === 'ready', null,
                               { timeout: 60000 });
    let report = await typeSource(page, kSource.replace('וחכם.', 'וחכם, ושמו זברוני.'));
    assert.deepEqual(unknown(report).map((w) => [w.line, w.message.includes('"זברוני"')]),
                     [[6, true]]);
    report = await typeSource(page, '@words זברוני\n' +
                              kSource.replace('וחכם.', 'וחכם, ושמו זברוני, ולזברוני כנפיים.'));
    assert.deepEqual(unknown(report), []);
    assert.match(await page.textContent('#workshop-dictionary'), /hunspell-he/);
    await page.context().close();
    await withDictionary.close();
  });

  test('without one it says so once and checks the rest; a dictionary picked once is kept',
       async () => {
    const page = await open(shared.server.url);
    await settled(page);
    await openWorkshop(page);
    await page.waitForFunction(() => window.zimronaWorkshop.dictionary === 'missing');
    const report = await typeSource(page, kSource.replace('הגג.', 'הגג הגבוה מאוד של הבית הישן מכל.'));
    assert.equal(report.faults.length, 1, 'the other checks run');
    assert.match(await page.textContent('#workshop-dictionary'), /אין כאן מילון עברי/);
    assert.equal((await findings(page)).filter((f) => f.text.includes('מילון')).length, 0,
                 'said once, not among the findings');
    await page.setInputFiles('#workshop-dictionary-file', Object.entries(dictionary).map(
      ([name, buffer]) => ({ name, mimeType: 'application/octet-stream', buffer })));
    await page.waitForFunction(() => window.zimronaWorkshop.dictionary === 'ready', null,
                               { timeout: 60000 });
    await page.reload();
    await settled(page);
    await openWorkshop(page);
    await page.waitForFunction(() => window.zimronaWorkshop.dictionary === 'ready', null,
                               { timeout: 60000 });
    await page.context().close();
  });
});

describe('trying the stories', () => {
  test('play now plays the new stories at the passage being written, with the form\'s choices; ' +
       'a disabled completion type shows grey', async () => {
    const page = await open(shared.server.url);
    await settled(page);
    await openWorkshop(page);
    await typeSource(page, kSource);
    // The caret in the second passage.
    await page.$eval('#workshop-editor', (e) => {
      const at = e.value.indexOf('העורב שחור');
      e.setSelectionRange(at, at);
    });
    await page.click('#workshop-tab-choices');
    await page.uncheck('#choice-completion-1');
    const warnings = await page.$$eval('#workshop-choice-warnings li', (l) => l.length);
    assert.equal(warnings, 0);
    await page.click('#workshop-play');
    assert.equal(await page.isVisible('#workshop'), false);
    await waitForScreen(page, (s) => s.text.includes(kTopicOnScreen) &&
                                     s.text.includes(kSecondPassageOnScreen));
    await settled(page);
    let s = await screen(page);
    assert.ok(s.rows[24].trimEnd().endsWith('!'), 'the teacher file is in force');
    assert.ok(!s.text.includes(kFirstTypeExample), 'type 1 is not chosen');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');  // the completion list
    s = await waitForScreen(page, (s) => s.text.includes(kFirstTypeExample));
    const row = s.rows.findIndex((r) => r.includes(kFirstTypeExample));
    const column = s.rows[row].indexOf(kFirstTypeExample);
    assert.equal(s.attributes[row][column] & 0x0F, 8, 'the disabled type is grey');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('the form warns as the teacher tool does, and a teacher.def opens in it', async () => {
    const page = await open(shared.server.url);
    await settled(page);
    await openWorkshop(page);
    await typeSource(page, kSource);
    await page.click('#workshop-tab-choices');
    await page.uncheck('#choice-passage-1-1');
    await page.uncheck('#choice-passage-1-2');
    let warnings = await page.$$eval('#workshop-choice-warnings li', (l) => l.map((i) => i.textContent));
    assert.ok(warnings.some((w) => w.includes('ציפורים') && w.includes('חסומים')), warnings.join());
    for (let g = 1; g <= 5; ++g) await page.uncheck(`#choice-guesses-${g}`);
    warnings = await page.$$eval('#workshop-choice-warnings li', (l) => l.map((i) => i.textContent));
    assert.ok(warnings.some((w) => w.includes('ניחושים')), warnings.join());
    // The 738 bytes, then read back into a fresh form.
    await page.click('#workshop-tab-share');
    const saved = await download(page, '#workshop-save-teacher');
    await page.click('#workshop-tab-choices');
    const bytes = fs.readFileSync(saved);
    assert.equal(bytes.length, 738);
    assert.equal(bytes[2 + 32 * 1], 0b110, 'passages 1 and 2 of topic 1');
    assert.equal(bytes[706], 0b111110, 'guess counts 1 to 5');
    await page.click('#workshop-open-all');
    assert.equal(await page.isChecked('#choice-guesses-3'), true);
    // A class's level: in every topic only passages 2 to 2.
    await page.fill('#workshop-band-from', '2');
    await page.fill('#workshop-band-to', '2');
    await page.click('#workshop-band');
    assert.deepEqual([await page.isChecked('#choice-passage-1-1'),
                      await page.isChecked('#choice-passage-1-2')], [false, true]);
    await page.click('#workshop-open-all');
    await page.setInputFiles('#workshop input[type=file]', saved);
    await page.waitForFunction(() => !document.querySelector('#choice-guesses-3').checked);
    assert.equal(await page.isChecked('#choice-passage-1-1'), false);
    assert.equal(await page.isChecked('#choice-completion-1'), true);
    await page.context().close();
  });
});

describe('the teacher file the page plays', () => {
  test('a served teacher.def opens in the form with the stories', async () => {
    const withTeacher = await serve({ 'teacher.def': teacherFile({ topics: [1] }) });
    const page = await open(withTeacher.url);
    await settled(page);
    await openWorkshop(page);
    await page.click('#workshop-tab-choices');
    assert.equal(await page.isChecked('#choice-topic-1'), false);
    assert.equal(await page.isChecked('#choice-topic-2'), true);
    await page.context().close();
    await withTeacher.close();
  });
});

describe('sharing', () => {
  test('the class page plays from file:// in a fresh browser with nothing beside it, the ' +
       'choices in force, and opens in the workshop again', async () => {
    const page = await open(shared.server.url);
    await settled(page);
    await openWorkshop(page);
    // A "$'" and a "<" of the teacher's own go into the page and back as they are.
    const source = kSource.replace('אגוזים.', "אגוזים.\n# $' $& </script> <b>");
    await typeSource(page, source);
    await page.click('#workshop-tab-choices');
    await page.uncheck('#choice-completion-1');
    await page.click('#workshop-tab-share');
    await page.fill('#workshop-class-name', 'כיתה ג2');
    const saved = await download(page, '#workshop-save-class');
    await page.context().close();
    assert.equal(path.basename(saved), 'כיתה ג2.html');
    // In ASCII alone, as the game's own page, the teacher's Hebrew and "</script>" kept.
    assert.ok(!/[^\x00-\x7f]/.test(fs.readFileSync(saved, 'utf8')));
    // Its first frame held back as the game's own page's is: to the game's first pause, else to
    // the page's end.
    assert.deepEqual(fs.readFileSync(saved, 'utf8').match(/<link rel="expect"[^>]*>/g),
                     ['<link rel="expect" href="#zimrona-workshop-stories" blocking="render">']);
    // The page as it came, nothing the page or the workshop added as they ran: each of its own
    // parts once, in their order.
    const made = fs.readFileSync(saved, 'utf8');
    const ids = [...made.matchAll(/ id="([^"]+)"/g)].map((m) => m[1])
        .filter((id) => id.startsWith('zimrona-') || ['teachers', 'workshop'].includes(id));
    assert.deepEqual(ids, ['zimrona-class', 'zimrona-program', 'zimrona-machine-code',
                           'zimrona-workshop-program',
                           'zimrona-workshop-wasm', 'zimrona-workshop-script',
                           'zimrona-workshop-style', 'zimrona-workshop-stories']);
    assert.doesNotMatch(made, /<style>[^<]*#workshop/, 'no workshop style');
    const alone = fs.mkdtempSync(path.join(os.tmpdir(), 'zimrona-class-'));
    fs.copyFileSync(saved, path.join(alone, 'page.html'));

    const fresh = await shared.browser.newContext({ viewport: { width: 1300, height: 950 } });
    const classPage = await fresh.newPage();
    const errors = [];
    classPage.on('pageerror', (e) => errors.push(e));
    await classPage.goto(pathToFileURL(path.join(alone, 'page.html')).href);
    await settled(classPage);
    // Taken away at the game's first pause, so that the frames come again.
    assert.equal(await classPage.$$eval('link[rel="expect"]', (links) => links.length), 0);
    let s = await screen(classPage);
    assert.ok(s.text.includes(kTopicOnScreen), s.text);
    assert.ok(s.rows[24].trimEnd().endsWith('!'), 'its choices are in force');
    assert.match(await classPage.title(), /כיתה ג2/);
    assert.match(await classPage.textContent('#class-name'), /כיתה ג2/);
    await classPage.keyboard.press('v');  // start
    s = await waitForScreen(classPage, (s) => s.columns === 40);
    assert.ok(s.rows.some((r) => r.includes(visual('היונה'))), s.text);
    // Type 2 hides every second letter: the passage is there with blanks in it.
    assert.ok(s.bytes.some((b, i) => i % 2 === 0 && b === 0x16));
    await openWorkshop(classPage);
    assert.equal(await classPage.inputValue('#workshop-editor'), source);
    assert.equal(await classPage.inputValue('#workshop-class-name'), 'כיתה ג2');
    assert.deepEqual(errors, []);
    await fresh.close();

    // Served with a stories.dat of the server's own, the server's stories win, as over the
    // bundled ones.
    const served = await serve({ 'class.html': fs.readFileSync(saved),
                                 'stories.dat': storyFile([{ title: 'חיות', passages: [
                                   { title: 'כלב', lines: ['הכלב נובח בחצר.'] }] }]) });
    const onServer = await open(served.url.replace('zimrona.html', 'class.html'));
    await settled(onServer);
    s = await screen(onServer);
    assert.ok(s.text.includes(visual('חיות')) && !s.text.includes(kTopicOnScreen), s.text);
    await onServer.context().close();
    await served.close();

    // Edited by hand: named, and the bundled stories play.
    const html = fs.readFileSync(saved, 'utf8');
    // The page holds its Hebrew as \u escapes (ASCII alone).
    const escaped = (text) =>
      text.replace(/[^\x00-\x7f]/g, (c) => '\\u' + c.charCodeAt(0).toString(16).padStart(4, '0'));
    const tampered = html.replace(escaped('היונה עפה'), escaped('היונה רצה'));
    assert.notEqual(tampered, html);
    fs.writeFileSync(path.join(alone, 'tampered.html'), tampered);
    const other = await open(pathToFileURL(path.join(alone, 'tampered.html')).href);
    await settled(other);
    assert.ok((await screen(other)).text.includes(firstBundledTopic()));
    assert.match(await other.textContent('#teacher-notice'), /שונו/);
    assert.deepEqual(other.errors, []);
    await other.context().close();
  });

  test('the link plays the stories and opens them in the workshop', async () => {
    const page = await open(shared.server.url);
    await settled(page);
    await openWorkshop(page);
    await typeSource(page, kSource);
    await page.click('#workshop-tab-share');
    await page.click('#workshop-make-link');
    await page.waitForFunction(() => document.querySelector('#workshop-link').value !== '');
    const made = await page.inputValue('#workshop-link');
    assert.match(made, /#s=[A-Za-z0-9_-]+$/);
    assert.match(await page.textContent('#workshop-link-note'), /לא נשלחים לשום שרת/);
    await page.context().close();

    const other = await open(made);
    await waitForScreen(other, (s) => s.text.includes(kTopicOnScreen));
    await openWorkshop(other);
    assert.equal(await other.inputValue('#workshop-editor'), kSource);
    assert.deepEqual(other.errors, []);

    // With a draft of its own not saved, the link's stories play, and the workshop asks before
    // they replace the draft.
    const draft = kSource.replace('היונה עפה', 'היונה נחה');
    await typeSource(other, draft);
    await other.goto('about:blank');
    await other.goto(made);
    await waitForScreen(other, (s) => s.text.includes(kTopicOnScreen));
    await openWorkshop(other);
    assert.equal(await other.inputValue('#workshop-editor'), draft);
    assert.match(await other.textContent('#workshop-question'), /שבקישור/);
    await other.click('#workshop-question button:has-text("לפתוח אותם")');
    assert.match(await other.textContent('#workshop-question'), /לא נשמרה/);
    await other.click('#workshop-question button:has-text("להחליף")');
    assert.equal(await other.inputValue('#workshop-editor'), kSource);
    await other.context().close();
  });

  test('a long link is still made, with a note that the class page suits better', async () => {
    const page = await open(shared.server.url);
    await settled(page);
    await openWorkshop(page);
    await page.click('#workshop-tab-share');
    await page.click('#workshop-make-link');  // the bundled stories
    await page.waitForFunction(() => document.querySelector('#workshop-link').value !== '');
    const made = await page.inputValue('#workshop-link');
    assert.ok(made.length > 8000, String(made.length));
    assert.match(await page.textContent('#workshop-link-note'), /דף הכיתה/);
    await page.context().close();
  });
});

describe('bad input', () => {
  const topics = Array.from({ length: 21 }, (_, i) =>
    `@topic נושא ${'אבגדהוזחטיכלמנסעפצקרשת'[i]}\n@passage\nהחתול ישן על השטיח.\n`).join('');
  const cases = [
    ['characters that are not base64url', '#s=ab$c', /base64url/],
    ['a stream that does not inflate', '#s=' + Buffer.from([0xFF, 0xFE, 0xFD, 0x00, 0x13])
        .toString('base64url'), /פגומים/],
    ['a fragment of megabytes', '#s=' + 'A'.repeat(1100000), /ארוך מדי/],
    ['a payload of no stories', '#s=' + zlib.deflateRawSync(Buffer.from('hello'))
        .toString('base64url'), /אין בו סיפורים/],
    ['stories over the limits (21 topics)', link(topics), /תקלות/],
    ['stories with a fault', link(kSource.replace('הגג.', 'הגג הגבוה מאוד של הבית הישן שבכפר.')),
     /תקלות/],
    ['a teacher file cut short', link(kSource, Buffer.alloc(738)).slice(0, 20), /פגומים|תווים/],
  ];

  test('broken links are named in Hebrew, the bundled stories play and the draft stays',
       async () => {
    const page = await open(shared.server.url);
    await settled(page);
    await openWorkshop(page);
    await typeSource(page, kSource + 'טיוטה שלא נשמרה\n');
    const draft = await page.evaluate(() => localStorage.getItem('zimrona.workshop.draft'));
    for (const [name, hash, expected] of cases) {
      await page.goto('about:blank');
      await page.goto(shared.server.url + hash);
      await settled(page);
      assert.ok((await screen(page)).text.includes(firstBundledTopic()), name);
      const notice = await page.textContent('#teacher-notice');
      assert.match(notice, expected, `${name}: ${notice}`);
      assert.match(notice, /בסיפורים הרגילים/, name);
      assert.equal(await page.evaluate(() => localStorage.getItem('zimrona.workshop.draft')),
                   draft, name);
    }
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('a file of the wrong kind opened in the workshop is named and changes nothing',
       async () => {
    const page = await open(shared.server.url);
    await settled(page);
    await openWorkshop(page);
    await typeSource(page, kSource);
    const picks = [
      ['teacher.def', Buffer.alloc(10), /אינו קובץ מורה/],
      ['stories.dat', Buffer.from(kSource), /אינו קובץ סיפורים/],
      ['picture.png', Buffer.from([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0xFF, 0x00]),
       /אינו טקסט/],
      ['other.html', Buffer.from('<html><body>hello</body></html>'), /אינו דף כיתה/],
    ];
    for (const [name, buffer, expected] of picks) {
      await page.setInputFiles('#workshop input[type=file]',
                               { name, mimeType: 'application/octet-stream', buffer });
      await page.waitForFunction(() => document.querySelector('#workshop-message')
        .classList.contains('fault'));
      assert.match(await page.textContent('#workshop-message'), expected, name);
      assert.equal(await page.inputValue('#workshop-editor'), kSource, name);
      await page.evaluate(() => document.querySelector('#workshop-message').className = '');
    }
    await page.context().close();
  });
});

describe('the draft', () => {
  test('is there after a reload; opening other stories asks before it replaces it', async () => {
    const page = await open(shared.server.url);
    await settled(page);
    await openWorkshop(page);
    await typeSource(page, kSource);
    await page.reload();
    await settled(page);
    await openWorkshop(page);
    assert.equal(await page.inputValue('#workshop-editor'), kSource);
    // The game plays the bundled stories, not the draft: the workshop offers them.
    assert.ok(await page.isVisible('#workshop-question'));
    await page.click('#workshop-question button:has-text("להמשיך בטיוטה")');
    await page.click('#workshop-open-playing');
    assert.ok(await page.isVisible('#workshop-question'), 'unsaved: asked first');
    await page.click('#workshop-question button:has-text("להשאיר את הטיוטה")');
    assert.equal(await page.inputValue('#workshop-editor'), kSource);
    await page.click('#workshop-open-playing');
    await page.click('#workshop-question button:has-text("להחליף")');
    const opened = await page.inputValue('#workshop-editor');
    assert.ok(opened.includes('@topic ' + visual(firstBundledTopic())), opened.slice(0, 200));
    await page.context().close();
  });
});

describe('opening and closing', () => {
  test('#teacher opens it over the game, its typing never reaches the game, Esc closes it',
       async () => {
    const page = await open(shared.server.url + '#teacher');
    await settled(page);
    await page.waitForSelector('#workshop:not([hidden])');
    assert.equal(await page.getAttribute('#workshop', 'lang'), 'he');
    assert.equal(await page.getAttribute('#workshop', 'dir'), 'rtl');
    await page.focus('#workshop-editor');
    const before = (await screen(page)).text;
    await page.keyboard.press('v');  // the game's start key
    await page.keyboard.press('F1');
    await page.waitForTimeout(300);
    assert.equal((await screen(page)).text, before);
    await page.keyboard.press('Escape');
    assert.equal(await page.isVisible('#workshop'), false);
    await page.keyboard.press('F1');  // the game's again
    await waitForScreen(page, (s) => s.rows[0].includes(' 1 '));
    await page.context().close();
  });
});
