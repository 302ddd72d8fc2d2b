// The page around the picture: its words (Hebrew first, English when asked, remembered), what it
// tells of its files, its controls from the keyboard, its icon, and the app that plays offline.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import {
  pagePath, screen, serve, settled, sharedBrowser, storyFile, waitForScreen, withServer,
} from './support.mjs';

const kStories = storyFile([
  { title: 'חיות', passages: [{ title: 'כלב', lines: ['אב גב דב הב.'] }] },
]);
const kServedTopic = 'תויח';  // on the screen, in visual order
// A story file whose topic search runs out of lines: the game says ERROR! and ends.
const kBadStories = Buffer.from('no topics here\r\n');
const kBundled = 'משחקים בסיפורים המצורפים';

const shared = sharedBrowser({ viewport: { width: 1366, height: 768 } });
const { open } = shared;

const answer = (status, body = '', type = 'text/html') => (request, response) => {
  response.writeHead(status, { 'Content-Type': type });
  response.end(body);
};

describe('the served files, told in a notice that names the file', () => {
  const cases = [
    ['missing (404): nothing said', 'stories.dat', answer(404), null],
    ['refused (403)', 'stories.dat', answer(403),
     /השרת סירב לשלוח את \u2068stories\.dat\u2069 \(403\); משחקים בסיפורים המצורפים\./],
    ['failed (500)', 'stories.dat', answer(500),
     /השרת לא הצליח לשלוח את \u2068stories\.dat\u2069 \(שגיאה 500\)/],
    ['a teacher file failed (502)', 'teacher.def', answer(502),
     /\u2068teacher\.def\u2069 \(שגיאה 502\); המשחק ממשיך בלי הגדרות המורה\./],
    ['the connection dropped', 'stories.dat', (request) => request.socket.destroy(),
     /החיבור לשרת נקטע באמצע הקריאה של \u2068stories\.dat\u2069/],
    ['a web page answering 200', 'stories.dat',
     answer(200, '<!DOCTYPE html><html><body>Welcome</body></html>'),
     /\u2068stories\.dat\u2069 שבשרת הוא דף אינטרנט ולא קובץ סיפורים/],
  ];
  for (const [name, file, reply, notice] of cases) {
    test(name, async () => {
      await withServer({ [file]: reply }, async (server) => {
        const page = await open(server.url);
        await settled(page);
        const text = await page.textContent('#notices');
        if (notice === null) assert.equal(text, '');
        else assert.match(text, notice);
        if (file === 'stories.dat') {
          assert.ok(!(await screen(page)).text.includes(kServedTopic));
        }
        assert.deepEqual(page.errors, []);
        await page.context().close();
      });
    });
  }

  test('slow: "loading" within 300 ms, then the file plays once it comes', async () => {
    await withServer({
      'stories.dat': (request, response) => setTimeout(() => answer(200, kStories,
        'application/octet-stream')(request, response), 1500),
    }, async (server) => {
      const context = await shared.browser.newContext();
      // The page's own time when the notice first shows.
      await context.addInitScript(() => {
        new MutationObserver(() => {
          const notices = document.getElementById('notices');
          if (notices && notices.textContent.includes('\u2068stories.dat\u2069') &&
              window.loadingShownAt === undefined) {
            window.loadingShownAt = performance.now();
          }
        }).observe(document, { subtree: true, childList: true, characterData: true });
      });
      const page = await context.newPage();
      await page.goto(server.url);
      await page.waitForFunction(() => window.loadingShownAt !== undefined);
      assert.match(await page.textContent('#notices'), /\u2068stories\.dat\u2069 נטען מהשרת…/);
      assert.ok(await page.isVisible('#notices'), 'the notice is on the screen while the file comes');
      await settled(page);
      assert.ok((await screen(page)).text.includes(kServedTopic));
      assert.equal(await page.textContent('#notices'), '');
      const [asked, shown] = await page.evaluate(() => [
        performance.getEntriesByName(new URL('stories.dat', location.href).href)[0].startTime,
        window.loadingShownAt]);
      assert.ok(shown - asked < 300, `the notice came ${shown - asked} ms after the request`);
      await context.close();
    });
  });

  test('never answering: after 10 s the bundled stories, and the notice says so', async () => {
    await withServer({ 'stories.dat': () => {} }, async (server) => {
      const page = await open(server.url);
      await page.waitForFunction(() => window.zimrona.running, null, { timeout: 15000 });
      assert.match(await page.textContent('#notices'),
                   /\u2068stories\.dat\u2069 לא הגיע מהשרת תוך 10 שניות; משחקים בסיפורים המצורפים/);
      await page.context().close();
    });
  });

  test('a sandboxed frame, whose page may not read its own folder', async () => {
    const frame = '<!doctype html><iframe sandbox="allow-scripts" src="zimrona.html" ' +
        'width="900" height="600"></iframe>';
    await withServer({ 'stories.dat': kStories, 'frame.html': answer(200, frame) },
                     async (server) => {
      const page = await open(server.base + 'frame.html');
      const game = page.frames()[1];
      await game.waitForFunction(() => window.zimrona && window.zimrona.running);
      assert.match(await game.textContent('#notices'),
                   /המסגרת שהדף נמצא בה אוסרת עליו לקרוא את \u2068stories\.dat\u2069/);
      await page.context().close();
    });
  });

  test('ERROR! names the stories file it came from, served or picked', async () => {
    await withServer({ 'stories.dat': kBadStories }, async (server) => {
      const page = await open(server.url);
      await page.waitForSelector('#ended:not([hidden])');
      assert.match(await page.textContent('#ended'),
                   /^\u2068ERROR!\u2069 \(קובץ הסיפורים: \u2068stories\.dat\u2069 מהשרת\) \u2014 המשחק הסתיים/);
      await page.context().close();
    });
    const page = await open(pathToFileURL(pagePath).href);
    await settled(page);
    await page.setInputFiles('#pick', [{ name: 'kita-bet.dat', mimeType: 'application/octet-stream',
                                         buffer: kBadStories }]);
    await page.waitForSelector('#ended:not([hidden])');
    assert.match(await page.textContent('#ended'),
                 /^\u2068ERROR!\u2069 \(קובץ הסיפורים: \u2068kita-bet\.dat\u2069 שנבחר\)/);
    await page.context().close();
  });

  test('a picked file replaces "the bundled stories play" on its line', async () => {
    const page = await open(pathToFileURL(pagePath).href);
    await settled(page);
    assert.match(await page.textContent('#files'), /הדף נפתח מקובץ, ולכן משחקים בסיפורים המצורפים/);
    await page.setInputFiles('#pick', [{ name: 'Sipurim.DAT', mimeType: 'application/octet-stream',
                                         buffer: kStories }]);
    await waitForScreen(page, kServedTopic);
    const line = await page.textContent('#files');
    assert.match(line, /משחקים בסיפורים שבקובץ שנבחר, \u2068Sipurim\.DAT\u2069\./);
    assert.ok(!line.includes(kBundled), line);
    await page.context().close();
  });
});

