// The browser check: plays the web build in headless Chromium and holds it against the native
// headless session of the same steps.
//
//   node check.js --site DIR --native DIR --session FILE --speech FILE.wav --pngdiff PATH --out DIR
//                 [--tablet-session FILE --tablet-native DIR] [--shapes FILE.json] [--chromium PATH]
//                 [--break clock|input|storage] [--parts stepped,live,installable,damaged,film]
//
// 1. Stepped clock, fixed seed, for each screen shape (phone 540 x 960 at device pixel ratio 1,
//    the same pixels at ratio 2, and with --tablet-session a tablet of 1536 x 2048 pixels at ratio 2
//    against its own native session, which takes the density-2 data package): the page plays the
//    session's steps with its clock moved only by this script, taps through the browser's touch
//    input, and every snapshot is compared with the native one (fails above 0.5 % differing pixels);
//    dumps must agree on the app's state. Named controls (tapname, pressname, releasename) are
//    touched where the page's app says they are (gadgel_aim). The page's window.open is caught:
//    at each dump the links that left must be the native session's (outbound.jsonl) up to then,
//    so a link behind the parental gate leaves only once the gate is passed. Then the page is
//    turned to landscape: the picture is letterboxed and a tap on the HUD's info button opens
//    the menu.
//    --shapes adds screen shapes with sessions of their own (a phone at ratio 3, the walk through the garden's
//    gestures: swipes as a finger's stroke, and the native session's analytics must hold every gesture of it).
// 2. The page is reloaded: the files the first run wrote are found again (IndexedDB).
// 3. Real clock, Chromium's fake microphone playing a spoken phrase: the robot must record,
//    convert and reply (the log tells), and sound must reach the page's audio output.
//
// 4. installable.js: the installed, offline, updated page on a phone at ratio 3, and damaged save files.
// 5. Real clock: ten seconds filmed with the film button (MediaRecorder on the canvas and the app's sound);
//    the clip's file is read with ffprobe and ffmpeg (its length, a sound track that is not silent) and the
//    clip screen must play it back in its video element.
//
// --break makes one step fail on purpose (the clock steps half as far, taps never reach the page,
// or nothing reaches IndexedDB), to show that the check catches it.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { serve, launch } = require('./browser');
const { installableRun, damagedSaveRun } = require('./installable');
const { fit } = require('./reshape');

const MAX_DIFFERING = 0.005;   // share of pixels allowed to differ
const SWIPE_STROKE_UNITS = 120; // how far a session's swipe strokes, in design units (as the session runner)
// What the walk (sessions/web-walk.session) must have the app hear: every region and swipe of the garden.
const WALK_GESTURES = [/^Chest Tap$/, /^Hand Tap Left$/, /^Shoulder Tap Left$/, /^Shoulder Tap Right$/, /^Left Flower$/,
                       /^Trees$/, /^Headspin$/, /^Yay$/, /Dance$/, /^Visit House$/, /^Power Down$/, /^Sun\/Moon$/];
const CHANNEL_TOLERANCE = 24;  // a pixel differs when a channel is off by more than this

function parseArgs(argv) {
  const o = {};
  for (let i = 2; i < argv.length; i += 2) {
    if (!argv[i].startsWith('--') || i + 1 >= argv.length) throw new Error('bad argument ' + argv[i]);
    o[argv[i].slice(2)] = argv[i + 1];
  }
  for (const k of ['site', 'native', 'session', 'speech', 'pngdiff', 'out'])
    if (!o[k]) throw new Error('missing --' + k);
  if (o.break && !['clock', 'input', 'storage'].includes(o.break)) throw new Error('--break clock|input|storage');
  o.parts = (o.parts || 'stepped,live,installable,damaged,film,lines').split(',');
  return o;
}

