// The page's keys and tones against the other hosts': a burst of typed-ahead letters keeps what the
// old keyboard's buffer held, and the tone pairs of right and wrong guesses keep their length, read
// from the very samples the page's sound is given.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { screen, serve, settled, sharedBrowser, waitForScreen } from './support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
// 39 two-letter words whose last letters the first completion type hides: the alphabet, then
// again. The terminal's and the window's tests type the same burst at the same file.
const kStories = fs.readFileSync(path.join(here, '../fixtures/typed_ahead/stories.dat'));
const kAlphabet = [...Array(27)].map((_, i) => String.fromCodePoint(0x5D0 + i));
const kSampleRate = 48000;

const shared = sharedBrowser();

// The page playing the fixture's passage, its sound started by the first key.
async function playing(server) {
  const context = await shared.browser.newContext({ viewport: { width: 1400, height: 1000 } });
  const page = await context.newPage();
  await page.goto(server.url);
  await settled(page);
  await page.keyboard.press('v');
  await waitForScreen(page, (s) => s.columns === 40 && s.rows[2].includes('\u25AC'));
  await page.waitForFunction(() => window.zimrona.soundPlaying);
  await page.waitForFunction(() => window.zimrona.waiting);
  return page;
}

// The score as row 24 shows it.
function score(s) {
  const match = s.rows[23].match(/(\d+\.\d)/);
  return match === null ? null : match[1];
}

describe('typed-ahead keys', () => {
  test('30 right letters typed at once keep 16, as in the terminal and the window', async () => {
    const server = await serve({ 'stories.dat': kStories });
    try {
      const page = await playing(server);
      const burst = [...kAlphabet, ...kAlphabet.slice(0, 3)];
      // All in one turn of the page, as a fast typist's keys reach it while the game is busy.
      await page.evaluate((letters) => {
        for (const key of letters) {
          window.dispatchEvent(new KeyboardEvent('keydown', { key, cancelable: true }));
        }
      }, burst);
      let s = await waitForScreen(page, (s) => score(s) === '41.0', 8000);
      await page.waitForTimeout(1500);
      s = await screen(page);
      assert.equal(score(s), '41.0', 'no key taken beyond the buffer\'s 15 and the first');
      await page.context().close();
    } finally {
      await server.close();
    }
  });
});

// --- The analyser: tone pairs found in the samples by their zero crossings. ---

// Runs of sound between stretches of at least 5 ms of silence: [first, end) sample indices.
function soundRuns(samples) {
  const runs = [];
  let first = -1;
  let last = -1;
  for (let i = 0; i < samples.length; ++i) {
    if (samples[i] === 0) continue;
    if (first < 0 || i - last > kSampleRate / 200) {
      if (first >= 0) runs.push([first, last + 1]);
      first = i;
    }
    last = i;
  }
  if (first >= 0) runs.push([first, last + 1]);
  return runs;
}

// The speaker's frequency for a tone the game asks for in hertz.
function speakerHz(hz) {
  return 1193180 / Math.floor(1193180 / hz);
}

// The two tones of a pair at hzA then hzB, in milliseconds. The voice starts a tone at phase 0 on
// the sample before its first sound, keeps its phase through the change of frequency and fades out
// over 96 samples from the gate's close; rising zero crossings, interpolated between samples,
// give the moment the frequency changed.
function toneLengths(samples, [first, end], hzA, hzB) {
  const periodA = kSampleRate / speakerHz(hzA);
  const periodB = kSampleRate / speakerHz(hzB);
  const onset = first - 1;
  const crossings = [onset];
  for (let i = first + 1; i < end; ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) {
      crossings.push(i - 1 + -samples[i - 1] / (samples[i] - samples[i - 1]));
    }
  }
  let j = 0;
  while (j + 1 < crossings.length &&
         Math.abs(crossings[j + 1] - crossings[j] - periodA) < 0.02 * periodA) {
    ++j;
  }
  assert.ok(j + 1 < crossings.length, 'the pair changes its frequency');
  const [c0, c1] = [crossings[j], crossings[j + 1]];
  // One turn of the phase from c0 to c1: (s - c0) / periodA + (c1 - s) / periodB = 1.
  const change = (1 - c1 / periodB + c0 / periodA) / (1 / periodA - 1 / periodB);
  assert.ok(change >= c0 - 0.5 && change <= c1 + 0.5, `a change inside its crossing interval`);
  const close = end - 96;
  return [(change - onset) * 1000 / kSampleRate, (close - change) * 1000 / kSampleRate];
}

describe('the tone pairs of guesses', () => {
  test('each tone lasts its 50 ms within 2 ms, also the first after the sound slept',
       async () => {
    const server = await serve({ 'stories.dat': kStories });
    try {
      const page = await playing(server);
      await page.evaluate(() => {
        window.heard = [];
        const fill = Module._zimrona_fill_audio;
        Module._zimrona_fill_audio = (count, rate) => {
          const at = fill(count, rate);
          window.heard.push(Array.from(HEAPF32.subarray(at >> 2, (at >> 2) + count)));
          return at;
        };
      });
      // The hidden letters are alef, bet, gimel ... in reading order; a wrong key fills its letter
      // in (one guess), so each key is one pair. Right: 800 then 1100 Hz; wrong: 300 then 250.
      const keys = [
        ['t', 'right'], ['z', 'wrong'], ['d', 'right'], ['t', 'wrong'], ['v', 'right'],
        ['u', 'right'], ['t', 'wrong'],
      ];
      const kinds = [];
      for (const [index, [key, kind]] of keys.entries()) {
        // Keys a moment apart, and one after the sound has gone to sleep (2 s of quiet), whose
        // waking may hold the page's sound back for a few hundred milliseconds.
        await page.waitForTimeout(index === 5 ? 2600 : index === 6 ? 1200 : 350);
        await page.keyboard.press(key);
        kinds.push(kind);
      }
      await page.waitForTimeout(600);
      const samples = (await page.evaluate(() => window.heard)).flat();
      const runs = soundRuns(samples);
      assert.equal(runs.length, keys.length, 'one run of sound a key');
      runs.forEach((run, i) => {
        const [hzA, hzB] = kinds[i] === 'right' ? [800, 1100] : [300, 250];
        const [a, b] = toneLengths(samples, run, hzA, hzB);
        assert.ok(Math.abs(a - 50) <= 2 && Math.abs(b - 50) <= 2,
                  `key ${i + 1} (${kinds[i]}): tones of ${a.toFixed(2)} and ${b.toFixed(2)} ms`);
      });
      await page.context().close();
    } finally {
      await server.close();
    }
  });
});
