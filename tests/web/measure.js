// Measures the web build in headless Chromium with software WebGL: the page's load to its first
// drawn frame, and the frame rate and loop work of a few scenes at 540 x 960. A measured run, not
// a test: it prints figures and fails only when the page does not play.
//
//   node measure.js --site DIR --silence FILE.wav [--cores 13,14] [--loads 5] [--out FILE.json]
//
// Load: each of --loads runs opens the page in a fresh browser context (nothing cached) on a
// loopback server and taps the start screen as soon as the program is ready; the figure is the
// time from navigation to the first frame shown, with the moment the program was ready.
// Frames: the real clock, the fake microphone fed silence (so nothing starts a recording), and
// for each scene over its window: animation frames a second (the page's frame rate), the app's
// loop turns, frames that drew something and the screen area they redrew, frames shown, the time
// each animation-frame callback took (the loop's turn: the app and its WebGL calls), and the
// WebGL calls that wait for the GPU process (getError, checkFramebufferStatus, readPixels, ...).
// --cores pins Chromium (taskset) to quiet cores; the load of the machine is reported beside.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { serve, launch } = require('./browser');

function parseArgs(argv) {
  const o = { loads: '5' };
  for (let i = 2; i < argv.length; i += 2) {
    if (!argv[i].startsWith('--') || i + 1 >= argv.length) throw new Error('bad argument ' + argv[i]);
    o[argv[i].slice(2)] = argv[i + 1];
  }
  for (const k of ['site', 'silence']) if (!o[k]) throw new Error('missing --' + k);
  return o;
}

// Busy and total jiffies of each CPU (/proc/stat), to tell how loaded the machine was.
function cpuTimes() {
  const cpus = {};
  for (const line of fs.readFileSync('/proc/stat', 'utf8').split('\n')) {
    const m = /^cpu(\d+) (.*)/.exec(line);
    if (!m) continue;
    const v = m[2].trim().split(/\s+/).map(Number);
    const idle = v[3] + v[4];
    const total = v.reduce((a, b) => a + b, 0);
    cpus[m[1]] = { busy: total - idle, total };
  }
  return cpus;
}

function busyShare(before, after, which) {
  let busy = 0, total = 0;
  for (const c of which) {
    busy += after[c].busy - before[c].busy;
    total += after[c].total - before[c].total;
  }
  return total ? busy / total : 0;
}

// The cores of a taskset-style list ("13,14" or "10-12") as strings.
function coreList(cores) {
  const out = [];
  for (const part of String(cores).split(',')) {
    const [a, b] = part.split('-').map(Number);
    for (let c = a; c <= (Number.isNaN(b) || b === undefined ? a : b); c++) out.push(String(c));
  }
  return out;
}

// Installed before the page's scripts: times every animation-frame callback and counts the WebGL
// calls that make the page wait for the GPU process.
const PROBE = `(() => {
  const probe = window.gadgelProbe = { callbacks: [], waits: {} };
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((ts) => {
    const t0 = performance.now();
    try { cb(ts); } finally { probe.callbacks.push([t0, performance.now() - t0]); }
  });
  const waiting = ['getError', 'checkFramebufferStatus', 'readPixels', 'finish', 'getParameter',
                   'getShaderParameter', 'getProgramParameter', 'getUniformLocation', 'getAttribLocation'];
  for (const C of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
    if (!C) continue;
    for (const name of waiting) {
      const real = C.prototype[name];
      if (!real) continue;
      C.prototype[name] = function (...a) { probe.waits[name] = (probe.waits[name] || 0) + 1; return real.apply(this, a); };
    }
  }
})();`;

const framesOf = async (page) => {
  const [turns, drawn, pixels, presented] = (await page.evaluate(() => Module.UTF8ToString(Module._gadgel_frames())))
    .split(' ').map(Number);
  return { turns, drawn, pixels, presented };
};