// The session's steps that the page can play (the check's session uses only these).
function readSession(file) {
  const steps = [];
  let screen = [768, 1136], seed = null;
  fs.readFileSync(file, 'utf8').split('\n').forEach((raw, n) => {
    const line = raw.replace(/#.*/, '').trim();
    if (!line) return;
    const [cmd, ...a] = line.split(/\s+/);
    if (cmd === 'screen') screen = a.map(Number);
    else if (cmd === 'seed') seed = a[0];
    else if (cmd === 'start') steps.push({ cmd });
    else if (cmd === 'wait') steps.push({ cmd, ms: Number(a[0]) });
    else if (cmd === 'tap') steps.push({ cmd, x: Number(a[0]), y: Number(a[1]) });
    else if (cmd === 'swipe') steps.push({ cmd, x: Number(a[0]), y: Number(a[1]), dx: Number(a[2]), dy: Number(a[3]) });
    else if (cmd === 'wheel') steps.push({ cmd, x: Number(a[0]), y: Number(a[1]), n: Number(a[2]) });
    else if (['tapname', 'pressname', 'releasename'].includes(cmd) && a.length >= 1)
      steps.push({ cmd, name: a[0], within: a[1] || '' });
    else if (cmd === 'snapshot' || cmd === 'dump') steps.push({ cmd, name: a[0] });
    else throw new Error(`${file}:${n + 1}: the browser check cannot play "${cmd}"`);
  });
  return { screen, seed, steps };
}

// Fault injection for --break, installed before the page's own scripts run.
function sabotage(kind) {
  if (kind === 'clock') {
    // the app's clock steps half as far as asked
    const patch = () => {
      const real = Module._gadgel_advance;
      Module._gadgel_advance = (ms) => real(Math.floor(ms / 2));
    };
    return `Object.defineProperty(window, 'Module', { configurable: true,
      set(v) { delete window.Module; window.Module = v; const init = v.onRuntimeInitialized;
               v.onRuntimeInitialized = function () { init && init(); (${patch})(); }; } });`;
  }
  if (kind === 'input') {
    // no touch or mouse event reaches the canvas after the start screen
    return `['touchstart','touchend','touchmove','mousedown','mouseup','mousemove','pointerdown','pointerup']
      .forEach(t => window.addEventListener(t, e => { if (e.target && e.target.id === 'canvas') e.stopImmediatePropagation(); }, true));`;
  }
  if (kind === 'storage') {
    // IndexedDB refuses every write-back
    return `Object.defineProperty(window, 'Module', { configurable: true,
      set(v) { delete window.Module; window.Module = v;
               const init = v.onRuntimeInitialized;
               v.onRuntimeInitialized = function () { init && init(); Module.gadgelSyncStorage = () => {}; }; } });`;
  }
  return '';
}

// The page's audio output: every node connected to the speakers is also measured.
const SOUND_METER = `(() => {
  const meter = window.gadgelSound = { peakRms: 0 };
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (dest, ...rest) {
    const r = connect.call(this, dest, ...rest);
    if (dest instanceof AudioDestinationNode) {
      const an = this.context.createAnalyser();
      an.fftSize = 2048;
      connect.call(this, an);
      const buf = new Float32Array(an.fftSize);
      setInterval(() => {
        an.getFloatTimeDomainData(buf);
        let s = 0;
        for (const v of buf) s += v * v;
        meter.peakRms = Math.max(meter.peakRms, Math.sqrt(s / buf.length));
      }, 40);
    }
    return r;
  };
})();`;

// Outbound links: the page's window.open is caught, so a link is seen leaving and goes nowhere.
const LINK_CATCHER = `(() => {
  const opened = window.gadgelOpened = [];
  window.open = function (url, target) { opened.push({ url: String(url), window: String(target || '') }); return null; };
})();`;

// The links the native session sent out up to a clock (outbound.jsonl), as the page must have.
function nativeLinks(nativeDir, clock) {
  const file = path.join(nativeDir, 'outbound.jsonl');
  if (!fs.existsSync(file)) return [];
  return fs.readFileSync(file, 'utf8').split('\n').filter((l) => l.trim()).map((l) => JSON.parse(l))
    .filter((o) => o.kind === 'browser' && o.t <= clock).map((o) => ({ url: o.url, window: o.window }));
}

class Failures {
  constructor() { this.list = []; }
  check(ok, what) {
    console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
    if (!ok) this.list.push(what);
  }
}

async function openPage(browser, url, viewport, extraScript) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  if (extraScript) await page.evaluateOnNewDocument(extraScript);
  page.on('pageerror', (e) => console.log('page error:', e && e.message));
  const t0 = Date.now();
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction('window.gadgelPage && window.gadgelPage.runtimeReady', { timeout: 60000 });
  // The start screen: a tap anywhere.
  await page.touchscreen.tap(Math.floor(viewport.width / 2), Math.floor(viewport.height / 3));
  await page.waitForFunction('window.gadgelPage.started', { timeout: 10000 });
  return { page, t0 };
}

