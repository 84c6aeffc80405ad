// The page as a family's device meets it: installed from the browser, played without the network, updated,
// hidden and shown, loaded slowly, with a damaged save file. Run by check.js on its own server, whose build
// can be swapped and whose network can be cut.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { launch } = require('./browser');

// Installed before the page's scripts: every microphone track the page is given, every ScriptProcessorNode
// made, so that the check can tell the capture was let go and the deprecated node never used.
const PROBE = `(() => {
  const probe = window.gadgelProbe = { tracks: [], scriptProcessors: 0 };
  const md = navigator.mediaDevices;
  if (md && md.getUserMedia) {
    const gum = md.getUserMedia.bind(md);
    md.getUserMedia = (c) => gum(c).then((s) => { s.getTracks().forEach((t) => probe.tracks.push(t)); return s; });
  }
  const sp = BaseAudioContext.prototype.createScriptProcessor;
  BaseAudioContext.prototype.createScriptProcessor = function (...a) { probe.scriptProcessors++; return sp.apply(this, a); };
})();`;

const liveTracks = (page) => page.evaluate(() => gadgelProbe.tracks.filter((t) => t.readyState === 'live').length);
const logHas = (page, re) => page.evaluate((src) => gadgelPage.log.some((l) => new RegExp(src).test(l)), re.source);
const dumpOf = (page) => page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._gadgel_dump())));
const advance = (page, ms) => page.evaluate((n) => { for (let t = 0; t < n; t += 100) Module._gadgel_advance(Math.min(100, n - t)); }, ms);

async function until(page, fn, arg, timeout) {
  return page.waitForFunction(fn, { timeout, polling: 200 }, arg).then(() => true, () => false);
}

// The page's own build mark (a second build carries one in its page and one in its program).
const buildMarks = (page) => page.evaluate(() => ({
  page: (document.querySelector('meta[name="gadgel-build"]') || {}).content || 'A',
  program: window.gadgelBuildMark || 'A' }));

async function tapStart(page, viewport) {
  await page.waitForFunction('window.gadgelPage && window.gadgelPage.runtimeReady', { timeout: 60000 });
  await page.touchscreen.tap(Math.floor(viewport.width / 2), Math.floor(viewport.height / 3));
  await page.waitForFunction('window.gadgelPage.started', { timeout: 10000 });
}

// A second build: the first with a mark in its page and in its program, and its own service worker.
function secondBuild(site, dir) {
  fs.rmSync(dir, { recursive: true, force: true });
  fs.cpSync(site, dir, { recursive: true });
  const index = path.join(dir, 'index.html');
  fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('<title>', '<meta name="gadgel-build" content="B">\n<title>'));
  fs.appendFileSync(path.join(dir, 'gadgel.js'), '\nwindow.gadgelBuildMark = "B";\n');
  execFileSync('python3', [path.join(__dirname, '..', '..', 'web', 'offline.py'), dir,
                           path.join(__dirname, '..', '..', 'web', 'sw.js')]);
}

