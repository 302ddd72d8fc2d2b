// The game's files a server may hold beside the page, asked for first of all, as the page's head is
// read, and read as they come, so that they are in by the time the program starts (fetchServed in
// page.js takes each answer and the file's bytes). Browsers refuse fetches from file://.
'use strict';

window.zimronaServed = {};
// Network mode (?LIMKOS=...), which the page's script reads here too: it looks for the teacher
// file in the network's folder as well.
window.zimronaNetworkMode = (new URLSearchParams(location.search).get('LIMKOS') || '') !== '';
(function () {
  if (location.protocol === 'file:') return;
  const names = ['stories.dat', 'teacher.def'];
  if (window.zimronaNetworkMode) names.push('qelt/heb/teacher.def');
  for (const name of names) {
    const abort = new AbortController();
    const answer = fetch(name, { cache: 'no-cache', signal: abort.signal })
        .then(async (response) => ({
          response,
          bytes: response.ok ? new Uint8Array(await response.arrayBuffer()) : null,
        }));
    answer.catch(() => {
      // Said by the page, which waits for it.
    });
    window.zimronaServed[name] = { abort, answer };
  }
})();
