// The page's service worker: it keeps the page's files in a cache named by the project's
// version, so that the page starts with no network at all after the first visit. Every file is
// asked of the network first, the answer kept, and the cache answers only when the network does
// not: a new version of the page is what the next visit with a network gets, and its new service
// worker (another version, another cache) takes over at once and drops the old cache.
'use strict';
const CACHE = 'qav9j-@PROJECT_VERSION@';
// What the page needs to start and play, fetched when the service worker is installed.
const PAGE = [@QAV_WEB_OFFLINE_FILES@];
// Kept the first time the page fetches them: the conversion module, loaded only for a picture.
const LATER = ['convert.js', 'convert.wasm'];
const scope = new URL(self.registration.scope);
const kept = new Set(PAGE.concat(LATER).map((f) => new URL(f, scope).pathname));

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(PAGE.map((f) => new Request(f, { cache: 'reload' }))))
                .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('qav9j-') && n !== CACHE)
                                      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The page's own address, with or without its query (?land=NAME, ?seed=N), is index.html.
function keyOf(url) {
  const path = url.pathname === scope.pathname ? scope.pathname + 'index.html' : url.pathname;
  return kept.has(path) ? path : null;
}

self.addEventListener('fetch', (e) => {
  const url = new URL(e.request.url);
  if (e.request.method !== 'GET' || url.origin !== scope.origin) return;
  const key = keyOf(url);
  if (!key) return;
  e.respondWith(fetch(e.request).then((response) => {
    if (response.ok) {
      // Into this version's cache while it is there: a newer version drops it, and a page still
      // under this worker must not bring it back.
      const copy = response.clone();
      e.waitUntil(caches.has(CACHE).then((there) => there && caches.open(CACHE).then((c) => c.put(key, copy))));
    }
    return response;
  }, () => caches.open(CACHE).then((c) => c.match(key)).then((r) => r || Response.error())));
});