async function installableRun(opts, fails, profile, server) {
  const site = server.site;
  const base = `http://127.0.0.1:${server.address().port}/`;
  const stepped = `${base}?clock=manual&seed=7`;
  // A phone at ratio 3 (390 x 844 points): its screen is 1170 x 2532 pixels, so it takes the finer art.
  const viewport = { width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
  const browser = await launch(opts, profile, []);
  try {
    let page = await browser.newPage();
    await page.setViewport(viewport);
    await page.evaluateOnNewDocument(PROBE);
    page.on('pageerror', (e) => console.log('page error:', e && e.message));
    const cdp = await page.createCDPSession();

    // 1. First visit on a slow network (20 Mbit/s): a tap on the start screen before the program is in keeps
    //    the start screen up with the share loaded so far.
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 40,
      downloadThroughput: 20e6 / 8, uploadThroughput: 5e6 / 8 });
    await page.goto(base, { waitUntil: 'domcontentloaded' });
    await page.waitForSelector('#start');
    await new Promise((r) => setTimeout(r, 300));
    await page.touchscreen.tap(Math.floor(viewport.width / 2), Math.floor(viewport.height / 3));
    const seen = new Set();
    let startShown = true;
    while (!(await page.evaluate(() => gadgelPage.started))) {
      const s = await page.evaluate(() => ({ p: gadgelPage.progress, shown: !document.getElementById('start').hidden,
        text: document.getElementById('loading').textContent }));
      if (s.p !== undefined) seen.add(s.p);
      if (!s.shown || !/\d+ %/.test(s.text)) startShown = startShown && (s.p === 100);
      await new Promise((r) => setTimeout(r, 150));
    }
    const between = [...seen].filter((p) => p > 0 && p < 100);
    fails.check(startShown && between.length >= 2,
                `slow network: while the program and art load, the start screen shows the progress (${[...seen].sort((a, b) => a - b).join(', ')} %)`);
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });

    // 2. The page's own files: the favicon is there, and no loader names a folder of the building machine.
    const favicon = await page.evaluate(() => fetch('favicon.ico').then((r) => `${r.status} ${r.headers.get('content-type')}`));
    fails.check(/^200 image\//.test(favicon), `the favicon is served (${favicon})`);
    // (the checkout, the site folder, the cache the C libraries are built in)
    const machineFolders = [path.resolve(__dirname, '..', '..'), path.resolve(site.dir), path.join(os.homedir(), '.cache'),
                            'wasm-src-'];
    const machinePaths = ['gadgel-d1.js', 'gadgel-d2.js', 'gadgel.js', 'gadgel.wasm'].filter((f) => {
      const text = fs.readFileSync(path.join(site.dir, f), 'latin1');
      return machineFolders.some((m) => text.includes(m));
    });
    fails.check(machinePaths.length === 0, `the loaders and the program carry no build machine's folders (${machinePaths.join(', ') || 'none'})`);

    // 3. The sound: on an AudioWorklet, no ScriptProcessorNode made.
    const worklet = await until(page, () => gadgelPage.log.some((l) => /Audio: output on an AudioWorklet/.test(l)), null, 20000);
    const sps = await page.evaluate(() => gadgelProbe.scriptProcessors);
    fails.check(worklet && sps === 0, `the sound plays through an AudioWorklet (ScriptProcessorNodes made: ${sps})`);

    // 4. Hidden means background at once: the app is told, the microphone's tracks are stopped; shown again,
    //    the app is back in the foreground and listens again.
    const listening = await until(page, () => gadgelProbe.tracks.some((t) => t.readyState === 'live') &&
      gadgelPage.log.some((l) => /Microphone: capture on/.test(l)), null, 30000);
    const other = await browser.newPage();
    await other.bringToFront();
    const hidden = await until(page, () => document.visibilityState === 'hidden', null, 5000);
    await new Promise((r) => setTimeout(r, 500));
    const liveHidden = await liveTracks(page);
    const toldHidden = await logHas(page, /Main: deactivated/);
    fails.check(listening && hidden && liveHidden === 0 && toldHidden,
                `hidden: the app is in the background and the microphone let go (listening first: ${listening}, ` +
                `hidden: ${hidden}, live tracks: ${liveHidden}, app told: ${toldHidden})`);
    await page.bringToFront();
    await other.close();
    const back = await until(page, () => gadgelPage.log.some((l) => /Main: activated|the microphone resumes/.test(l)) &&
      gadgelProbe.tracks.some((t) => t.readyState === 'live'), null, 10000);
    fails.check(back, 'shown again: the app is in the foreground and the microphone is taken again');

    // 5. Installable: the manifest has no errors and Chromium finds nothing against installing.
    await until(page, () => navigator.serviceWorker.controller !== null, null, 30000);
    const manifest = await cdp.send('Page.getAppManifest');
    const installability = await cdp.send('Page.getInstallabilityErrors');
    const errs = [...(manifest.errors || []).map((e) => e.message), ...installability.installabilityErrors.map((e) => e.errorId)];
    fails.check(manifest.url && errs.length === 0, `installable: manifest ${manifest.url ? 'found' : 'missing'}, errors ${JSON.stringify(errs)}`);

    // 6. The offline copy: everything this phone plays with, and not the other density's package.
    const cached = async () => page.evaluate(async () => {
      const names = (await caches.keys()).filter((n) => n.startsWith('gadgel-'));
      const files = [];
      for (const n of names) for (const r of await (await caches.open(n)).keys()) files.push(new URL(r.url).pathname.slice(1));
      return { names, files };
    });
    await until(page, async () => {
      for (const n of await caches.keys()) if (await (await caches.open(n)).match('gadgel-d2.data')) return true;
      return false;
    }, null, 30000);
    const kept = await cached();
    fails.check(kept.names.length === 1 && kept.files.includes('gadgel-d2.data') && kept.files.includes('gadgel.wasm') &&
                !kept.files.includes('gadgel-d1.data'),
                `offline copy: one version, this density only (${kept.names.join(', ')}: ${kept.files.sort().join(' ')})`);
    await page.waitForFunction('Module.gadgelStorageSettled()', { timeout: 10000 });
    const savedBefore = await page.evaluate(() => Array.from(FS.readFile('/gadgel/TalkingGadgel.obj')).join(','));

    // 7. No network at all: the page starts, plays (the HUD's info button opens the menu) and finds its save file.
    site.down = true;
    await page.setOfflineMode(true);
    await page.goto(stepped, { waitUntil: 'load' });
    await tapStart(page, viewport);
    await advance(page, 14000);
    const info = await page.evaluate(() => Module.UTF8ToString(Module.ccall('gadgel_aim', 'number', ['string', 'string'], ['info_mc', ''])));
    let opened = false;
    if (info) {
      const [x, y] = info.split(' ').map(Number);
      await page.touchscreen.tap(x / 3, y / 3);
      await advance(page, 1000);
      opened = (await dumpOf(page)).open.includes('info');
    }
    const savedOffline = await page.evaluate(() => { try { return Array.from(FS.readFile('/gadgel/TalkingGadgel.obj')).join(','); } catch (e) { return null; } });
    fails.check(opened && savedOffline === savedBefore,
                `offline reload: starts, plays (info menu ${opened ? 'opened' : 'not opened'}) and keeps its save file ` +
                `(${savedOffline === savedBefore ? 'the same bytes' : 'changed or missing'})`);
    site.down = false;
    await page.setOfflineMode(false);

    // 8. An update: a second build is served. The visit that finds it plays the old version while the new one
    //    installs; the app's next start (a new window, as when it is started again from the home screen) plays
    //    the new one, page and program alike; the old version's files are gone.
    const second = path.join(opts.out, 'second-build');
    secondBuild(site.dir, second);
    const firstDir = site.dir;
    site.dir = second;
    await page.goto(stepped, { waitUntil: 'load' });
    await tapStart(page, viewport);
    const installed = await until(page, async () => { const r = await navigator.serviceWorker.getRegistration(); return !!(r && r.waiting); }, null, 60000);
    const during = await buildMarks(page);
    await page.close();
    page = await browser.newPage();
    await page.setViewport(viewport);
    await page.goto(stepped, { waitUntil: 'load' });
    await tapStart(page, viewport);
    const after = await buildMarks(page);
    const versions = await cached();
    fails.check(installed && during.page === 'A' && during.program === 'A' && after.page === 'B' && after.program === 'B' &&
                versions.names.length === 1,
                `update: the old version plays while the new one installs (${during.page}/${during.program}), the next start ` +
                `plays the new one (${after.page}/${after.program}), one version kept (${versions.names.join(', ')})`);
    const savedAfter = await page.evaluate(() => { try { return FS.readFile('/gadgel/TalkingGadgel.obj').length; } catch (e) { return 0; } });
    fails.check(savedAfter > 0, 'update: the save file is still there');
    site.dir = firstDir;

    // 9. After landscape, back in portrait: the canvas fills the screen again from the top.
    await page.setViewport({ ...viewport, width: viewport.height, height: viewport.width });
    await advance(page, 200);
    await page.setViewport(viewport);
    await advance(page, 200);
    const fit = await page.evaluate(() => { const r = document.getElementById('canvas').getBoundingClientRect();
      return { top: r.top, height: r.height, inner: innerHeight, scrollY }; });
    await page.screenshot({ path: path.join(opts.out, 'portrait-again.png') });
    fails.check(fit.top === 0 && fit.scrollY === 0 && Math.abs(fit.height - fit.inner) < 1,
                `portrait after landscape: the canvas starts at the top and fills the height (${JSON.stringify(fit)})`);
    await page.close();
  } finally {
    await browser.close();
  }
}

