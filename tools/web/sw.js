// The page's service worker. It keeps the game's files in a cache named after this build, so
// the game starts without a network after the first visit, and it adds the cross-origin
// isolation headers to every response it serves: the game's threads need a cross-origin
// isolated page, which a static host that sends no such headers cannot give. The build writes
// the version and the list of files.
'use strict';
const kVersion = '@ORBICLAST_PAGE_VERSION@';
const kFiles = [@ORBICLAST_PAGE_FILES@];
const kCache = `orbiclast-${kVersion}`;

self.addEventListener('install', (event) => {
  // 'reload': a static host's long-lived HTTP cache must not hand back an older build's files.
  event.waitUntil(caches.open(kCache)
                      .then((cache) => cache.addAll(kFiles.map((f) => new Request(f, { cache: 'reload' }))))
                      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
                      .then((names) => Promise.all(names.filter((n) => n.startsWith('orbiclast-') && n !== kCache)
                                                        .map((n) => caches.delete(n))))
                      .then(() => self.clients.claim()));
});

function isolated(response) {
  // Opaque responses cannot be rebuilt, and need no headers: the page asks only its own origin.
  if (response.status === 0) return response;
  const headers = new Headers(response.headers);
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
}

async function respond(request) {
  const cache = await caches.open(kCache);
  // The page's URL parameters (a replay script, a frame count) do not change its files.
  const cached = await cache.match(request, { ignoreSearch: true });
  return isolated(cached || await fetch(request));
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(respond(request));
});
