// The service worker: keeps every file of one build in a cache of its own, so the game starts and
// plays with the network off after one visit. The build fills in VERSION (a hash of all the
// files) and FILES, so a new build is a new worker with a new cache.
//
// A new version installs in the background while a page runs the old one; the old page keeps its
// worker and cache to the end. The new version takes over when no page of the old one is left,
// or at the next start of a page when that page is the only one (see app.js); the old caches go
// then.
'use strict';

const VERSION = '@VERSION@';
const FILES = @FILES@;
const PREFIX = 'bramble-dash-';
const CACHE = PREFIX + VERSION;

const scoped = (file) => new URL(file, self.registration.scope).href;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Revalidated against the browser's own cache: what the page has just downloaded is not
    // downloaded again.
    await Promise.all(FILES.map(async (file) => {
      if (await cache.match(scoped(file))) return;
      const response = await fetch(new Request(scoped(file), { cache: 'no-cache' }));
      if (!response.ok) throw new Error(`${file}: ${response.status}`);
      await cache.put(scoped(file), response);
    }));
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('message', (event) => {
  // A page about to start asks a waiting version to take over; it does when that page is the only
  // one open, so no running page ever sees its files change. The answer goes back on the port.
  if (!event.data || event.data.type !== 'start-if-alone') return;
  // (Outside the event's own lifetime: Chrome does not let a worker take over from within it.)
  self.clients.matchAll({ type: 'window', includeUncontrolled: true }).then((pages) => {
    const alone = pages.length <= 1;
    if (event.ports[0]) event.ports[0].postMessage({ takingOver: alone, version: VERSION });
    if (alone) self.skipWaiting();
  });
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // The page under any address of the scope (?level=1-1 included) is index.html.
    const key = request.mode === 'navigate' ? scoped('index.html') : request;
    const kept = await cache.match(key, { ignoreSearch: true });
    return kept || fetch(request);
  })());
});
