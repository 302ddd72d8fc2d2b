// The page's own gzip inflater (src/host/web/inflate.js), which starts the game in a browser
// without a decompressor of its own, held against node's zlib.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';
import zlib from 'node:zlib';

import { pagePath } from './support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const sandbox = { Uint8Array, Uint16Array, Error };
vm.runInNewContext(fs.readFileSync(path.join(here, '../../src/host/web/inflate.js'), 'utf8'),
                   sandbox);
const { inflateGzip } = sandbox;

const stories = fs.readFileSync(path.join(here, '../../data/stories.txt'));
// Repeats at every distance up to the window's 32 KB, runs longer than one copy's 258 bytes.
const far = Buffer.concat([crypto.randomBytes(40000), Buffer.alloc(3000, 7)]);
far.copy(far, 32768 + 100, 100, 5000);

describe('the page\'s inflater', () => {
  const cases = [
    ['nothing', Buffer.alloc(0), {}],
    ['one byte', Buffer.from('x'), {}],
    ['Hebrew stories, best compression', stories, { level: 9 }],
    ['Hebrew stories, fixed codes only', stories, { strategy: zlib.constants.Z_FIXED }],
    ['stored blocks only', stories, { level: 0 }],
    ['random bytes', crypto.randomBytes(100000), { level: 9 }],
    ['far repeats and long runs', far, { level: 9 }],
    ['small blocks of changing codes', stories, { level: 6, memLevel: 1 }],
  ];
  for (const [name, data, options] of cases) {
    test(`gives back ${name} as zlib packed it`, () => {
      const inflated = inflateGzip(new Uint8Array(zlib.gzipSync(data, options)));
      assert.equal(Buffer.compare(Buffer.from(inflated), data), 0);
    });
  }

  test('gives back the game\'s own machine code, as gzip packed it into the page', () => {
    const html = fs.readFileSync(pagePath, 'utf8');
    const packed = html.match(/id="zimrona-machine-code">([^<]*)</)[1];
    const bytes = new Uint8Array(Buffer.from(packed, 'base64'));
    const inflated = Buffer.from(inflateGzip(bytes));
    assert.equal(Buffer.compare(inflated, zlib.gunzipSync(bytes)), 0);
    assert.equal(inflated.subarray(0, 4).toString('latin1'), '\0asm');
  });

  test('refuses what is not gzip, is cut short or is damaged', () => {
    const packed = zlib.gzipSync(stories);
    const damaged = Buffer.from(packed);
    for (let i = 20; i < damaged.length - 8; i += 97) damaged[i] ^= 0x55;
    const bad = [
      Buffer.from('not gzip at all, just words'),
      packed.subarray(0, packed.length / 2),
      Buffer.concat([packed.subarray(0, packed.length - 4), Buffer.from([0, 0, 1, 0])]),
      damaged,
    ];
    for (const data of bad) assert.throws(() => inflateGzip(new Uint8Array(data)), Error);
  });
});
