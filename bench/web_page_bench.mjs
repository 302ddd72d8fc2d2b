// The web page's figures: the file's size, the time to the first settings screen, and the CPU the
// page's renderer takes while the game waits (settings screen, play, a tune), beside bare pages
// that do the least the same work needs: a canvas of the same size changed 8 times a second (the
// cursor's blinking), and that with a ScriptProcessorNode making a square wave (the tune). Run by
// `make bench` after `make web`; needs the page's test packages (tests/web, npm ci).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { kKeyLine, pagePath, serve, settled, storyFile, waitForScreen } from '../tests/web/support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const { chromium } = createRequire(path.join(here, '../tests/web/package.json'))('playwright-core');

const kLimitGzipBytes = 400 * 1024;
const kPausesMs = 200;  // the settings screen's own two pauses of 100 ms
const kLimitBeyondPausesMs = 300;  // on a CPU four times slower than this machine's
const kLimitBeyondPausesUnthrottledMs = 100;
const kSlowCpuRate = 4;  // Chromium's CPU throttling: a cheap Chromebook
// A school laptop's screen: the picture is smoothed down from twice its size.
const kViewport = { width: 1366, height: 768 };
const kLimitPlayRatio = 1.5;
const kLimitTuneRatio = 1.3;
// WEB_BENCH_QUERY=?scale=whole measures the page drawn by whole factors only.
const kQuery = process.env.WEB_BENCH_QUERY || '';
const kCpuSeconds = Number(process.env.WEB_BENCH_CPU_SECONDS || 10);
const kClockTicks = 100;  // of /proc/<pid>/stat, on Linux

const failures = [];
function row(name, value, limit, ok) {
  console.log(`${name.padEnd(44)} ${String(value).padStart(12)}   ${limit}${ok ? '' : '   OVER'}`);
  if (!ok) failures.push(name);
}

// --- Size. ---

const raw = fs.statSync(pagePath).size;
const gzip = execFileSync('gzip', ['-9', '-c', pagePath]).length;
console.log(`zimrona.html (${pagePath})`);
row('size, raw (KB)', (raw / 1024).toFixed(1), '', true);
row('size, gzip -9 (KB)', (gzip / 1024).toFixed(1), `at most ${kLimitGzipBytes / 1024}`,
    gzip <= kLimitGzipBytes);

// --- The renderer's CPU, from /proc. ---

function children(pid) {
  const found = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'latin1');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (parent === pid) found.push(Number(entry));
    } catch (error) {
      // Gone meanwhile.
    }
  }
  return found;
}

function renderers(browserPid) {
  const result = [];
  const queue = [browserPid];
  while (queue.length > 0) {
    const pid = queue.shift();
    for (const child of children(pid)) {
      queue.push(child);
      try {
        if (fs.readFileSync(`/proc/${child}/cmdline`, 'latin1').includes('--type=renderer')) {
          result.push(child);
        }
      } catch (error) {
        // Gone meanwhile.
      }
    }
  }
  return result;
}

function cpuTicks(pids) {
  let ticks = 0;
  for (const pid of pids) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'latin1');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);  // utime, stime
    } catch (error) {
      // Gone meanwhile.
    }
  }
  return ticks;
}

// The CPU of each group of processes over the same seconds.
async function cpuPercents(groups) {
  const start = groups.map(cpuTicks);
  const began = Date.now();
  await new Promise((resolve) => setTimeout(resolve, kCpuSeconds * 1000));
  const seconds = (Date.now() - began) / 1000;
  return groups.map((pids, i) => (100 * (cpuTicks(pids) - start[i])) / kClockTicks / seconds);
}

// The renderer that runs a page: of the browser's renderers, the one whose CPU rises while the page
// keeps its thread busy for a moment, and stays low while it does not. Other renderers are busy at
// times (the browser's own pages, its address bar's among them, one starting for a new context):
// the browser's own, counted with the game's page, once made it seem a third dearer under the tune
// than it was.
async function rendererOf(page) {
  const gainsOver = async (candidates, work) => {
    const before = candidates.map((p) => cpuTicks([p]));
    await work();
    return candidates.map((p, i) => cpuTicks([p]) - before[i]);
  };
  const kBusyMs = 300;
  const busy = () => page.evaluate((ms) => {
    const end = performance.now() + ms;
    while (performance.now() < end) {
      // Busy, on purpose.
    }
  }, kBusyMs);
  const idle = () => new Promise((resolve) => setTimeout(resolve, kBusyMs));
  const half = (kBusyMs / 1000) * kClockTicks / 2;
  for (let attempt = 0; attempt < 5; ++attempt) {
    const candidates = renderers(pid);
    const whileBusy = await gainsOver(candidates, busy);
    const whileIdle = await gainsOver(candidates, idle);
    const found = candidates.filter((p, i) => whileBusy[i] >= half && whileIdle[i] < half / 3);
    if (found.length === 1) return found;
  }
  throw new Error('the page\'s renderer was not found');
}

