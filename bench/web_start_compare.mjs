// Two builds of the page timed side by side, so that whatever else the shared machine does falls on
// both alike: the navigation to the first settings screen drawn, less its two pauses, unthrottled
// and under Chromium's CPU throttling at 4x. Each round opens both pages at the same moment, each in
// a browser of its own (the browsers swapped from round to round), once at each rate; the
// difference of each round's pair says more than the medians (loads one after the other moved
// by 20 to 30 ms of standard error at 4x, the pairs loaded together by 12 to 17).
//   node bench/web_start_compare.mjs BEFORE.html AFTER.html [ROUNDS]
// Needs the page's test packages (tests/web, npm ci).
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const { chromium } = createRequire(path.join(here, '../tests/web/package.json'))('playwright-core');

const kPausesMs = 200;  // the settings screen's own two pauses of 100 ms
const [beforePath, afterPath, roundsText] = process.argv.slice(2);
if (!beforePath || !afterPath) {
  console.error('usage: node bench/web_start_compare.mjs BEFORE.html AFTER.html [ROUNDS]');
  process.exit(2);
}
const rounds = Number(roundsText || 7);
// WEB_COMPARE_RATES=4 times only the throttled pages.
const rates = (process.env.WEB_COMPARE_RATES || '1,4').split(',').map(Number);
const pages = { before: fs.readFileSync(beforePath), after: fs.readFileSync(afterPath) };

const server = http.createServer((request, response) => {
  const name = new URL(request.url, 'http://x').pathname.slice(1).replace(/\.html$/, '');
  if (pages[name] === undefined) {
    response.writeHead(404);
    response.end();
    return;
  }
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end(pages[name]);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}/`;

// Asked through the DevTools protocol in the page's own world: playwright's own helpers would put
// their script (tens of milliseconds of the throttled CPU) into the page during its pauses.
const kSettled = `(() => {
  const z = window.zimrona;
  if (!z || !z.waiting) return false;
  const c = z.cells();
  if (c === null || c.columns !== 80) return false;
  let row = '';
  for (let i = 24 * 80; i < 25 * 80; ++i) row += String.fromCharCode(c.bytes[2 * i]);
  return row.includes('F1');
})()`;

async function settledAt(cdp) {
  const value = async (expression) =>
    (await cdp.send('Runtime.evaluate', { expression, returnByValue: true })).result.value;
  const until = Date.now() + 20000;
  while (!(await value(kSettled))) {
    if (Date.now() > until) throw new Error('the settings screen never came');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  await new Promise((resolve) => setTimeout(resolve, 300));
  return value('window.zimrona.lastPictureAt');
}

const browsers = await Promise.all([0, 1].map(() => chromium.launch({
  executablePath: process.env.ZIMRONA_CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-dev-shm-usage'],
})));
const times = { before: { 1: [], 4: [] }, after: { 1: [], 4: [] } };
// One page of the build, throttled and ready to go; its time once it has settled.
async function timed(browser, name, rate) {
  const context = await browser.newContext();
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  if (rate > 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  return async () => {
    await page.goto(base + name + '.html', { waitUntil: 'commit' });
    const at = await settledAt(cdp);
    await context.close();
    return at - kPausesMs;
  };
}
try {
  for (let round = 0; round < rounds; ++round) {
    const order = round % 2 === 0 ? ['before', 'after'] : ['after', 'before'];
    for (const rate of rates) {
      const runs = await Promise.all(order.map((name, i) => timed(browsers[i], name, rate)));
      const [first, second] = await Promise.all(runs.map((run) => run()));
      times[order[0]][rate].push(first);
      times[order[1]][rate].push(second);
    }
  }
} finally {
  await Promise.all(browsers.map((browser) => browser.close()));
  server.close();
}
const median = (list) => {
  const sorted = [...list].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
for (const rate of rates) {
  const what = rate > 1 ? `CPU ${rate}x slower` : 'unthrottled';
  for (const name of ['before', 'after']) {
    const list = times[name][rate];
    console.log(`${what.padEnd(16)} ${name.padEnd(7)} median less the pauses ` +
                `${median(list).toFixed(0).padStart(5)} ms   (${list.map((t) => t.toFixed(0))})`);
  }
  const differences = times.after[rate].map((t, i) => t - times.before[rate][i]);
  const mean = differences.reduce((sum, d) => sum + d, 0) / differences.length;
  const spread = differences.length < 2 ? NaN : Math.sqrt(
      differences.reduce((sum, d) => sum + (d - mean) ** 2, 0) / (differences.length - 1));
  console.log(`${what.padEnd(16)} after less before, round by round: mean ` +
              `${mean.toFixed(1)} +- ${(spread / Math.sqrt(differences.length)).toFixed(1)} ms ` +
              `(standard error), median ${median(differences).toFixed(1)} ms`);
}