const dumpOf = (page) => page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._gadgel_dump())));
const advance = (page, ms) => page.evaluate((n) => { Module._gadgel_advance(n); }, ms);

// The parts of a dump that must agree between the page and the native session.
function stateOf(d) {
  return JSON.stringify({ state: d.currentState, open: d.open, views: d.views, robot: d.robot && { anim: d.robot.activeAnim,
    clip: d.robot.clip }, voice: d.voice, flags: d.flags });
}

function compare(opts, fails, nativePng, webPng, label) {
  let out;
  try {
    out = execFileSync(opts.pngdiff, [nativePng, webPng, String(CHANNEL_TOLERANCE)], { encoding: 'utf8' });
  } catch (e) {
    if (e.status !== 1) { fails.check(false, `${label}: cannot compare (${(e.stderr || e.message).trim()})`); return; }
    out = e.stdout;
  }
  const m = /(\d+) of (\d+) pixels over/.exec(out);
  const share = m ? Number(m[1]) / Number(m[2]) : 1;
  fails.check(share <= MAX_DIFFERING, `${label}: ${(share * 100).toFixed(3)} % of pixels differ (${out.trim()})`);
}

// Steps 1 and 2 for one screen shape.
async function steppedRun(opts, fails, session, shape, profile) {
  const { screen, seed, steps } = session;
  const dpr = shape.dpr;
  const viewport = { width: screen[0] / dpr, height: screen[1] / dpr, deviceScaleFactor: dpr, hasTouch: true,
                     isMobile: true };
  const outDir = path.join(opts.out, shape.name);
  fs.mkdirSync(outDir, { recursive: true });
  const browser = await launch(opts, profile, []);
  const url = `${opts.base}?clock=manual&seed=${seed}`;
  try {
    let { page } = await openPage(browser, url, viewport, LINK_CATCHER + sabotage(opts.break));
    // The data package of the density the app picks: the finer art above the 768 x 1136 design.
    const density = await page.evaluate(() => gadgelPage.density);
    const wanted = screen[0] > 768 || screen[1] > 1136 ? 2 : 1;
    fails.check(density === wanted, `${shape.name}: the page loads the density-${wanted} data package (${density})`);
    // Where a named control is now, in CSS pixels (the app's screen is the canvas at start).
    const aim = async (step) => {
      const at = await page.evaluate((n, w) => Module.UTF8ToString(Module.ccall('gadgel_aim', 'number',
        ['string', 'string'], [n, w])), step.name, step.within);
      if (!at) throw new Error(`${step.cmd} ${step.name} ${step.within}: no visible object of that name in the page`);
      const [x, y] = at.split(' ').map(Number);
      return { x: x / dpr, y: y / dpr };
    };
    let linksSeen = 0;
    for (const step of steps) {
      if (step.cmd === 'start') continue;   // the tap on the start screen started it
      if (step.cmd === 'wait') {
        // in steps of at most 100 ms, as a page's frames would come
        for (let left = step.ms; left > 0; left -= 100) await advance(page, Math.min(100, left));
      } else if (step.cmd === 'tap') {
        await page.touchscreen.tap(step.x / dpr, step.y / dpr);
      } else if (step.cmd === 'swipe') {
        // The stroke a session's swipe makes: 120 design units from its start, through its middle.
        const d = SWIPE_STROKE_UNITS * fit(screen[0], screen[1]).f;
        const x1 = step.x + step.dx * d, y1 = step.y + step.dy * d;
        await page.touchscreen.touchStart(step.x / dpr, step.y / dpr);
        await page.touchscreen.touchMove((step.x + x1) / 2 / dpr, (step.y + y1) / 2 / dpr);
        await page.touchscreen.touchMove(x1 / dpr, y1 / dpr);
        await page.touchscreen.touchEnd();
      } else if (step.cmd === 'wheel') {
        // The mouse over the point, then one wheel notch at a time: a page's notch is 100 CSS pixels
        // of deltaY (negative turns the wheel away from the user, a session's positive steps), and
        // the protocol's delta reaches the page divided by the pixel ratio.
        await page.mouse.move(step.x / dpr, step.y / dpr);
        for (let i = 0; i < Math.abs(step.n); i++) await page.mouse.wheel({ deltaY: (step.n > 0 ? -100 : 100) * dpr });
      } else if (step.cmd === 'tapname') {
        const at = await aim(step);
        await page.touchscreen.tap(at.x, at.y);
      } else if (step.cmd === 'pressname') {
        const at = await aim(step);
        await page.touchscreen.touchStart(at.x, at.y);
      } else if (step.cmd === 'releasename') {
        await page.touchscreen.touchEnd();
      } else if (step.cmd === 'snapshot') {
        const file = path.join(outDir, step.name + '.png');
        await page.screenshot({ path: file, captureBeyondViewport: false });
        compare(opts, fails, path.join(shape.native, step.name + '.png'), file, `${shape.name} ${step.name}`);
      } else if (step.cmd === 'dump') {
        const web = await dumpOf(page);
        fs.writeFileSync(path.join(outDir, step.name + '.json'), JSON.stringify(web, null, 1));
        const native = JSON.parse(fs.readFileSync(path.join(shape.native, step.name + '.json'), 'utf8'));
        fails.check(stateOf(web) === stateOf(native) && web.clock === native.clock,
                    `${shape.name} ${step.name}: the app's state matches the native session` +
                    (stateOf(web) === stateOf(native) && web.clock === native.clock ? '' :
                      `\n     page:   ${web.clock} ${stateOf(web)}\n     native: ${native.clock} ${stateOf(native)}`));
        // Links leave exactly when the native session's do: none before the gate is passed.
        const links = await page.evaluate(() => window.gadgelOpened);
        const expected = nativeLinks(shape.native, native.clock);
        linksSeen = Math.max(linksSeen, links.length);
        fails.check(JSON.stringify(links) === JSON.stringify(expected),
                    `${shape.name} ${step.name}: links through the browser ${JSON.stringify(links.map((l) => l.url))}` +
                    ` (native: ${JSON.stringify(expected.map((l) => l.url))})`);
      }
    }

    if (shape.walk) {
      // The walk took every gesture it meant to (the native session's analytics tell which the app heard).
      const heard = fs.readFileSync(path.join(shape.native, 'analytics.jsonl'), 'utf8').split('\n').filter((l) => l.trim())
        .map((l) => JSON.parse(l)).filter((o) => o.kind === 'event').map((o) => o.label);
      const missing = WALK_GESTURES.filter((g) => !heard.some((h) => g.test(h)));
      fails.check(missing.length === 0, `${shape.name}: the walk's gestures all reach the app (missing: ${missing.join(', ') || 'none'})`);
      return;
    }
    fails.check(linksSeen > 0, `${shape.name}: a link left through window.open once the parental gate was passed`);

    // Turned to landscape: the picture is letterboxed in the wider canvas, and a tap on the HUD's
    // info button (a small target near the corner, reached through the new letterbox) opens the menu.
    await page.setViewport({ ...viewport, width: viewport.height, height: viewport.width });
    await advance(page, 100);
    const info = await aim({ cmd: 'landscape', name: 'info_mc', within: '' });
    const before = await dumpOf(page);
    const scale = Math.min(viewport.height / screen[0], viewport.width / screen[1]);
    const left = (viewport.height - screen[0] * scale) / 2;
    await page.touchscreen.tap(left + info.x * dpr * scale, info.y * dpr * scale);
    await advance(page, 1000);
    const after = await dumpOf(page);
    await page.screenshot({ path: path.join(outDir, 'landscape.png') });
    fails.check(!before.open.includes('info') && after.open.includes('info'),
                `${shape.name} landscape: a tap on the letterboxed HUD's info button opens the menu ` +
                `(open views ${JSON.stringify(before.open)} -> ${JSON.stringify(after.open)})`);

    // Everything written reaches IndexedDB; then the page is loaded again.
    await page.waitForFunction('Module.gadgelStorageSettled()', { timeout: 10000 });
    const readRating = () => page.evaluate(() => {
      try { return JSON.parse(new TextDecoder().decode(FS.readFile('/gadgel/rate-prompt.json'))); } catch (e) { return null; }
    });
    const first = await readRating();
    await page.close();
    ({ page } = await openPage(browser, url, viewport, LINK_CATCHER + sabotage(opts.break)));
    await advance(page, 100);
    const again = await readRating();
    const saveFound = await page.evaluate(() => FS.analyzePath('/gadgel/TalkingGadgel.obj').exists);
    fs.writeFileSync(path.join(outDir, 'rate-prompt.json'), JSON.stringify({ first, again }, null, 1));
    fails.check(first && again && saveFound && again.launches === first.launches + 1 &&
                again.significantEvents >= first.significantEvents && first.significantEvents > 0,
                `${shape.name} reload: the save file and the rating counts are found again ` +
                `(launches ${first && first.launches} -> ${again && again.launches}, significant events ` +
                `${first && first.significantEvents} -> ${again && again.significantEvents})`);
    await page.close();
  } finally {
    await browser.close();
  }
}

