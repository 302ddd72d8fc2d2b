// The game as a web page, end to end in headless Chromium: the page is the one `make web` builds,
// read back through its test hook (window.zimrona) and its screenshots.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import {
  firstBundledTopic, pagePath, screen, settled, sharedBrowser, storyFile, teacherFile,
  typeHebrew, waitForScreen, withServer,
} from './support.mjs';

// Two topics; every word of the first passage ends in bet, so with the first completion type (the
// last letter of each word) every hidden letter is a bet and any one of them can be aimed at.
const kStories = storyFile([
  { title: 'חיות', passages: [{ title: 'כלב', lines: ['אב גב דב הב.'] }] },
  { title: 'ספורט', passages: [{ title: 'כדור', lines: ['הכדור עף.'] }] },
]);
// On the screen (visual order).
const kFirstTopic = 'תויח';
const kSecondTopic = 'טרופס';
const kSecondPassage = 'רודכ';
const kReplayQuestion = '(ל\\כ) ?בוש קחשל';
const kEndMenuContinue = 'ךשמה';
const kEndLine = 'המשחק הסתיים: הקישו על מקש כלשהו כדי לשחק שוב';
const kBet = 0x81;
const kHidden = 0x16;
// The colours of a letter revealed at once and after one wrong guess.
const kWhite = 15;
const kYellow = 14;

// The passage's first line on the play screen (row 3).
function passageRow(s) {
  return s.rows[2];
}

const { open } = sharedBrowser({ viewport: { width: 1400, height: 1000 } });

