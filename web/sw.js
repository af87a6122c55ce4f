// Keeps the page's files for offline play. The build writes the version into the cache name, so
// a new build replaces the old copy once it is fetched.
const CACHE = "arrowstand-@VERSION@";
const FILES = ["./", "index.html", "arrowstand-data.js", "arrowstand.js", "arrowstand.wasm", "arrowstand.data",
               "arrowstand-sounds.js", "arrowstand-sounds.data", "atlas.png", "font.png", "manifest.webmanifest",
               "icons/icon-192.png", "icons/icon-512.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith("arrowstand-") && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// Our own files come from the cache first; anything else goes to the network as usual.
self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== self.location.origin) return;
  event.respondWith(caches.match(event.request, { ignoreSearch: true }).then((hit) => hit || fetch(event.request)));
});
