// The page in ASCII alone, its meaning unchanged: every other character as a character reference
// in the HTML, and as a \u escape in a script's or a data element's text (where references are not
// read). A page of ASCII alone the browser decodes, scans and parses as 8-bit text, a tenth faster
// to the first screen on a slow machine; the build makes the game's page so (ascii_page.mjs), and
// the workshop, whose script it is part of, its class pages. Throws where a script escapes such a
// character with a backslash of its own, whose meaning a \u escape would change.
'use strict';

function asciiPage(html) {
  const outside = (text) => text.replace(/[^\x00-\x7f]/gu,
                                         (c) => `&#x${c.codePointAt(0).toString(16)};`);
  const inside = (text) => text.replace(/(\\*)([^\x00-\x7f])/g, (all, slashes, c) => {
    if (slashes.length % 2 === 1) throw new Error('a script escapes a character outside ASCII');
    return slashes + '\\u' + c.charCodeAt(0).toString(16).padStart(4, '0');
  });
  const lower = html.toLowerCase();
  const open = /<script\b[^>]*>/gi;
  let out = '';
  let at = 0;
  for (let tag = open.exec(html); tag !== null; tag = open.exec(html)) {
    let end = lower.indexOf('<\/script', open.lastIndex);
    if (end < 0) end = html.length;
    out += outside(html.slice(at, open.lastIndex)) + inside(html.slice(open.lastIndex, end));
    at = end;
    open.lastIndex = end;
  }
  return out + outside(html.slice(at));
}