// A new page in a context of its own.
async function openPage(url) {
  const context = await browser.newContext({ viewport: kViewport });
  const page = await context.newPage();
  await page.goto(url);
  return { context, page };
}

// Every word of the passage ends in bet: four keys play it to the replay question and its tune.
const kStories = storyFile([
  { title: 'חיות', passages: [{ title: 'כלב', lines: ['אב גב דב הב.'] }] },
]);

// The bare pages. The canvas has the game's size at this viewport (the line under it is 30 pixels
// high) and changes a cell's worth 8 times a second, as the cursor's blinking does.
const kFloorCanvas = `<!doctype html><body style="margin:0;background:#000;overflow:hidden">
<canvas id="c"></canvas><script>
const c = document.getElementById('c');
const width = Math.min(innerWidth, Math.floor((innerHeight - 30) * 1.6));
c.width = width; c.height = Math.round(width * 10 / 16);
const g = c.getContext('2d', { alpha: false, desynchronized: true });
let on = false;
setInterval(() => { on = !on; g.fillStyle = on ? '#aaa' : '#000'; g.fillRect(100, 100, 16, 32); },
            125);
if (location.search === '?sound') {
  const audio = new AudioContext({ sampleRate: 48000 });
  const node = audio.createScriptProcessor(1024, 0, 1);
  let phase = 0;
  node.onaudioprocess = (event) => {
    const out = event.outputBuffer.getChannelData(0);
    for (let i = 0; i < out.length; ++i) {
      out[i] = phase < 0.5 ? 0.2 : -0.2;
      phase = (phase + 440 / 48000) % 1;
    }
  };
  node.connect(audio.destination);
  window.soundRuns = () => audio.state === 'running';
}
</script>`;

// The floor: a bare page that draws one frame on a canvas of the game's size, and says when.
const kBarePage = `<!doctype html><meta charset="utf-8"><canvas width="640" height="400"></canvas>
<script>
const context = document.querySelector('canvas').getContext('2d', { alpha: false });
context.fillStyle = '#0000aa';
context.fillRect(0, 0, 640, 400);
window.drawnAt = performance.now();
</script>`;

const server = await serve({ 'stories.dat': kStories, 'bare.html': kBarePage,
                             'floor.html': kFloorCanvas });