describe('the words and the controls', () => {
  test('Hebrew first; the English switch changes every word and is remembered', async () => {
    await withServer({}, async (server) => {
      const page = await open(server.url);
      await settled(page);
      const root = () => page.evaluate(() =>
        [document.documentElement.lang, document.documentElement.dir]);
      assert.deepEqual(await root(), ['he', 'rtl']);
      assert.equal(await page.getAttribute('#canvas', 'aria-label'), 'מסך המשחק');
      assert.equal(await page.getAttribute('#canvas', 'role'), 'application');
      const hebrew = await page.evaluate(() => document.body.innerText);
      await page.click('#language');
      assert.deepEqual(await root(), ['en', 'ltr']);
      assert.equal(await page.textContent('#fullscreen'), 'Full screen');
      await page.reload();
      await settled(page);
      assert.deepEqual(await root(), ['en', 'ltr'], 'remembered');
      await page.click('#help-button');
      const english = await page.evaluate(() => document.body.innerText);
      assert.match(english, /\?scale=whole after the address/);
      // Only the language switch and the teachers' workshop (a Hebrew tool) keep Hebrew names.
      assert.ok(!/[\u05D0-\u05EA]{3}/.test(english.replace('עברית', '').replace('למורים', '')),
                english);
      await page.click('#panel-close');
      await page.click('#language');
      assert.deepEqual(await root(), ['he', 'rtl']);
      assert.equal(await page.evaluate(() => document.body.innerText), hebrew);
      await page.context().close();
    });
  });

  test('the words\' panel opens over the picture without making it smaller', async () => {
    await withServer({}, async (server) => {
      const page = await open(server.url);
      await settled(page);
      const before = await page.locator('#canvas').boundingBox();
      await page.click('#help-button');
      assert.equal(await page.isVisible('#panel'), true);
      assert.match(await page.textContent('#panel'), /\?scale=whole לסוף הכתובת/);
      assert.deepEqual(await page.locator('#canvas').boundingBox(), before);
      await page.context().close();
    });
  });

  test('Tab reaches every control with a visible focus; Enter on one is its own, not the game\'s',
       async () => {
    await withServer({}, async (server) => {
      const page = await open(server.url);
      await settled(page);
      const reached = [];
      for (let i = 0; i < 6; ++i) {
        await page.keyboard.press('Tab');
        reached.push(await page.evaluate(() => {
          const element = document.activeElement;
          const style = getComputedStyle(element);
          return [element.id, element.matches(':focus-visible') && style.outlineStyle !== 'none' &&
                  parseFloat(style.outlineWidth) > 0];
        }));
      }
      assert.deepEqual(reached.map(([id]) => id),
                       ['canvas', 'teachers', 'help-button', 'toggle-keyboard', 'fullscreen',
                        'language']);
      assert.ok(reached.every(([, shown]) => shown), JSON.stringify(reached));
      // Back to the help button: Enter opens the panel and the game stays on its screen.
      const shown = (await screen(page)).text;
      for (let i = 0; i < 3; ++i) await page.keyboard.press('Shift+Tab');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'help-button');
      await page.keyboard.press('Enter');
      assert.equal(await page.isVisible('#panel'), true);
      await page.keyboard.press('Escape');
      assert.equal(await page.isVisible('#panel'), false);
      await page.waitForTimeout(200);
      assert.equal((await screen(page)).text, shown);
      await page.context().close();
    });
  });

  test('the icon is the page\'s own: no request for a favicon', async () => {
    await withServer({}, async (server) => {
      const page = await open(server.url);
      await settled(page);
      assert.match(await page.getAttribute('link[rel="icon"]', 'href'), /^data:image\/png;base64,/);
      const loaded = await page.evaluate(async () => {
        const image = new Image();
        image.src = document.querySelector('link[rel="icon"]').href;
        await image.decode();
        return [image.naturalWidth, image.naturalHeight];
      });
      assert.deepEqual(loaded, [64, 64]);
      assert.ok(!server.requests.some((name) => name.includes('favicon')), server.requests);
      await page.context().close();
    });
  });
});

describe('installed from a web server', () => {
  test('the offline helper keeps the game: server stopped, reload, the game plays', async () => {
    const server = await serve({ 'stories.dat': kStories });
    const page = await open(server.url);
    await settled(page);
    await page.waitForFunction(async () => {
      const registration = await navigator.serviceWorker.ready;
      return registration.active !== null && navigator.serviceWorker.controller !== null;
    });
    assert.ok(await page.evaluate(() => document.querySelector('link[rel="manifest"]') !== null));
    const manifest = await page.evaluate(async () =>
      (await fetch(document.querySelector('link[rel="manifest"]').href)).json());
    assert.equal(manifest.start_url, 'zimrona.html');
    await server.close();
    await page.reload();
    await settled(page);
    assert.ok((await screen(page)).text.includes(kServedTopic), 'the served stories, kept');
    assert.equal(await page.textContent('#notices'), '');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('opened from a file, the page asks for no helper and no manifest', async () => {
    const page = await open(pathToFileURL(pagePath).href);
    await settled(page);
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => document.querySelector('link[rel="manifest"]')), null);
    await page.context().close();
  });
});