// Step 3: the real clock, the fake microphone, the speakers.
async function liveRun(opts, fails, profile) {
  const browser = await launch(opts, profile, [`--use-file-for-fake-audio-capture=${opts.speech}`]);
  try {
    const viewport = { width: 540, height: 960, deviceScaleFactor: 1, hasTouch: true, isMobile: true };
    const { page, t0 } = await openPage(browser, opts.base, viewport, SOUND_METER);
    await page.waitForFunction('window.gadgelPage.firstFrameMs !== null', { timeout: 30000 });
    const load = await page.evaluate(() => ({ first: gadgelPage.firstFrameMs, start: gadgelPage.startMs }));
    console.log(`     page load to the start screen's tap ${load.start.toFixed(0)} ms, to the first frame ` +
                `${load.first.toFixed(0)} ms (wall ${Date.now() - t0} ms)`);
    const replied = await page.waitForFunction(
      () => gadgelPage.log.some((l) => / AndroidTuner: replay ended/.test(l)), { timeout: 60000, polling: 250 })
      .then(() => true, () => false);
    const log = await page.evaluate(() => gadgelPage.log);
    fs.writeFileSync(path.join(opts.out, 'live-log.txt'), log.join('\n') + '\n');
    const said = (re) => log.some((l) => re.test(l));
    fails.check(replied && said(/AndroidTuner: recording started/) && said(/AndroidTuner: replay started|AndroidTuner: replay/),
                'live: the robot heard the fake microphone, recorded, converted and replied');
    // Frame rate of the page's own loop over two seconds.
    const fps = await page.evaluate(() => new Promise((resolve) => {
      let n = 0;
      const t = performance.now();
      const step = () => { n++; if (performance.now() - t < 2000) requestAnimationFrame(step); else resolve(n / ((performance.now() - t) / 1000)); };
      requestAnimationFrame(step);
    }));
    console.log(`     animation frames in the page: ${fps.toFixed(1)} a second`);
    const peak = await page.evaluate(() => gadgelSound.peakRms);
    const db = 20 * Math.log10(Math.max(peak, 1e-9));
    fails.check(db > -45, `live: sound reaches the page's output (peak RMS ${db.toFixed(1)} dBFS)`);
  } finally {
    await browser.close();
  }
}