const browserServer = await chromium.launchServer({
  executablePath: process.env.ZIMRONA_CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-dev-shm-usage', '--autoplay-policy=no-user-gesture-required'],
});
const browser = await chromium.connect(browserServer.wsEndpoint());
const pid = browserServer.process().pid;
try {
  // --- Navigation to the first settings screen drawn, fresh pages, beside the bare page. ---
  const bareUrl = server.url.replace('zimrona.html', 'bare.html');
  async function navigation(url, rate, drawn) {
    const times = [];
    for (let i = 0; i < 5; ++i) {
      const context = await browser.newContext();
      const page = await context.newPage();
      const cdp = await context.newCDPSession(page);
      if (rate > 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate });
      await page.goto(url, { waitUntil: 'commit' });
      times.push(await drawn(cdp));
      await context.close();
    }
    times.sort((a, b) => a - b);
    return times;
  }
  // Asked through the DevTools protocol in the page's own world: playwright's own helpers put a
  // script of theirs into the page first (tens of milliseconds of the throttled CPU), which would
  // fall into the settings screen's pauses and stretch them.
  const value = async (cdp, expression) =>
    (await cdp.send('Runtime.evaluate', { expression, returnByValue: true })).result.value;
  const until = async (cdp, expression) => {
    const end = Date.now() + 20000;
    while (!(await value(cdp, expression))) {
      if (Date.now() > end) throw new Error(`never came: ${expression}`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  };
  const game = async (cdp) => {
    // The settings screen waits for keys with its key line drawn, and stays so.
    await until(cdp, `(() => {
      const z = window.zimrona;
      const c = z && z.waiting ? z.cells() : null;
      if (c === null || c.columns !== 80) return false;
      let row = '';
      for (let i = 24 * 80; i < 25 * 80; ++i) row += String.fromCharCode(c.bytes[2 * i]);
      return row.includes(${JSON.stringify(kKeyLine)});
    })()`);
    await new Promise((resolve) => setTimeout(resolve, 300));
    return value(cdp, 'window.zimrona.lastPictureAt');
  };
  const bare = async (cdp) => {
    await until(cdp, 'window.drawnAt !== undefined');
    return value(cdp, 'window.drawnAt');
  };
  for (const [rate, limit] of [[1, kLimitBeyondPausesUnthrottledMs],
                               [kSlowCpuRate, kLimitBeyondPausesMs]]) {
    const what = rate > 1 ? `, CPU ${rate}x slower` : '';
    const times = await navigation(server.url, rate, game);
    const floor = await navigation(bareUrl, rate, bare);
    console.log(`navigation to the settings screen drawn${what} (ms): ` +
                `${times.map((t) => t.toFixed(0))}; the bare page's frame: ` +
                `${floor.map((t) => t.toFixed(0))}`);
    row(`  median less the pauses${what} (ms)`, (times[2] - kPausesMs).toFixed(0),
        `at most ${limit} (the bare page ${floor[2].toFixed(0)})`,
        times[2] - kPausesMs <= limit);
  }

  // --- The renderer's CPU while the game waits for keys, beside a bare page at the same time. ---
  // The bare page comes from another site (localhost in place of 127.0.0.1), so Chromium gives it a
  // renderer of its own; both are measured over the same seconds, so that whatever else the
  // machine does falls on both alike (measured one after the other, the ratios moved from 0.8 to
  // 1.7 between runs).
  const gamePage = await openPage(server.url + kQuery);
  const page = gamePage.page;
  await settled(page);
  const gameRenderers = await rendererOf(page);
  const view = await page.evaluate(() => window.zimrona.view);
  console.log(`the picture: ${view.width}x${view.height}, ${view.smooth ? 'smoothed down from x' +
              view.factor : 'x' + view.factor}`);
  const [settings] = await cpuPercents([gameRenderers]);
  row(`renderer CPU, settings screen, ${kCpuSeconds} s (%)`, settings.toFixed(2), 'under 1',
      settings < 1);
  const floorBase = server.base.replace('127.0.0.1', 'localhost');
  async function besideBarePage(query) {
    const floor = await openPage(floorBase + 'floor.html' + query);
    const floorRenderers = await rendererOf(floor.page);
    await floor.page.waitForTimeout(1000);  // past its first frames
    if (query !== '' && !(await floor.page.evaluate(() => window.soundRuns()))) {
      console.log('  (the bare page\'s sound did not run)');
    }
    if (floorRenderers[0] === gameRenderers[0]) {
      throw new Error('the bare page has no renderer of its own');
    }
    const [game, bare] = await cpuPercents([gameRenderers, floorRenderers]);
    await floor.context.close();
    return [game, bare];
  }
  await page.keyboard.press('v');
  await waitForScreen(page, (s) => s.columns === 40 && s.rows[2].includes('\u25AC'));
  await page.keyboard.press('c');  // the sound starts with the first key
  // The guess's tones end, and two quiet seconds later the sound sleeps: the pupil thinks.
  await page.waitForTimeout(3500);
  const [play, bareCanvas] = await besideBarePage('');
  const playRatio = play / bareCanvas;
  row(`renderer CPU, in play, ${kCpuSeconds} s (%)`, play.toFixed(2), '', true);
  row(`  the bare canvas beside it (%)`, bareCanvas.toFixed(2), '', true);
  row('  beside the bare canvas (ratio)', playRatio.toFixed(2), `at most ${kLimitPlayRatio}`,
      playRatio <= kLimitPlayRatio);
  for (let i = 0; i < 3; ++i) await page.keyboard.press('c');
  await waitForScreen(page, '(ל\\כ) ?בוש קחשל');  // the replay question, with its tune
  const [tune, bareSound] = await besideBarePage('?sound');
  const playing = await page.evaluate(() => window.zimrona.soundPlaying);
  const tuneRatio = tune / bareSound;
  row(`renderer CPU, a tune playing, ${kCpuSeconds} s (%)`, tune.toFixed(2), '', playing);
  row(`  the bare canvas and sound beside it (%)`, bareSound.toFixed(2), '', true);
  row('  beside the bare canvas and sound (ratio)', tuneRatio.toFixed(2),
      `at most ${kLimitTuneRatio}`, tuneRatio <= kLimitTuneRatio);
  if (!playing) console.log('  (the sound did not run)');
  await gamePage.context.close();
} finally {
  await browser.close();
  await browserServer.close();
  await server.close();
}
if (failures.length > 0) {
  console.log(`over the limit: ${failures.join(', ')}`);
  process.exitCode = 1;
}
