// The web page's figures: the file's size, the time to the first settings screen, and the CPU the
// page's renderer takes while the game waits (settings screen, play, a tune). Run by `make bench`
// after `make web`; needs the page's test packages (tests/web, npm ci).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { pagePath, serve, settled, storyFile, waitForScreen } from '../tests/web/support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const { chromium } = createRequire(path.join(here, '../tests/web/package.json'))('playwright-core');

const kLimitGzipBytes = 400 * 1024;
const kPausesMs = 200;  // the settings screen's own two pauses of 100 ms
const kLimitBeyondPausesMs = 300;  // on a CPU four times slower than this machine's
const kLimitBeyondPausesUnthrottledMs = 100;
const kSlowCpuRate = 4;  // Chromium's CPU throttling: a cheap Chromebook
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

async function cpuPercent(browserPid) {
  const pids = renderers(browserPid);
  const start = cpuTicks(pids);
  const began = Date.now();
  await new Promise((resolve) => setTimeout(resolve, kCpuSeconds * 1000));
  const seconds = (Date.now() - began) / 1000;
  return (100 * (cpuTicks(pids) - start)) / kClockTicks / seconds;
}

// Every word of the passage ends in bet: four keys play it to the replay question and its tune.
const kStories = storyFile([
  { title: 'חיות', passages: [{ title: 'כלב', lines: ['אב גב דב הב.'] }] },
]);

// The floor: a bare page that draws one frame on a canvas of the game's size, and says when.
const kBarePage = `<!doctype html><meta charset="utf-8"><canvas width="640" height="400"></canvas>
<script>
const context = document.querySelector('canvas').getContext('2d', { alpha: false });
context.fillStyle = '#0000aa';
context.fillRect(0, 0, 640, 400);
window.drawnAt = performance.now();
</script>`;

const server = await serve({ 'stories.dat': kStories, 'bare.html': kBarePage });
const browserServer = await chromium.launchServer({
  executablePath: process.env.ZIMRONA_CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-dev-shm-usage', '--autoplay-policy=no-user-gesture-required'],
});
const browser = await chromium.connect(browserServer.wsEndpoint());
try {
  // --- Navigation to the first settings screen drawn, fresh pages, beside the bare page. ---
  const bareUrl = server.url.replace('zimrona.html', 'bare.html');
  async function navigation(url, rate, drawn) {
    const times = [];
    for (let i = 0; i < 5; ++i) {
      const context = await browser.newContext();
      const page = await context.newPage();
      if (rate > 1) {
        const cdp = await context.newCDPSession(page);
        await cdp.send('Emulation.setCPUThrottlingRate', { rate });
      }
      await page.goto(url);
      times.push(await drawn(page));
      await context.close();
    }
    times.sort((a, b) => a - b);
    return times;
  }
  const game = async (page) => {
    await settled(page);
    return page.evaluate(() => window.zimrona.lastPictureAt);
  };
  const bare = async (page) => {
    await page.waitForFunction(() => window.drawnAt !== undefined);
    return page.evaluate(() => window.drawnAt);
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

  // --- Idle CPU while the game waits for keys. ---
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(server.url);
  await settled(page);
  const pid = browserServer.process().pid;
  const settings = await cpuPercent(pid);
  row(`renderer CPU, settings screen, ${kCpuSeconds} s (%)`, settings.toFixed(2), 'under 1',
      settings < 1);
  await page.keyboard.press('v');
  await waitForScreen(page, (s) => s.columns === 40 && s.rows[2].includes('\u25AC'));
  await page.keyboard.press('c');  // the sound starts with the first key
  // The guess's tones end, and two quiet seconds later the sound sleeps: the pupil thinks.
  await page.waitForTimeout(3500);
  const play = await cpuPercent(pid);
  row(`renderer CPU, in play, ${kCpuSeconds} s (%)`, play.toFixed(2), 'under 1', play < 1);
  for (let i = 0; i < 3; ++i) await page.keyboard.press('c');
  await waitForScreen(page, '(ל\\כ) ?בוש קחשל');  // the replay question, with its tune
  const tune = await cpuPercent(pid);
  const playing = await page.evaluate(() => window.zimrona.soundPlaying);
  row(`renderer CPU, a tune playing, ${kCpuSeconds} s (%)`, tune.toFixed(2), 'under 3',
      tune < 3 && playing);
  if (!playing) console.log('  (the sound did not run)');
  await context.close();
} finally {
  await browser.close();
  await browserServer.close();
  await server.close();
}
if (failures.length > 0) {
  console.log(`over the limit: ${failures.join(', ')}`);
  process.exitCode = 1;
}