function quantile(sorted, q) {
  if (!sorted.length) return 0;
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

// The figures of one scene: everything that happened in the next `ms` of wall time.
async function scene(page, name, ms) {
  const f0 = await framesOf(page);
  const w0 = await page.evaluate(() => ({ ...gadgelProbe.waits }));
  const t0 = await page.evaluate(() => performance.now());
  await new Promise((r) => setTimeout(r, ms));
  const t1 = await page.evaluate(() => performance.now());
  const f1 = await framesOf(page);
  const w1 = await page.evaluate(() => ({ ...gadgelProbe.waits }));
  const calls = (await page.evaluate((a, b) => gadgelProbe.callbacks.filter((c) => c[0] >= a && c[0] < b), t0, t1))
    .map((c) => c[1]).sort((a, b) => a - b);
  const secs = (t1 - t0) / 1000;
  const waits = {};
  for (const k of Object.keys(w1)) if (w1[k] - (w0[k] || 0)) waits[k] = w1[k] - (w0[k] || 0);
  const drawn = f1.drawn - f0.drawn;
  const r = {
    scene: name,
    seconds: Number(secs.toFixed(2)),
    animationFramesPerSecond: Number((calls.length / secs).toFixed(1)),
    turnsPerSecond: Number(((f1.turns - f0.turns) / secs).toFixed(1)),
    drawnPerSecond: Number((drawn / secs).toFixed(1)),
    presentedPerSecond: Number(((f1.presented - f0.presented) / secs).toFixed(1)),
    redrawnShareOfScreen: drawn ? Number(((f1.pixels - f0.pixels) / drawn / (540 * 960)).toFixed(3)) : 0,
    callbackMs: { median: Number(quantile(calls, 0.5).toFixed(2)), p95: Number(quantile(calls, 0.95).toFixed(2)),
                  max: Number((calls[calls.length - 1] || 0).toFixed(2)) },
    gpuWaitsPerTurn: Object.fromEntries(Object.entries(waits).map(([k, v]) =>
      [k, Number((v / Math.max(1, f1.turns - f0.turns)).toFixed(2))])),
  };
  console.log(`  ${name.padEnd(16)} ${String(r.animationFramesPerSecond).padStart(5)} frames/s, ` +
              `drawn ${r.drawnPerSecond}/s (${(r.redrawnShareOfScreen * 100).toFixed(1)} % of the screen each), ` +
              `shown ${r.presentedPerSecond}/s, turn ${r.callbackMs.median} ms median / ${r.callbackMs.p95} p95 / ` +
              `${r.callbackMs.max} max, GPU waits per turn ${JSON.stringify(r.gpuWaitsPerTurn)}`);
  return r;
}

async function startPage(browser, base, viewport, script) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  if (script) await page.evaluateOnNewDocument(script);
  page.on('pageerror', (e) => console.log('page error:', e && e.message));
  await page.goto(base, { waitUntil: 'domcontentloaded' });
  await page.waitForFunction('window.gadgelPage && window.gadgelPage.runtimeReady', { timeout: 60000, polling: 5 });
  const ready = await page.evaluate(() => performance.now());
  await page.touchscreen.tap(viewport.width / 2, viewport.height / 3);
  await page.waitForFunction('window.gadgelPage.firstFrameMs !== null', { timeout: 30000, polling: 5 });
  const first = await page.evaluate(() => gadgelPage.loadStart + gadgelPage.firstFrameMs);
  return { context, page, ready, first };
}

// gzip -9 sizes of what a phone (density 1) and a tablet (density 2) download.
function downloadSizes(site) {
  const gz = (f) => zlib.gzipSync(fs.readFileSync(path.join(site, f)), { level: 9 }).length;
  const files = ['index.html', 'gadgel.js', 'gadgel.wasm', 'gadgel-d1.js', 'gadgel-d1.data', 'gadgel-d2.js',
                 'gadgel-d2.data'];
  const sizes = {};
  for (const f of files) sizes[f] = { bytes: fs.statSync(path.join(site, f)).size, gzip: gz(f) };
  const sum = (list) => list.reduce((a, f) => a + sizes[f].gzip, 0);
  return { files: sizes, phoneGzip: sum(files.slice(0, 5)), tabletGzip: sum(files.slice(0, 3).concat(files.slice(5))) };
}