// Films ten seconds of the live page with the film button, then checks the clip the page wrote
// (its length and a sound track that is not silent, read from the file with ffprobe and ffmpeg) and
// that the clip screen plays it back in its video element.
async function filmRun(opts, fails, profile) {
  const browser = await launch(opts, profile, []);
  try {
    const viewport = { width: 540, height: 960, deviceScaleFactor: 1, hasTouch: true, isMobile: true };
    const { page } = await openPage(browser, opts.base, viewport, '');
    const logged = (re, ms) => page.waitForFunction((src) => gadgelPage.log.some((l) => new RegExp(src).test(l)),
      { timeout: ms, polling: 200 }, re.source).then(() => true, () => false);
    await logged(/HUD: enableHUD/, 60000);
    await new Promise((r) => setTimeout(r, 1500));   // the buttons' slide-in
    const tapFilm = async () => {
      const at = await page.evaluate(() => Module.UTF8ToString(Module.ccall('gadgel_aim', 'number',
        ['string', 'string'], ['film_mc', 'hud'])));
      if (!at) throw new Error('the film button is not shown');
      const [x, y] = at.split(' ').map(Number);
      await page.touchscreen.tap(x, y);
    };
    await tapFilm();
    fails.check(await logged(/Film: filming clip-/, 5000), 'film: the film button starts filming the page');
    await new Promise((r) => setTimeout(r, 10000));
    await tapFilm();
    const finished = await logged(/Film: clip-\d+ finished/, 20000);
    fails.check(finished, 'film: a second tap stops it and the page writes the clip');
    const log = await page.evaluate(() => gadgelPage.log);
    fs.writeFileSync(path.join(opts.out, 'film-log.txt'), log.join('\n') + '\n');
    if (!finished) return;
    const id = log.map((l) => (/Film: (clip-\d+) finished/.exec(l) || [])[1]).filter(Boolean).pop();
    const bytes = await page.evaluate((p) => Array.from(FS.readFile(p)), `/gadgel/clips/${id}.webm`);
    const file = path.join(opts.out, `${id}.webm`);
    fs.writeFileSync(file, Buffer.from(bytes));
    const { execFileSync } = require('child_process');
    // The length: the last packet's time (a recording of MediaRecorder may state none in its header).
    const times = execFileSync('ffprobe', ['-v', 'error', '-show_entries', 'packet=pts_time', '-of', 'csv=p=0', file])
      .toString().split('\n').map(Number).filter((t) => isFinite(t) && t > 0);
    const seconds = times.length ? Math.max(...times) : 0;
    fails.check(seconds > 8.5 && seconds < 11.5, `film: the clip is about ten seconds long (${seconds.toFixed(2)} s)`);
    const streams = execFileSync('ffprobe', ['-v', 'error', '-show_entries', 'stream=codec_type', '-of', 'csv=p=0', file])
      .toString();
    const stderr = require('child_process').spawnSync('ffmpeg', ['-nostdin', '-i', file, '-vn', '-af', 'volumedetect',
      '-f', 'null', '-'], { encoding: 'utf8' }).stderr || '';
    const mean = Number((/mean_volume: (-?[\d.]+) dB/.exec(stderr) || [])[1]);
    fails.check(/video/.test(streams) && /audio/.test(streams) && mean > -60,
                `film: the clip holds a picture and a sound track that is not silent (mean ${mean} dB)`);
    // The clip screen plays it back in its video element over the canvas.
    const playing = await page.waitForFunction(() => {
      const v = document.querySelector('video');
      return v && !v.paused && v.currentTime > 1 && v.style.display !== 'none';
    }, { timeout: 15000, polling: 250 }).then(() => true, () => false);
    fails.check(playing, 'film: the clip screen plays the clip back in a video element over the canvas');
    const shown = await page.evaluate(() => {
      const v = document.querySelector('video');
      return v ? `${v.videoWidth}x${v.videoHeight} in ${v.style.width} x ${v.style.height} at ${v.style.left}, ${v.style.top}` : 'none';
    });
    console.log(`     the clip plays at ${shown}`);
    // The clips list's first picture of it, which the page writes beside the clip.
    const thumb = await page.waitForFunction((p) => {
      try { const b = FS.readFile(p); return b.length > 8 && b[0] === 0x47 && b[3] === 0x4d; } catch (e) { return false; }
    }, { timeout: 10000, polling: 250 }, `/gadgel/clips/${id}.webm.thumb`).then(() => true, () => false);
    fails.check(thumb, "film: the page keeps the clip's first picture for the clips list");
    // Kept with the heart, then the film button's long press opens the list, which shows it.
    const tapName = async (name, within) => {
      const at = await page.evaluate((n, w) => Module.UTF8ToString(Module.ccall('gadgel_aim', 'number',
        ['string', 'string'], [n, w])), name, within);
      if (!at) throw new Error(`${name} is not shown`);
      const [x, y] = at.split(' ').map(Number);
      return { x, y };
    };
    const keep = await tapName('keep_btn', 'clip');
    await page.touchscreen.tap(keep.x, keep.y);
    await new Promise((r) => setTimeout(r, 1500));
    const film = await tapName('film_mc', 'hud');
    await page.touchscreen.touchStart(film.x, film.y);
    await new Promise((r) => setTimeout(r, 1000));
    await page.touchscreen.touchEnd();
    await new Promise((r) => setTimeout(r, 1500));
    const listed = (await dumpOf(page)).clipsList;
    fails.check(listed && listed.built && listed.shown.includes(id),
                `film: the film button's long press opens the clips list, which shows ${id}`);
    await page.screenshot({ path: path.join(opts.out, 'film-list.png') });
    await page.screenshot({ path: path.join(opts.out, 'film-playback.png') });
  } finally {
    await browser.close();
  }
}

