// What the page's tests share: the browser, a small web server on 127.0.0.1, the game's screen read
// back through the page's test hook, key presses, story and teacher files, and PNG decoding.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const pagePath = path.resolve(process.env.ZIMRONA_WEB_PAGE ||
                                     path.join(here, '../../build-web/zimrona.html'));
export const bundledStories = fs.readFileSync(path.join(here, '../../data/stories.dat'));

export async function launch() {
  return chromium.launch({
    executablePath: process.env.ZIMRONA_CHROMIUM || '/usr/bin/chromium',
    // Root in a container has no sandbox to give, and maybe a small /dev/shm; the audio must start
    // without a click.
    args: ['--no-sandbox', '--disable-dev-shm-usage', '--autoplay-policy=no-user-gesture-required'],
  });
}

// A web server for one test: the page, the files `make web` writes beside it, and whatever files
// the test puts there. A file may be a function that answers the request itself (a refusal, an
// error, a connection dropped, an answer that never comes).
const kAppFiles = ['zimrona.webmanifest', 'zimrona-sw.js', 'zimrona.svg', 'zimrona-192.png',
                   'zimrona-512.png'];
export async function serve(files = {}) {
  const page = fs.readFileSync(pagePath);
  const app = {};
  for (const name of kAppFiles) {
    const file = path.join(path.dirname(pagePath), name);
    if (fs.existsSync(file)) app[name] = fs.readFileSync(file);
  }
  const requests = [];
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).slice(1);
    requests.push(name);
    const body = name in files ? files[name] : name === 'zimrona.html' ? page : app[name];
    if (typeof body === 'function') {
      body(request, response);
      return;
    }
    if (body === undefined) {
      response.writeHead(404);
      response.end();
      return;
    }
    const types = { html: 'text/html', js: 'text/javascript', svg: 'image/svg+xml',
                    png: 'image/png', webmanifest: 'application/manifest+json' };
    const type = types[name.substring(name.lastIndexOf('.') + 1)];
    response.writeHead(200, { 'Content-Type': type || 'application/octet-stream' });
    response.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}/`;
  return {
    base, url: base + 'zimrona.html', requests,
    close: () => new Promise((r) => {
      server.close(r);
      server.closeAllConnections();
    }),
  };
}

// --- Code page 862 and the screen's text. ---

const kGlyphs = {
  0x16: '\u25AC', 0xB3: '\u2502', 0xBA: '\u2551', 0xC4: '\u2500', 0xCD: '\u2550', 0xDA: '\u250C',
  0xBF: '\u2510', 0xC0: '\u2514', 0xD9: '\u2518', 0xC9: '\u2554', 0xBB: '\u2557', 0xC8: '\u255A',
  0xBC: '\u255D',
};

export function charOf(byte) {
  if (byte >= 0x80 && byte <= 0x9A) return String.fromCodePoint(0x5D0 + byte - 0x80);
  if (byte >= 0x20 && byte < 0x7F) return String.fromCharCode(byte);
  return kGlyphs[byte] || '\u00B7';
}

// The first topic's title of the bundled stories, as the settings screen shows it.
export function firstBundledTopic() {
  const start = bundledStories.indexOf(0xFE) + 1;
  const end = bundledStories.indexOf(0xFE, start);
  return [...bundledStories.subarray(start, end)].map(charOf).join('').trim();
}

// The browser a test file shares: launched before its tests and closed after them, with a server
// of no files of its own beside it when asked for. open(url) opens a fresh page on it with the
// file's own page options (its viewport).
export function sharedBrowser({ server: withServer = false, ...pageOptions } = {}) {
  const shared = { browser: null, server: null };
  before(async () => {
    shared.browser = await launch();
    if (withServer) shared.server = await serve({});
  });
  after(async () => {
    if (shared.server !== null) await shared.server.close();
    await shared.browser.close();
  });
  shared.open = (url, options = {}) =>
    openPage(shared.browser, url, { ...pageOptions, ...options });
  return shared;
}

// A fresh browser context on the page, its script errors kept in page.errors.
export async function openPage(browser, url, { init, ...options } = {}) {
  const context = await browser.newContext(options);
  if (init) await context.addInitScript(init);  // run in the page before its own scripts
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error));
  await page.goto(url);
  return page;
}

// Runs body with a server of the given files, closed afterwards whatever happens.
export async function withServer(files, body) {
  const server = await serve(files);
  try {
    await body(server);
  } finally {
    await server.close();
  }
}

// Hebrew text in reading order to code page 862 bytes as they stand in a file; the game's files
// keep their lines in visual order, so callers reverse what they write.
export function cp862(text) {
  return Buffer.from([...text].map((c) => {
    const code = c.codePointAt(0);
    if (code >= 0x5D0 && code <= 0x5EA) return 0x80 + code - 0x5D0;
    return code;
  }));
}

// A story file: topics of passages, each passage a title and its lines (reading order).
export function storyFile(topics) {
  const parts = [];
  const visual = (text) => cp862([...text].reverse().join(''));
  for (const topic of topics) {
    parts.push(Buffer.from([0xFE]), visual(topic.title), Buffer.from([0xFE]),
               Buffer.from(`      ${topic.passages.length}\r\n`));
    for (const passage of topic.passages) {
      parts.push(Buffer.from([0xFE, 0x50, 0xFE]), visual(passage.title), Buffer.from('\r\n'));
      for (const line of passage.lines) parts.push(visual(line), Buffer.from('\r\n'));
    }
  }
  return Buffer.concat(parts);
}

// A teacher file with the given topics disabled.
export function teacherFile({ topics = [] } = {}) {
  const bytes = Buffer.alloc(738);
  for (const t of topics) bytes[2 + (t >> 3)] |= 1 << (t & 7);
  return bytes;
}

// --- The screen through the page's test hook. ---

export async function screen(page) {
  const cells = await page.evaluate(() => window.zimrona && window.zimrona.cells());
  if (cells === null) return null;
  const rows = [];
  const attributes = [];
  for (let r = 0; r < 25; ++r) {
    let text = '';
    const row = [];
    for (let c = 0; c < cells.columns; ++c) {
      text += charOf(cells.bytes[2 * (r * cells.columns + c)]);
      row.push(cells.bytes[2 * (r * cells.columns + c) + 1]);
    }
    rows.push(text);
    attributes.push(row);
  }
  return { columns: cells.columns, rows, attributes, cursor: cells.cursor, bytes: cells.bytes,
           text: rows.join('\n') };
}

// Waits until the screen passes test (a text it contains, or a function of the screen).
export async function waitForScreen(page, test, timeout = 5000) {
  const check = typeof test === 'string' ? (s) => s.text.includes(test) : test;
  const until = Date.now() + timeout;
  let last = null;
  for (;;) {
    last = await screen(page);
    if (last !== null && check(last)) return last;
    if (Date.now() > until) {
      throw new Error(`the screen never showed ${test}:\n${last ? last.text : '(nothing yet)'}`);
    }
    await page.waitForTimeout(20);
  }
}

// The settings screen, drawn and waiting for keys (it throws away the keys typed while it builds).
export const kKeyLine = 'F1';
export async function settled(page) {
  await waitForScreen(page, (s) => s.columns === 80 && s.rows[24].includes(kKeyLine));
  await page.waitForFunction(() => window.zimrona.waiting);
  await page.waitForTimeout(300);
}

// A Hebrew key as a Hebrew keyboard layout sends it: the key, its place on the keyboard, its text.
export async function typeHebrew(page, letter, code) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: letter, code, text: letter,
                                             unmodifiedText: letter });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: letter, code });
  await cdp.detach();
}

// --- PNG, as Chromium writes its screenshots (8 bits a channel, not interlaced). ---

export function decodePng(buffer) {
  let offset = 8;
  let width = 0, height = 0, channels = 0;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('latin1', offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('unexpected PNG form');
      channels = { 2: 3, 6: 4 }[body[9]];
      if (channels === undefined) throw new Error('unexpected PNG colour type');
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 4);
  const previous = Buffer.alloc(stride);
  const line = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const source = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0;
      const b = previous[i];
      const c = i >= channels ? previous[i - channels] : 0;
      let predictor = 0;
      if (filter === 1) predictor = a;
      else if (filter === 2) predictor = b;
      else if (filter === 3) predictor = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (source[i] + predictor) & 0xFF;
    }
    for (let x = 0; x < width; ++x) {
      for (let k = 0; k < 3; ++k) out[4 * (y * width + x) + k] = line[x * channels + k];
      out[4 * (y * width + x) + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    line.copy(previous);
  }
  return { width, height, pixels: out };
}