(async () => {
  const opts = parseArgs(process.argv);
  const site = path.resolve(opts.site);
  const server = await serve(site);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const pinned = opts.cores ? coreList(opts.cores) : [];
  const others = Object.keys(cpuTimes()).filter((c) => !pinned.includes(c));
  const cpu0 = cpuTimes();
  const load0 = os.loadavg();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'gadgel-measure-'));
  const result = { cores: opts.cores || 'any', loads: [], scenes: [] };
  const viewport = { width: 540, height: 960, deviceScaleFactor: 1, hasTouch: true, isMobile: true };
  let browser;
  try {
    browser = await launch(opts, profile, [`--use-file-for-fake-audio-capture=${path.resolve(opts.silence)}`]);
    console.log(`page load on ${base} (540 x 960, device pixel ratio 1), ${opts.loads} loads:`);
    for (let i = 0; i < Number(opts.loads); i++) {
      const { context, ready, first } = await startPage(browser, base, viewport, null);
      result.loads.push({ readyMs: Math.round(ready), firstFrameMs: Math.round(first) });
      console.log(`  program ready ${ready.toFixed(0)} ms, first frame ${first.toFixed(0)} ms after navigation`);
      await context.close();
    }

    console.log('frames (real clock, software WebGL):');
    const { page } = await startPage(browser, base, viewport, PROBE);
    const renderer = await page.evaluate(() => gadgelPage.log.find((l) => / Web: canvas /.test(l)) || '');
    const attrs = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      const gl = c.getContext('webgl') || c.getContext('webgl2');
      return gl ? gl.getContextAttributes() : null;
    });
    result.contextAttributes = attrs;
    console.log(`  ${renderer.replace(/^\d+ /, '')}; WebGL context ${JSON.stringify(attrs)}`);
    result.scenes.push(await scene(page, 'intro', 4000));
    await new Promise((r) => setTimeout(r, 9000));
    result.scenes.push(await scene(page, 'garden, idle', 4000));
    await page.touchscreen.tap(270, 266);   // the robot's head
    result.scenes.push(await scene(page, 'robot tapped', 1500));
    const tapNamed = async (name) => {
      const at = await page.evaluate((n) => Module.UTF8ToString(Module.ccall('gadgel_aim', 'number', ['string', 'string'], [n, ''])), name);
      if (!at) throw new Error(`no visible ${name}`);
      const [x, y] = at.split(' ').map(Number);
      await page.touchscreen.tap(x, y);
    };
    await new Promise((r) => setTimeout(r, 3000));
    await tapNamed('interactionPanel_mc');
    result.scenes.push(await scene(page, 'to soundboard', 3000));
    await tapNamed('close_btn');
    await new Promise((r) => setTimeout(r, 3000));
    await tapNamed('playGame_mc');
    await new Promise((r) => setTimeout(r, 3000));
    await tapNamed('whackPlay_btn');
    await new Promise((r) => setTimeout(r, 3500));
    result.scenes.push(await scene(page, 'game', 5000));
    // All of them since the page started (shader set-up asks for locations and statuses): shows
    // that the probe sees the program's WebGL calls at all.
    result.gpuWaitsSinceStart = await page.evaluate(() => gadgelProbe.waits);
    console.log(`  WebGL calls that wait, since start: ${JSON.stringify(result.gpuWaitsSinceStart)}`);
  } finally {
    if (browser) await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  const cpu1 = cpuTimes();
  result.machine = {
    loadAverage1m: [Number(load0[0].toFixed(2)), Number(os.loadavg()[0].toFixed(2))],
    cpus: Object.keys(cpu1).length,
    pinnedCoresBusy: pinned.length ? Number(busyShare(cpu0, cpu1, pinned).toFixed(3)) : null,
    otherCoresBusy: Number(busyShare(cpu0, cpu1, others).toFixed(3)),
  };
  result.download = downloadSizes(site);
  const loads = result.loads.map((l) => l.firstFrameMs).sort((a, b) => a - b);
  console.log(`first frame after navigation: median ${quantile(loads, 0.5)} ms, worst ${loads[loads.length - 1]} ms`);
  console.log(`machine: load average ${result.machine.loadAverage1m.join(' -> ')} over ${result.machine.cpus} cores; ` +
              (pinned.length ? `Chromium's cores ${opts.cores} ${(result.machine.pinnedCoresBusy * 100).toFixed(0)} % busy, ` : '') +
              `the others ${(result.machine.otherCoresBusy * 100).toFixed(0)} % busy`);
  const kb = (n) => `${(n / 1024).toFixed(0)} KB`;
  console.log('download with gzip -9: ' + Object.entries(result.download.files).map(([f, s]) => `${f} ${kb(s.gzip)}`).join(', '));
  console.log(`  a phone (density 1) ${kb(result.download.phoneGzip)}, a tablet (density 2) ${kb(result.download.tabletGzip)}`);
  if (opts.out) fs.writeFileSync(opts.out, JSON.stringify(result, null, 1) + '\n');
})().catch((e) => {
  console.error('measure: ' + (e && e.stack || e));
  process.exit(1);
});
