// The picture at every size: the largest 16:10 size that fits the page's room, drawn sharp (up by
// whole factors, then smoothly down), checked pixel by pixel against ImageMagick's own scaling of
// the video card's picture; and the room around it on laptops, large screens and phones.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';

import { decodePng, screen, settled, sharedBrowser, waitForScreen } from './support.mjs';

// The independent reference: Debian's ImageMagick (a stand-in may sit earlier in PATH).
const kConvert = process.env.ZIMRONA_CONVERT || '/usr/bin/convert';
// ImageMagick keeps 16 bits between its two passes, the page a float: they may round apart.
const kTolerance = 2;

const shared = sharedBrowser({ viewport: { width: 1366, height: 768 }, server: true });

async function open(query, options = {}) {
  const page = await shared.open(shared.server.url + query, options);
  await settled(page);
  return page;
}

// The video card's picture scaled as the page means to: point-sampled up to the whole factor,
// then a triangle filter down to the size shown; RGB bytes.
function reference(picture, factor, width, height) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zimrona-picture-'));
  try {
    const input = path.join(folder, 'picture.rgba');
    fs.writeFileSync(input, picture);
    return execFileSync(kConvert, [
      '-size', '640x400', '-depth', '8', `rgba:${input}`, '-alpha', 'off',
      '-filter', 'point', '-resize', `${640 * factor}x${400 * factor}!`,
      '-filter', 'triangle', '-resize', `${width}x${height}!`, '-depth', '8', 'rgb:-',
    ], { maxBuffer: 64 << 20 });
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// Compares the canvas on the screen with the reference, device pixel by device pixel; the cursor
// may blink between the screenshot and the picture, so a mismatch is looked at again.
async function assertDrawnAsReference(page) {
  let worst = null;
  for (let attempt = 0; attempt < 5; ++attempt) {
    const view = await page.evaluate(() => window.zimrona.view);
    const shot = decodePng(await page.locator('#canvas').screenshot());
    const picture = Buffer.from(await page.evaluate(() => window.zimrona.pixels()), 'base64');
    assert.equal(shot.width, view.width, 'the canvas is shown one canvas pixel a device pixel');
    assert.equal(shot.height, view.height);
    const expected = reference(picture, view.factor, view.width, view.height);
    worst = { difference: 0, x: 0, y: 0, view };
    for (let i = 0; i < view.width * view.height; ++i) {
      for (let k = 0; k < 3; ++k) {
        const difference = Math.abs(shot.pixels[4 * i + k] - expected[3 * i + k]);
        if (difference > worst.difference) {
          Object.assign(worst, { difference, x: i % view.width, y: Math.floor(i / view.width) });
        }
      }
    }
    if (worst.difference <= (view.smooth ? kTolerance : 0)) return view;
  }
  assert.fail(`the canvas differs from the reference: ${JSON.stringify(worst)}`);
}

// The canvas's box is the largest 16:10 one inside the room the page leaves it.
async function assertLargestFit(page) {
  const [canvas, room] = await Promise.all(['#canvas', '#screen'].map((s) =>
    page.locator(s).boundingBox()));
  assert.ok(Math.abs(canvas.width / canvas.height - 1.6) < 0.01, JSON.stringify(canvas));
  assert.ok(canvas.x >= room.x - 0.5 && canvas.x + canvas.width <= room.x + room.width + 0.5);
  assert.ok(canvas.y >= room.y - 0.5 && canvas.y + canvas.height <= room.y + room.height + 0.5);
  assert.ok(room.width - canvas.width < 1 || room.height - canvas.height < 1,
            `${JSON.stringify(canvas)} in ${JSON.stringify(room)}`);
  return canvas;
}

describe('the picture\'s size and sharpness', () => {
  for (const [name, viewport, least] of [
    ['a 1366x768 laptop', { width: 1366, height: 768 }, 1100],
    ['a 1920x1080 screen', { width: 1920, height: 1080 }, 1600],
  ]) {
    test(`${name}: at least ${least} pixels wide, smoothed down from the whole factor above`,
         async () => {
      const page = await open('', { viewport });
      const box = await assertLargestFit(page);
      assert.ok(box.width >= least, `${box.width} wide`);
      const view = await assertDrawnAsReference(page);
      assert.equal(view.smooth, true);
      assert.equal(view.factor, Math.ceil(view.width / 640));
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  }

  test('whole factors, each pixel a square of device pixels: always with ?scale=whole, and where ' +
       'one leaves at most 2 % of the width unused', async () => {
    for (const [query, viewport, factor] of [['?scale=whole', { width: 1000, height: 700 }, 1],
                                             ['?scale=whole', { width: 1400, height: 1000 }, 2],
                                             ['', { width: 1300, height: 1000 }, 2]]) {
      const page = await open(query, { viewport });
      const view = await assertDrawnAsReference(page);
      assert.deepEqual([view.factor, view.smooth, view.width], [factor, false, 640 * factor]);
      await page.context().close();
    }
  });

  test('the line\'s words come once the settings screen waits for keys, in the room kept for them: ' +
       'the picture is sized once', async () => {
    // Every size the canvas is given, and whether the line showed its words by the first picture.
    const init = () => {
      window.canvasSizes = [];
      new MutationObserver(() => {
        const canvas = document.getElementById('canvas');
        const buttons = document.getElementById('controls');
        window.canvasSizes.push([canvas.width, canvas.height, buttons.offsetParent !== null]);
      }).observe(document, { subtree: true, attributes: true, attributeFilter: ['width'] });
    };
    const page = await open('', { init });
    assert.equal(await page.isVisible('#help-button'), true);
    const view = await page.evaluate(() => window.zimrona.view);
    assert.deepEqual(await page.evaluate(() => window.canvasSizes),
                     [[view.width, view.height, false]]);
    await page.context().close();
  });

  test('full screen: the picture fills the screen\'s height, the line gone, keys the game\'s',
       async () => {
    const page = await open('');
    const before = (await page.locator('#canvas').boundingBox()).height;
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement !== null);
    await page.waitForFunction(() => window.zimrona.view.height === window.innerHeight);
    const box = await assertLargestFit(page);
    assert.ok(box.height > before, `${box.height} against ${before} before`);
    assert.equal(await page.isVisible('#bar'), false, 'nothing to say: the line is hidden');
    await assertDrawnAsReference(page);
    // The focus left the button: Enter goes to the game (the topic list opens).
    assert.equal(await page.evaluate(() => document.activeElement === document.body), true);
    const shown = (await screen(page)).text;
    await page.keyboard.press('Enter');
    await waitForScreen(page, (s) => s.text !== shown);
    assert.equal(await page.evaluate(() => document.fullscreenElement !== null), true);
    await page.context().close();
  });
});

describe('phones', () => {
  const phone = { isMobile: true, hasTouch: true, deviceScaleFactor: 3 };

  test('held sideways, the whole picture on the screen, every pixel row of it', async () => {
    const page = await open('', { ...phone, viewport: { width: 844, height: 390 } });
    // The keyboard on the screen shares the height; a real key puts it away.
    for (const keyboard of [true, false]) {
      if (!keyboard) await page.keyboard.press('Shift');
      assert.equal(await page.isVisible('#keyboard'), keyboard);
      // The page's new layout, and the canvas fitted to it.
      await page.evaluate(() => new Promise((resolve) =>
        requestAnimationFrame(() => requestAnimationFrame(resolve))));
      const box = await assertLargestFit(page);
      const view = await page.evaluate(() => window.zimrona.view);
      assert.ok(view.height >= 400, `${view.height} device rows for the picture's 400`);
      assert.ok(box.y >= 0 && box.y + box.height <= 390);
      if (keyboard) {
        // Beside the picture, not over or under it.
        const keys = await page.locator('#keyboard').boundingBox();
        assert.ok(keys.x >= box.x + box.width - 0.5 || keys.x + keys.width <= box.x + 0.5,
                  `${JSON.stringify(keys)} beside ${JSON.stringify(box)}`);
        assert.ok(box.height >= 250, JSON.stringify(box));
      } else {
        assert.ok(box.height > 389, `the whole height: ${JSON.stringify(box)}`);
      }
    }
    await assertDrawnAsReference(page);
    await page.context().close();
  });

  test('upright, across the width, a Hebrew hint to turn it, the keyboard below', async () => {
    const page = await open('', { ...phone, viewport: { width: 390, height: 844 } });
    const box = await assertLargestFit(page);
    assert.ok(box.width > 389, JSON.stringify(box));
    assert.match(await page.textContent('#turn'), /סובבו את הטלפון/);
    const turn = await page.locator('#turn').boundingBox();
    const keyboard = await page.locator('#keyboard').boundingBox();
    assert.ok(turn.y >= box.y + box.height - 0.5 && keyboard.y >= turn.y + turn.height - 0.5);
    assert.ok(keyboard.y + keyboard.height <= 844);
    await page.context().close();
  });
});