// A page whose browser prefers Polish fetches the Polish lines' package, and no other language's, and the robot
// then speaks Polish; an English page fetches none.
async function linesRun(opts, fails, profile, server) {
  const browser = await launch(opts, profile, []);
  try {
    for (const [langs, want] of [[['pl-PL', 'pl'], 'pl'], [['en-GB'], null]]) {
      server.site.requests.length = 0;
      const viewport = { width: 540, height: 960, deviceScaleFactor: 1, hasTouch: true, isMobile: true };
      const prefer = `Object.defineProperty(navigator, 'languages', { get: () => ${JSON.stringify(langs)} });
                      Object.defineProperty(navigator, 'language', { get: () => ${JSON.stringify(langs[0])} });`;
      const { page } = await openPage(browser, opts.base + '?offline=off', viewport, prefer);
      const logged = (re, ms) => page.waitForFunction((src) => gadgelPage.log.some((l) => new RegExp(src).test(l)),
        { timeout: ms, polling: 200 }, re.source).then(() => true, () => false);
      await logged(/HUD: enableHUD/, 60000);   // well after the greeting's lines
      const fetched = server.site.requests.filter((r) => /^gadgel-lines-/.test(r));
      if (want) {
        fails.check(await logged(new RegExp('SpokenLines: the robot speaks ' + want + ' \\(67 sounds\\)'), 1000),
                    `lines: a page preferring ${langs[0]} speaks its lines in ${want}`);
        fails.check(fetched.join(' ') === `gadgel-lines-${want}.js gadgel-lines-${want}.data`,
                    `lines: it fetched only the ${want} lines' package (${fetched.join(' ') || 'none'})`);
      } else {
        fails.check(fetched.length === 0, `lines: an English page fetches no lines' package (${fetched.join(' ') || 'none'})`);
      }
      await page.close();
    }
  } finally {
    await browser.close();
  }
}