// A damaged save file, of each kind: the app keeps the damaged copy aside, and what it writes afterwards still
// reaches IndexedDB (found again at the next start, with no write-back failing).
async function damagedSaveRun(opts, fails, profile, base) {
  const viewport = { width: 540, height: 960, deviceScaleFactor: 1, hasTouch: true, isMobile: true };
  const browser = await launch(opts, profile, []);
  // The real clock: the app's writes and the page's asynchronous write-backs interleave as on a device.
  const url = `${base}?offline=off`;
  const settle = async () => {
    await new Promise((r) => setTimeout(r, 2500));
    await page.waitForFunction('Module.gadgelStorageSettled()', { timeout: 10000 });
  };
  let page;
  const kinds = [
    ['random bytes', 'random'], ['half a file', 'half'], ['empty', 'empty'], ['text', 'text']];
  try {
    for (const [label, kind] of kinds) {
      page = await browser.newPage();
      await page.setViewport(viewport);
      await page.goto(url, { waitUntil: 'load' });
      await tapStart(page, viewport);
      await settle();
      // The damage, written into the saved folder as a crash or a full disk might leave it.
      await page.evaluate((k) => {
        const good = FS.readFile('/gadgel/TalkingGadgel.obj');
        let bad;
        if (k === 'random') { bad = new Uint8Array(3000); let x = 7; for (let i = 0; i < bad.length; i++) { x = (x * 1103515245 + 12345) >>> 0; bad[i] = x >>> 24; } }
        if (k === 'half') bad = good.slice(0, Math.floor(good.length / 2));
        if (k === 'empty') bad = new Uint8Array(0);
        if (k === 'text') bad = new TextEncoder().encode('this is not a save file\n');
        FS.writeFile('/gadgel/TalkingGadgel.obj', bad);
        Module.gadgelSyncStorage();
      }, kind);
      await page.waitForFunction('Module.gadgelStorageSettled()', { timeout: 10000 });
      // The next start finds it damaged and starts afresh; then the child plays (a start counts in the rating
      // file) and everything is written back.
      await page.goto(url, { waitUntil: 'load' });
      await tapStart(page, viewport);
      await settle();
      const writeFailed = await logHas(page, /cannot write the saved files/);
      const files = await page.evaluate(() => FS.readdir('/gadgel').filter((n) => n !== '.' && n !== '..'));
      const launches = await page.evaluate(() => JSON.parse(new TextDecoder().decode(FS.readFile('/gadgel/rate-prompt.json'))).launches);
      // And the start after: the fresh save file is readable, the damaged copy still kept, the count went on.
      await page.goto(url, { waitUntil: 'load' });
      await tapStart(page, viewport);
      await settle();
      const again = await page.evaluate(() => ({
        files: FS.readdir('/gadgel').filter((n) => n !== '.' && n !== '..'),
        unreadable: gadgelPage.log.some((l) => /LocalStorage: .*unreadable/.test(l)),
        launches: JSON.parse(new TextDecoder().decode(FS.readFile('/gadgel/rate-prompt.json'))).launches }));
      const keptAside = again.files.some((n) => /TalkingGadgel\.obj\.unreadable/.test(n));
      fails.check(!writeFailed && keptAside && !again.unreadable && again.launches === launches + 1,
                  `damaged save file (${label}): kept aside (${files.join(' ')}), every later write reaches IndexedDB ` +
                  `(write-back failed: ${writeFailed}; next start: readable ${!again.unreadable}, launches ${launches} -> ${again.launches})`);
      // A fresh folder for the next kind.
      await page.evaluate(() => new Promise((r) => { const q = indexedDB.deleteDatabase('/gadgel'); q.onsuccess = q.onerror = q.onblocked = () => r(); }));
      await page.close();
    }
  } finally {
    await browser.close();
  }
}

module.exports = { installableRun, damagedSaveRun };
