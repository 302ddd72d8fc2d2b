// The page in ASCII alone (src/host/web/ascii.js): the built page and what the function makes of
// HTML, scripts and data, which must mean what they meant.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

import { pagePath } from './support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const context = {};
vm.runInNewContext(fs.readFileSync(path.join(here, '../../src/host/web/ascii.js'), 'utf8'),
                   context);
const { asciiPage } = context;

describe('the page in ASCII alone', () => {
  test('the built page holds nothing else', () => {
    const page = fs.readFileSync(pagePath, 'utf8');
    assert.ok(!/[^\x00-\x7f]/.test(page), page.match(/.{0,40}[^\x00-\x7f].{0,40}/)?.[0]);
  });

  const cases = [
    ['text and attributes', '<p title="מסך">שלום</p>', '<p title="&#x5de;&#x5e1;&#x5da;">' +
     '&#x5e9;&#x5dc;&#x5d5;&#x5dd;</p>'],
    ['a character beyond 16 bits', '<p>😀</p>', '<p>&#x1f600;</p>'],
    ['a script\'s strings and comments', '<script>const s = \'א\\n\'; // ב\n</script>',
     '<script>const s = \'\\u05d0\\n\'; // \\u05d1\n</script>'],
    ['data, its end tag in capitals', '<SCRIPT type="application/json">{"n":"ג😀"}</SCRIPT>é',
     '<SCRIPT type="application/json">{"n":"\\u05d2\\ud83d\\ude00"}</SCRIPT>&#xe9;'],
  ];
  for (const [name, html, ascii] of cases) {
    test(`${name} mean what they meant`, () => assert.equal(asciiPage(html), ascii));
  }

  test('the data and the script still read as they did', () => {
    const json = asciiPage('<script>{"name":"כיתה ג2 😀"}</script>').slice(8, -9);
    assert.deepEqual(JSON.parse(json), { name: 'כיתה ג2 😀' });
    const script = asciiPage('<script>`תבנית ${1 + 1}`</script>').slice(8, -9);
    assert.equal(vm.runInNewContext(script), 'תבנית 2');
  });

  test('refuses a script that escapes such a character itself', () => {
    assert.throws(() => asciiPage('<script>"\\א"</script>'), /escapes/);
  });
});
