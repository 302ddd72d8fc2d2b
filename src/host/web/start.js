// The game's start, the first script written into the page. The program's script lies in the page
// as plain text before it, the machine code in base64 after it, both in elements the browser
// neither runs nor parses. The script is handed to the browser as a file of its own, which it
// reads and compiles on another thread (a script written into the page is compiled on the page's
// thread before anything else can happen there, and that was a slow machine's longest wait); the
// machine code is compiled as soon as the page has read it, which the line after its element says
// (zimronaMachineCodeRead).
'use strict';

// Base64 as bytes, for the page's start, the page and the workshop alike; passes over white space
// (as both ways below do) and throws on any other character that is not base64.
function bytesOfBase64(text) {
  if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text);
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

(function () {
  const $ = (id) => document.getElementById(id);

  // The page as it came, for the teachers' class page: taken before anything here changes it, and
  // given the machine code's elements once they are read.
  const pageAsLoaded = document.documentElement.cloneNode(true);
  window.zimronaPageAsLoaded = pageAsLoaded;

  // The program takes it as its own machine code (Module.instantiateWasm, in page.js): at once
  // where it is compiled by the time the program's script has run, else once it is.
  let read = null;
  window.zimronaMachineCode = new Promise((resolve) => {
    read = resolve;
  });
  window.zimronaMachineCodeRead = () => {
    const code = $('zimrona-machine-code');
    pageAsLoaded.querySelector('body').append(code.cloneNode(true),
                                              document.currentScript.cloneNode(true));
    // Compiled here, on the page's thread: its functions are compiled at their first call, so this
    // is mostly the module's check, a few milliseconds; compiled on the browser's own threads, it
    // came back only as fast as the busy page's thread turned to the answer, on a slow machine
    // 30 ms later. A fault in the text rejects the promise as a fault in compiling would.
    read(new Promise((resolve) => {
      window.zimronaCompiled = new WebAssembly.Module(bytesOfBase64(code.textContent));
      resolve(window.zimronaCompiled);
    }));
  };
  window.zimronaMachineCode.catch(() => {
    // Said by the program, which waits for it.
  });

  const program = document.createElement('script');
  program.src = URL.createObjectURL(
      new Blob([$('zimrona-program').textContent], { type: 'text/javascript' }));
  // It runs once it is read, and the page's load waits for it. Its set-up changes the page only
  // once the machine code is compiled, so the copy above stays the page as it came.
  document.currentScript.after(program);
})();
