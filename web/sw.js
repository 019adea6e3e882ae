// The page's service worker: it keeps one whole build of the game for offline play and replaces it
// whole when a new build is served, so that a page never runs a mix of two builds.
//
// web/stamp.js writes the two lines below: every file of the build with its SHA-256, and the
// cache's name, derived from that list. A new build is a new list, so a new worker: it fetches
// every file and checks each against its hash (a server halfway through copying a build, or a
// stale copy in between, fails the install, and the build kept so far stays), then takes over and
// drops the older caches.
//
// The page itself (index.html) comes from the network while there is one, so that the next load
// after a new build runs it; offline, or when the network does not answer in time, from the cache.
// The page asks for the game's files by hash (`lumora.wasm?v=<sha256>`): such a request is served
// from a cache that holds exactly that file, or from the network checked against that hash.
const BUILD = {};
const CACHE = "lumora-unstamped";

const kPrefix = "lumora-";
// How long a load waits for the network to send the page before it starts the kept build.
const kNetworkWaitMs = 4000;
const scope = new URL(self.registration.scope);

const listed = (name) => Object.prototype.hasOwnProperty.call(BUILD, name);
const isHash = (v) => /^[0-9a-f]{64}$/.test(v);
// A hex SHA-256 as the fetch's integrity metadata ("sha256-<base64>").
function integrity(hex) {
  let bin = "";
  for (let i = 0; i < hex.length; i += 2) bin += String.fromCharCode(parseInt(hex.slice(i, i + 2), 16));
  return "sha256-" + btoa(bin);
}
const keyOf = (name, hash) => new URL(encodeURI(name) + "?v=" + hash, scope).href;

// The file by its hash, from the network, refused unless it has exactly that content. The HTTP
// cache may answer (the name carries the hash); a wrong copy there is fetched once more afresh.
async function fetchChecked(name, hash) {
  const url = keyOf(name, hash);
  const options = { integrity: integrity(hash), credentials: "same-origin" };
  let response;
  try {
    response = await fetch(url, options);
  } catch (e) {
    response = await fetch(url, { ...options, cache: "reload" });
  }
  if (!response.ok) throw new Error(`${name}: ${response.status}`);
  return response;
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    try {
      await Promise.all(Object.entries(BUILD).map(async ([name, hash]) => {
        if (await cache.match(keyOf(name, hash))) return;
        await cache.put(keyOf(name, hash), await fetchChecked(name, hash));
      }));
    } catch (e) {
      await caches.delete(CACHE); // never half a build
      throw e;
    }
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith(kPrefix) && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

const kept = (name) => (listed(name) ? caches.match(keyOf(name, BUILD[name]), { cacheName: CACHE }) : undefined);

async function page(url, name) {
  try {
    const response = await Promise.race([
      fetch(url.href, { cache: "no-cache", credentials: "same-origin" }),
      new Promise((_, reject) => setTimeout(() => reject(new Error("no answer")), kNetworkWaitMs)),
    ]);
    if (response.ok) return response;
    return (await kept(name)) || response;
  } catch (e) {
    return (await kept(name)) || Response.error();
  }
}

async function file(request, name, hash) {
  if (hash) {
    const hit = await caches.match(keyOf(name, hash));
    if (hit) return hit;
    if (isHash(hash)) return fetchChecked(name, hash);
    return fetch(request);
  }
  return (await kept(name)) || fetch(request);
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  let name;
  try {
    name = decodeURIComponent(url.pathname.slice(scope.pathname.length)) || "index.html";
  } catch (e) {
    return;
  }
  if (request.mode === "navigate" && (name === "index.html" || listed(name))) {
    event.respondWith(page(url, name));
  } else if (listed(name)) {
    event.respondWith(file(request, name, url.searchParams.get("v")));
  }
});
