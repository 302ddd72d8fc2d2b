// The game's start, the one script written into the page. The machine code lies in the page
// gzipped and in base64, the program's script as plain text, both in elements the browser neither
// runs nor parses. Here the machine code is inflated and compiled on the browser's own threads as
// the page goes on, and the script is handed to the browser as a file of its own, which it reads
// and compiles on another thread too: a script written into the page is compiled on the page's
// thread before anything else can happen there, and that was a slow machine's longest wait.
'use strict';

// Base64 as bytes, for the page's start, the page and the workshop alike; throws on a character
// that is not base64.
function bytesOfBase64(text) {
  if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text);
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

(function () {
  const $ = (id) => document.getElementById(id);

  // The page as it came, for the teachers' class page: taken before anything here changes it.
  window.zimronaPageAsLoaded = document.documentElement.cloneNode(true);

  function compiled() {
    const packed = bytesOfBase64($('zimrona-machine-code').textContent.trim());
    const byHand = () => WebAssembly.compile(inflateGzip(packed));
    if (typeof DecompressionStream !== 'function' ||
        typeof WebAssembly.compileStreaming !== 'function') {
      return byHand();
    }
    const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
    return WebAssembly.compileStreaming(
        new Response(stream, { headers: { 'Content-Type': 'application/wasm' } }))
        .catch(byHand);
  }

  // The program takes it as its own machine code (Module.instantiateWasm, in page.js).
  window.zimronaMachineCode = Promise.resolve().then(compiled);

  const program = document.createElement('script');
  program.src = URL.createObjectURL(
      new Blob([$('zimrona-program').textContent], { type: 'text/javascript' }));
  // It runs once it is read (the elements before this one are there by then), and the page's load
  // waits for it.
  document.currentScript.after(program);
})();
