// The service worker: the page, its scripts and the module are kept at the first visit, so that
// the page opens and checks without a network. A file whose name carries its hash never changes
// and comes from the cache; every other file is asked of the network first, so that an update is
// seen at once, and taken from the cache when there is no network.
const PAGE = ['./', 'page.css', 'page.js', 'service.js', 'device.js', 'rules.js', 'mend.js',
  'trusted.js', 'worker.js', 'favicon.svg', 'pravik.mjs', 'pravik-module.mjs', 'pravik-files.json'];
const CACHE = 'pravik-page';

// The module's files as the worker asks for them: by hashed name, or by name and hash.
async function moduleFiles() {
  try {
    const response = await fetch('pravik-files.json', { cache: 'no-store' });
    const files = response.ok ? await response.json() : {};
    return Object.entries(files).map(([name, entry]) => (entry.includes('.') ? entry : name + '?' + entry));
  } catch (e) {
    return [];
  }
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // A file the site does not serve (the module, where it is not installed) is left out.
    await Promise.all([...PAGE, ...await moduleFiles()].map((name) => cache.add(name).catch(() => {})));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

// A hash in the name or as the whole query.
const HASHED = /\.[0-9a-f]{8,}\.[a-z]+$|\?[0-9a-f]{8,}$/;

async function answer(request) {
  const cache = await caches.open(CACHE);
  const url = new URL(request.url);
  if (HASHED.test(url.pathname + url.search)) {
    const kept = await cache.match(request);
    if (kept)
      return kept;
  }
  try {
    const response = await fetch(request);
    if (response.ok)
      cache.put(request, response.clone());
    return response;
  } catch (error) {
    const kept = await cache.match(request, { ignoreSearch: true });
    if (kept)
      return kept;
    throw error;
  }
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  // Photos go to the server as they are; only the page's own files are kept.
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin)
    return;
  event.respondWith(answer(request));
});
