// The page's service worker: every file of one build in one cache, named after the build's
// content hash, so the game starts and plays with no network at all.
//
// Versions never mix. The build's script, module and data carry the hash in their names and
// the page names them, so a page only ever loads the files of its own build; and each worker
// answers only from its own cache. A new build's worker (the browser finds it when it checks
// this file, at each visit) first stores all of its files; only when every one arrived does it
// wait to take over, and the page running the old build tells it to go ahead once the game has
// started (everything the old page needs is loaded by then). It then deletes the old caches,
// and the next visit runs the new build. If any file fails to arrive the new worker is dropped
// with its half-filled cache, and the old one goes on serving the old build.
//
// scripts/web's build fills in the two names below (web/tools/finish_site.py).
'use strict';

const build = '__GUNRUSH_BUILD__';
const files = __GUNRUSH_FILES__;

const cacheName = `gunrush-${build}`;
const cachePrefix = 'gunrush-';
const scope = new URL('./', self.registration.scope);
const page = new URL('index.html', scope).href;

async function storeBuild() {
  const cache = await caches.open(cacheName);
  try {
    // Past the browser's HTTP cache: a file left there by an older visit must not be taken
    // for this build's.
    await cache.addAll(files.map((file) => new Request(new URL(file, scope), { cache: 'no-cache' })));
  } catch (error) {
    await caches.delete(cacheName);
    throw error;
  }
}

async function dropOldBuilds() {
  for (const key of await caches.keys()) {
    if (key.startsWith(cachePrefix) && key !== cacheName) await caches.delete(key);
  }
  await self.clients.claim();
}

self.addEventListener('install', (event) => {
  event.waitUntil(storeBuild());
});

self.addEventListener('activate', (event) => {
  event.waitUntil(dropOldBuilds());
});

self.addEventListener('message', (event) => {
  if (event.data === 'gunrush:take-over') self.skipWaiting();
});

function isPageAddress(url) {
  return url.href.split(/[?#]/)[0] === scope.href || url.href.split(/[?#]/)[0] === page;
}

async function fromCache(request, url) {
  const cache = await caches.open(cacheName);
  // The page with any query ("?seed=7") is the one page.
  const cached = isPageAddress(url) ? await cache.match(page) : await cache.match(request);
  return cached ?? fetch(request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== scope.origin || !url.href.startsWith(scope.href)) return;
  event.respondWith(fromCache(request, url));
});
