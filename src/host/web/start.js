// The game's start, the one script written into the page. The machine code lies in the page
// gzipped and in base64, the program's script as plain text, both in elements the browser neither
// runs nor parses. Here the machine code is inflated and compiled on the browser's own threads as
// the page goes on, and the script is handed to the browser as a file of its own, which it reads
// and compiles on another thread too: a script written into the page is compiled on the page's
// thread before anything else can happen there, and that was a slow machine's longest wait.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);

  // The page as it came, for the teachers' class page: taken before anything here changes it.
  window.zimronaPageAsLoaded = document.documentElement.cloneNode(true);

  function bytesOf(base64) {
    if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(base64);
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  function compiled() {
    const packed = bytesOf($('zimrona-machine-code').textContent.trim());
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
