// The teachers' workshop's figures, beside the page's: the check of the bundled source in the page,
// the page's size with and without the workshop, what the workshop costs the game's start, the
// class page of the bundled stories and the links. Run by `make bench-web` after `make web`.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { launch, pagePath, serve, settled } from '../tests/web/support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const kLimitCheckMs = 50;
const kLimitGzipBytes = 400 * 1024;
const kLimitStartMs = 20;

const failures = [];
function row(name, value, limit = '', ok = true) {
  console.log(`${name.padEnd(52)} ${String(value).padStart(10)}   ${limit}${ok ? '' : '   OVER'}`);
  if (!ok) failures.push(name);
}

const gzipSize = (bytes) => execFileSync('gzip', ['-9', '-c'], { input: bytes }).length;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// --- Sizes: the page, and the page less the workshop's parts. ---
const html = fs.readFileSync(pagePath, 'utf8');
const without = html.replace(
    /<script type="text\/plain" id="zimrona-workshop-[a-z]+">[\s\S]*?<\/script>\n/g, '');
const withGzip = gzipSize(Buffer.from(html));
const withoutGzip = gzipSize(Buffer.from(without));
console.log(`the workshop in zimrona.html (${pagePath})`);
row('page with the workshop, gzip -9 (KB)', (withGzip / 1024).toFixed(1),
    `at most ${kLimitGzipBytes / 1024}, no dictionary`, withGzip <= kLimitGzipBytes);
row('page without the workshop, gzip -9 (KB)', (withoutGzip / 1024).toFixed(1));
row('  growth (KB)', ((withGzip - withoutGzip) / 1024).toFixed(1));

const source = fs.readFileSync(path.join(here, '../data/stories.txt'), 'utf8');
// One topic of nine passages: the bundled source's @words and its first topic.
const words = source.split('\n').filter((l) => l.startsWith('@words')).join('\n');
const topics = source.split(/\n(?=@topic )/);
const oneTopic = words + '\n' + topics[1] + '\n';

// The dictionary beside the page, as `make web` puts it there.
const dictionary = {};
for (const name of ['he_IL.aff', 'he_IL.dic']) {
  const beside = path.join(path.dirname(pagePath), name);
  dictionary[name] = fs.readFileSync(fs.existsSync(beside) ? beside : `/usr/share/hunspell/${name}`);
}
const server = await serve(dictionary);
const browser = await launch();
try {
  const page = await (await browser.newContext()).newPage();
  await page.goto(server.url);
  await settled(page);
  // What the workshop's hooks cost the start: the page kept as it came, for the class page.
  const start = await page.evaluate(() => {
    const times = [];
    const copies = [];  // kept, so each copy is really made
    for (let i = 0; i < 9; ++i) {
      const began = performance.now();
      copies.push(document.documentElement.cloneNode(true));
      times.push(performance.now() - began);
    }
    times.sort((a, b) => a - b);
    return copies.length > 0 ? times[4] : 0;
  });
  row('cost at the start: the page kept for the class page (ms)', start.toFixed(2),
      `under ${kLimitStartMs}`, start < kLimitStartMs);

  const began = Date.now();
  await page.click('#teachers');
  await page.waitForFunction(() => window.zimronaWorkshop && window.zimronaWorkshop.report);
  row('opening the workshop the first time (ms)', Date.now() - began);
  await page.waitForFunction(() => window.zimronaWorkshop.dictionary !== 'loading', null,
                             { timeout: 120000 });
  const ready = await page.evaluate(() => window.zimronaWorkshop.dictionary === 'ready');
  row('  and loading the dictionary, once (ms)', Date.now() - began, 'recorded', ready);

  const lines = source.split('\n').filter((l) => l.trim() !== '' && !l.startsWith('#') &&
                                                 !l.startsWith('@')).length;
  const times = await page.evaluate((text) => {
    const result = [];
    for (let i = 0; i < 20; ++i) {
      const t = performance.now();
      window.zimronaWorkshop.checkSource(text);
      result.push(performance.now() - t);
    }
    return result;
  }, source);
  row(`check of the bundled source, ${lines} text lines, median of 20 (ms)`,
      median(times).toFixed(2), `at most ${kLimitCheckMs}, dictionary loaded`,
      median(times) <= kLimitCheckMs);

  const classPage = await page.evaluate((text) =>
    window.zimronaWorkshop.classPage('הכיתה שלי', text), source);
  row('class page of the bundled stories, raw (KB)',
      (Buffer.byteLength(classPage) / 1024).toFixed(1));
  row('class page of the bundled stories, gzip -9 (KB)',
      (gzipSize(Buffer.from(classPage)) / 1024).toFixed(1));
  const links = await page.evaluate(async ([all, one]) => [
    (await window.zimronaWorkshop.makeLink(all, null)).length,
    (await window.zimronaWorkshop.makeLink(one, null)).length,
  ], [source, oneTopic]);
  const base = server.url.length;
  row('link of the bundled stories (characters after #)', links[0] - base - 1);
  row('link of one topic of nine passages (characters after #)', links[1] - base - 1);
} finally {
  await browser.close();
  await server.close();
}
if (failures.length > 0) {
  console.log(`over the limit: ${failures.join(', ')}`);
  process.exitCode = 1;
}
