// The installed page's helper: every file of the page's folder comes from the server when it
// answers and from the last answer kept otherwise, so the game plays on without the server. Only
// a served page has one (a page opened from a file stays the one file it is).
'use strict';

const kCache = 'zimrona';
// The page itself, by the name it was opened with, and what goes with it.
const kPage = new URL(location.href).searchParams.get('page') || 'zimrona.html';
const kGameFiles = ['stories.dat', 'teacher.def', 'qelt/heb/teacher.def'];
const kIcons = ['zimrona.webmanifest', 'zimrona.svg', 'zimrona-192.png', 'zimrona-512.png'];

// A file's missing (404) is an answer worth keeping too: offline, the game then plays as it did.
const keep = (response) => response.ok || response.status === 404;
const address = (request) => {
  const url = new URL(request.url);
  url.search = '';  // ?LIMKOS=1 and ?scale=whole are the same page
  return url.href;
};

async function store(name, needed = false) {
  const cache = await caches.open(kCache);
  const response = await fetch(name, { cache: 'no-cache' });
  if (needed && !response.ok) throw new Error(`${name}: ${response.status}`);
  if (keep(response)) await cache.put(new URL(name, location.href).href, response);
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    await store(kPage, true);  // without it the page cannot play offline: the install fails
    await Promise.allSettled([...kGameFiles, ...kIcons].map((name) => store(name)));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith((async () => {
    try {
      const response = await fetch(request);
      if (keep(response)) {
        const copy = response.clone();
        event.waitUntil(caches.open(kCache).then((cache) => cache.put(address(request), copy)));
      }
      return response;
    } catch (error) {
      const kept = await caches.match(address(request));
      if (kept !== undefined) return kept;
      throw error;
    }
  })());
});
