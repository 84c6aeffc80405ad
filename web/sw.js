// The page's service worker: keeps one whole version of the site on the device, so that GADGEL starts and plays
// with no network, and takes a new version only at a start, never mixing the files of two.
//
// web/offline.py writes the site's sw.js from this file, filling in VERSION (from the hash of every file's
// content) and FILES (each file of the build with its SHA-256 and its group). A new build is thus a new sw.js,
// which is what makes the browser install it.
//
// - Install: every file of the group "core" (page, program, manifest, icons) and the art density packages the
//   previous version kept on this device, each fetched from the server and kept only when its bytes are this
//   version's (a server that has moved on meanwhile fails the install; the browser tries again at a later visit).
// - The density packages ("d1", "d2") are kept only where they are used: the page tells the worker which one it
//   loads, and a package is also kept the first time the page fetches it through the worker. So are the
//   packages of the robot's lines in each other language ("lines-de", ...): kept once the app has spoken it.
// - Fetch: a file of this version comes from this version's cache; anything else (the licences, the source kit)
//   goes to the network.
// - A new version waits while a page of the old one is open. A page that is starting (nothing of the program
//   loaded yet) and is the only one asks it to take over and then loads itself again; the new version's cache
//   replaces the old one's.
'use strict';

const VERSION = '@VERSION@';
const FILES = /*@FILES@*/[];
const CACHE = 'gadgel-' + VERSION;

const scope = self.registration.scope;
const byUrl = new Map(FILES.map((f) => [new URL(f.url, scope).href, f]));
const INDEX = new URL('index.html', scope).href;

async function sha256(buffer) {
  const d = new Uint8Array(await crypto.subtle.digest('SHA-256', buffer));
  return Array.from(d, (b) => b.toString(16).padStart(2, '0')).join('');
}

// One file of this version from the server (asked again, so a stale copy in the HTTP cache is not taken on
// trust), as a response to keep; throws when the server's bytes are not this version's.
async function fetchChecked(f) {
  const url = new URL(f.url, scope).href;
  const r = await fetch(url, { cache: 'no-cache', credentials: 'same-origin' });
  if (!r.ok) throw new Error(`${f.url}: the server answered ${r.status}`);
  const body = await r.arrayBuffer();
  const got = await sha256(body);
  if (got !== f.sha256) throw new Error(`${f.url}: the server has another version of it`);
  return new Response(body, { status: 200, headers: r.headers });
}

async function keepGroups(groups) {
  const cache = await caches.open(CACHE);
  for (const f of FILES) {
    if (!groups.has(f.group)) continue;
    const url = new URL(f.url, scope).href;
    if (await cache.match(url)) continue;   // an earlier, interrupted install already has it
    await cache.put(url, await fetchChecked(f));
  }
}

// The groups the caches of older versions hold beside "core": the density package this device uses.
async function groupsKeptBefore() {
  const groups = new Set();
  for (const name of await caches.keys()) {
    if (!name.startsWith('gadgel-') || name === CACHE) continue;
    const cache = await caches.open(name);
    for (const req of await cache.keys()) {
      const f = byUrl.get(req.url);
      if (f && f.group !== 'core') groups.add(f.group);
    }
  }
  return groups;
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const groups = await groupsKeptBefore();
    groups.add('core');
    await keepGroups(groups);
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('gadgel-') && name !== CACHE) await caches.delete(name);
    // The first version takes the page that installed it, so that it can keep that page's density package.
    await self.clients.claim();
  })());
});

self.addEventListener('message', (event) => {
  const m = event.data || {};
  if (m.type === 'keep' && (m.density === 1 || m.density === 2)) {
    event.waitUntil(keepGroups(new Set(['d' + m.density])).catch((e) => console.log('GADGEL offline copy: ' + e.message)));
  } else if (m.type === 'take-over') {
    // Only for a page that is the only one open: another page of the old version may still fetch its files.
    // The page is told what was found, for its log.
    event.waitUntil(self.clients.matchAll({ type: 'window', includeUncontrolled: true }).then((open) => {
      if (event.source) event.source.postMessage({ type: 'take-over', open: open.map((c) => c.url) });
      if (open.length <= 1) self.skipWaiting();
    }));
  }
});

self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET') return;
  const url = new URL(req.url);
  let key = url.origin + url.pathname;   // the page's own query (?clock=...) does not change the file
  if (req.mode === 'navigate' && key === scope) key = INDEX;
  const f = byUrl.get(key);
  if (!f) return;   // not a file of the app: the network, as without a worker
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(key);
    if (hit) return hit;
    // Not kept yet (a density package this device had not used): from the server, kept when it is this version's.
    try {
      const r = await fetchChecked(f);
      await cache.put(key, r.clone());
      return r;
    } catch (e) {
      console.log('GADGEL offline copy: ' + e.message);
      return Response.error();
    }
  })());
});
