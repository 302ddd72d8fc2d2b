// The built page made ASCII alone (ascii.js): node ascii_page.mjs ascii.js zimrona.html
import fs from 'node:fs';
import vm from 'node:vm';

const [asciiScript, page] = process.argv.slice(2);
const context = {};
vm.runInNewContext(fs.readFileSync(asciiScript, 'utf8'), context);
const ascii = context.asciiPage(fs.readFileSync(page, 'utf8'));
if (/[^\x00-\x7f]/.test(ascii)) throw new Error(`${page} is not ASCII alone`);
fs.writeFileSync(page, ascii);