describe('the settings screen', () => {
  test('shows the bundled stories when the page\'s folder has none', async () => {
    await withServer({}, async (server) => {
      const page = await open(server.url);
      await settled(page);
      const s = await screen(page);
      assert.equal(s.columns, 80);
      assert.match(s.rows[1], /"Zimrona"/);
      assert.ok(s.text.includes(firstBundledTopic()), s.text);
      assert.match(s.rows[24], /F1/);
      assert.ok(!s.rows[24].trimEnd().endsWith('!'), 'no teacher file is in force');
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  });

  test('comes in a browser without a decompressor of its own, from file:// as well', async () => {
    // Safari before 16.4 and Firefox before 113: the game's start needs none.
    const page = await open(pathToFileURL(pagePath).href, {
      init: () => {
        delete window.DecompressionStream;
        delete WebAssembly.compileStreaming;
      },
    });
    await settled(page);
    assert.ok((await screen(page)).text.includes(firstBundledTopic()));
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('takes exactly the keys the game uses', async () => {
    await withServer({}, async (server) => {
      const page = await open(server.url);
      await settled(page);
      const prevented = await page.evaluate(() => {
        const result = {};
        for (const key of ['F1', 'F9', 'ArrowUp', 'Enter', 'Escape', 'a', 'ב', 'F5', 'F12',
                           'Tab', 'PageDown', 'Shift', '€']) {
          const event = new KeyboardEvent('keydown', { key, cancelable: true });
          window.dispatchEvent(event);
          result[key] = event.defaultPrevented;
        }
        const control = new KeyboardEvent('keydown', { key: 'r', ctrlKey: true, cancelable: true });
        window.dispatchEvent(control);
        result['Ctrl+r'] = control.defaultPrevented;
        return result;
      });
      assert.deepEqual(prevented, {
        F1: true, F9: true, ArrowUp: true, Enter: true, Escape: true, a: true, 'ב': true,
        F5: false, F12: false, Tab: false, PageDown: false, Shift: false, '€': false,
        'Ctrl+r': false,
      });
      await page.context().close();
    });
  });

  test('F1 shows the six help pages, Enter turning them and Esc leaving', async () => {
    await withServer({}, async (server) => {
      const page = await open(server.url);
      await settled(page);
      await page.keyboard.press('F1');
      for (let number = 1; number <= 6; ++number) {
        const s = await waitForScreen(page, (s) => s.rows[0].includes(` ${number} `));
        // The last page is blue, the others black.
        assert.equal(s.attributes[10][40] >> 4, number === 6 ? 1 : 0, `page ${number}`);
        if (number < 6) await page.keyboard.press('Enter');
      }
      await page.keyboard.press('Enter');  // no page after the last
      await page.waitForTimeout(200);
      assert.ok((await screen(page)).rows[0].includes(' 6 '));
      await page.keyboard.press('Escape');
      await waitForScreen(page, (s) => s.rows[24].includes('F1') && s.rows[1].includes('Zimrona'));
      await page.context().close();
    });
  });
});

describe('a game', () => {
  test('right and wrong letters as Latin and Hebrew keys, the end menu, the replay question and ' +
       'a fresh start after the end', async () => {
    await withServer({ 'stories.dat': kStories }, async (server) => {
      const page = await open(server.url);
      await settled(page);
      assert.ok((await screen(page)).text.includes(kFirstTopic), 'the served stories play');
      await page.keyboard.press('v');
      let s = await waitForScreen(page,
                                  (s) => s.columns === 40 && passageRow(s).includes('\u25AC'));
      // The first key started the sound, which the speaker's voice now feeds.
      await page.waitForFunction(() => window.zimrona.soundPlaying);
      const places = [];
      for (let c = 0; c < 40; ++c) if (s.bytes[2 * (2 * 40 + c)] === kHidden) places.push(c);
      assert.equal(places.length, 4);

      // The cursor stands on one hidden bet after another; each key settles the letter under it
      // (one guess is allowed), so the letters fill in one by one.
      const cell = (s, c) => [s.bytes[2 * (2 * 40 + c)], s.bytes[2 * (2 * 40 + c) + 1] & 0x0F];
      const settledCount = (s) => places.filter((c) => cell(s, c)[0] === kBet).length;
      const keys = [
        ['wrong', () => page.keyboard.press('t')],          // alef on the Latin keys
        ['right', () => page.keyboard.press('c')],          // bet on the Latin keys
        ['wrong', () => typeHebrew(page, 'ת', 'Comma')],    // tav on a Hebrew layout
      ];
      const results = [];
      for (const [kind, press] of keys) {
        const before = settledCount(s);
        await press();
        s = await waitForScreen(page, (s) => settledCount(s) === before + 1);
        results.push(kind);
      }
      const colours = places.map((c) => cell(s, c)).filter(([b]) => b === kBet).map(([, a]) => a)
          .sort();
      assert.deepEqual(colours, [kYellow, kYellow, kWhite].sort(), 'one right, two filled in');

      // Esc opens the end menu; Enter keeps its first choice, going on with the game.
      await page.keyboard.press('Escape');
      await waitForScreen(page, kEndMenuContinue);
      await page.keyboard.press('Enter');
      await waitForScreen(page, (s) => !s.text.includes(kEndMenuContinue));

      await typeHebrew(page, 'ב', 'KeyC');  // the last one, right, on a Hebrew layout
      s = await waitForScreen(page, kReplayQuestion);
      assert.equal(settledCount(s), 4);
      assert.equal(places.filter((c) => cell(s, c)[1] === kWhite).length, 2);

      await page.keyboard.press('k');  // no: the game ends
      await page.waitForSelector('#ended:not([hidden])');
      assert.match(await page.textContent('#ended'), new RegExp(kEndLine));
      assert.equal(await page.evaluate(() => window.zimrona.ended), true);

      await page.keyboard.press('x');  // any key starts afresh
      await settled(page);
      assert.equal(await page.isHidden('#ended'), true);
      s = await screen(page);
      assert.ok(s.text.includes(kFirstTopic), s.text);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  });

  test('the end menu\'s exit item ends the game, and the fresh start forgets the choices made',
       async () => {
    await withServer({ 'stories.dat': kStories }, async (server) => {
      const page = await open(server.url);
      await settled(page);
      // The second topic, chosen in the topic list.
      const passageLine = (s) => s.rows.find((r) => r.includes(':עטקה םש')) || '';
      await page.keyboard.press('Enter');
      await waitForScreen(page, (s) => s.text.includes(kSecondTopic));
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('Enter');
      // A new topic clears the passage: its list gives the second topic's only one.
      await waitForScreen(page, (s) => s.text.includes(kSecondTopic) &&
                                       !passageLine(s).includes('בלכ'));
      await settled(page);
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('Enter');
      await waitForScreen(page, (s) => s.text.includes(kSecondPassage));
      await page.keyboard.press('Enter');
      await waitForScreen(page, (s) => passageLine(s).includes(kSecondPassage));
      await settled(page);
      await page.keyboard.press('v');
      await waitForScreen(page, (s) => s.columns === 40 && s.rows[0].includes(kSecondPassage));
      await page.keyboard.press('Escape');
      await waitForScreen(page, kEndMenuContinue);
      await page.keyboard.press('ArrowDown');  // from "continue" to the exit item
      await page.keyboard.press('Enter');
      await page.waitForSelector('#ended:not([hidden])');
      await page.keyboard.press('Enter');
      await settled(page);
      const s = await screen(page);
      assert.ok(s.text.includes(kFirstTopic) && !s.text.includes(kSecondTopic), s.text);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  });
});

describe('the page\'s folder', () => {
  test('a served teacher.def greys a topic, and the served stories replace the bundled ones',
       async () => {
    const files = { 'stories.dat': kStories, 'teacher.def': teacherFile({ topics: [1] }) };
    await withServer(files, async (server) => {
      const page = await open(server.url);
      await settled(page);
      let s = await screen(page);
      assert.ok(s.text.includes(kSecondTopic) && !s.text.includes(kFirstTopic),
                'the first allowed topic is chosen');
      assert.ok(s.rows[24].trimEnd().endsWith('!'), 'the teacher file is in force');
      await page.keyboard.press('Enter');  // the topic list
      s = await waitForScreen(page, (s) => s.text.includes(kFirstTopic));
      const row = s.rows.findIndex((r) => r.includes(kFirstTopic));
      const column = s.rows[row].indexOf(kFirstTopic);
      assert.equal(s.attributes[row][column] & 0x0F, 8, 'the disabled topic is grey');
      await page.context().close();
    });
  });

  test('a served teacher.def too short to read ends the game with its I/O error on the end line',
       async () => {
    await withServer({ 'teacher.def': Buffer.alloc(10) }, async (server) => {
      const page = await open(server.url);
      await page.waitForSelector('#ended:not([hidden])');
      assert.equal(await page.textContent('#ended'),
                   '\u2068teacher.def: read error (I/O error 100)\u2069 (קובץ המורה: ' +
                   '\u2068teacher.def\u2069' +
                   ' מהשרת) \u2014 ' + kEndLine);
      await page.context().close();
    });
  });

  test('in network mode the teacher file comes from qelt/heb/ beside the page', async () => {
    const files = { 'stories.dat': kStories, 'qelt/heb/teacher.def': teacherFile({ topics: [1] }) };
    await withServer(files, async (server) => {
      const page = await open(server.url + '?LIMKOS=1');
      await settled(page);
      const s = await screen(page);
      assert.ok(s.text.includes(kSecondTopic) && !s.text.includes(kFirstTopic), s.text);
      assert.ok(s.rows[24].trimEnd().endsWith('!'));
      await page.context().close();
    });
  });

  test('from file:// the bundled stories play until files are picked by hand', async () => {
    const page = await open(pathToFileURL(pagePath).href);
    await settled(page);
    assert.ok((await screen(page)).text.includes(firstBundledTopic()));
    assert.equal(await page.isVisible('#files'), true);
    await page.setInputFiles('#pick', [
      { name: 'STORIES.DAT', mimeType: 'application/octet-stream', buffer: kStories },
      { name: 'teacher.def', mimeType: 'application/octet-stream',
        buffer: teacherFile({ topics: [1] }) },
    ]);
    const s = await waitForScreen(page, (s) => s.text.includes(kSecondTopic) &&
                                              s.rows[24].trimEnd().endsWith('!'));
    assert.ok(!s.text.includes(firstBundledTopic()));
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});

describe('the keyboard on the screen', () => {
  test('is there on a touch screen, and its keys play', async () => {
    await withServer({ 'stories.dat': kStories }, async (server) => {
      const page = await open(server.url, { hasTouch: true, isMobile: true,
                                            viewport: { width: 800, height: 900 } });
      await settled(page);
      assert.equal(await page.isVisible('#keyboard'), true);
      await page.click('#keyboard button[data-key="ה"]');  // start
      await waitForScreen(page, (s) => s.columns === 40 && s.rows[2].includes('\u25AC'));
      await page.click('#keyboard button[data-key="ב"]');
      const s = await waitForScreen(page, (s) => s.bytes.some((b, i) => i % 2 === 0 && b === kBet &&
                                                       (s.bytes[i + 1] & 0x0F) === kWhite));
      assert.equal(s.columns, 40);
      await page.click('#keyboard button[data-key="Escape"]');
      await waitForScreen(page, kEndMenuContinue);
      await page.context().close();
    });
  });

  test('comes when asked for on a desktop', async () => {
    await withServer({}, async (server) => {
      const page = await open(server.url);
      await settled(page);
      assert.equal(await page.isVisible('#keyboard'), false);
      await page.click('#toggle-keyboard');
      assert.equal(await page.isVisible('#keyboard'), true);
      await page.click('#keyboard button[data-key="F1"]');
      await waitForScreen(page, (s) => s.rows[0].includes(' 1 '));
      await page.context().close();
    });
  });
});