(async () => {
  const opts = parseArgs(process.argv);
  opts.out = path.resolve(opts.out);
  fs.mkdirSync(opts.out, { recursive: true });
  const session = readSession(opts.session);
  const server = await serve(path.resolve(opts.site));
  opts.base = `http://127.0.0.1:${server.address().port}/`;
  const fails = new Failures();
  const started = Date.now();
  const profiles = [];
  const profile = () => { const p = fs.mkdtempSync(path.join(os.tmpdir(), 'gadgel-chromium-')); profiles.push(p); return p; };
  try {
    const shapes = [{ name: 'phone-dpr1', dpr: 1, session, native: opts.native },
                    { name: 'phone-dpr2', dpr: 2, session, native: opts.native }];
    // A tablet (its own native session: the same steps on its screen) loads the finer art's package.
    if (opts['tablet-session'])
      shapes.push({ name: 'tablet-dpr2', dpr: 2, session: readSession(opts['tablet-session']),
                    native: opts['tablet-native'] });
    // More shapes (scripts/check-web writes them): [{ name, dpr, session, native, walk }].
    if (opts.shapes)
      for (const s of JSON.parse(fs.readFileSync(opts.shapes, 'utf8')))
        shapes.push({ ...s, session: readSession(s.session) });
    if (opts.parts.includes('stepped'))
      for (const shape of shapes) await steppedRun(opts, fails, shape.session, shape, profile());
    if ((!opts.break || opts.break === 'clock') && opts.parts.includes('live')) await liveRun(opts, fails, profile());
    if (!opts.break && opts.parts.includes('installable')) {
      // On a server of its own: its build is swapped and its network cut.
      const own = await serve(path.resolve(opts.site));
      try { await installableRun(opts, fails, profile(), own); } finally { own.close(); }
    }
    if (!opts.break && opts.parts.includes('damaged')) await damagedSaveRun(opts, fails, profile(), opts.base);
    if (!opts.break && opts.parts.includes('film')) await filmRun(opts, fails, profile());
    if (!opts.break && opts.parts.includes('lines')) await linesRun(opts, fails, profile(), server);
  } catch (e) {
    fails.check(false, 'the check ran to its end: ' + (e && e.stack || e));
  } finally {
    server.close();
    for (const p of profiles) fs.rmSync(p, { recursive: true, force: true });
  }
  console.log(`web check: ${fails.list.length ? fails.list.length + ' failed' : 'all passed'} in ` +
              `${((Date.now() - started) / 1000).toFixed(1)} s; pictures in ${opts.out}`);
  process.exit(fails.list.length ? 1 : 0);
})();
