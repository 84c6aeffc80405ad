// What the browser check and the web measurement share: a loopback server for the site and
// Debian's Chromium, headless, with software WebGL and a fake microphone.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const puppeteer = require('puppeteer-core');

// A static server on the loopback address for the site folder. server.site.dir may be changed to serve
// another build at the same address, and server.site.down = true cuts every request off (no network).
function serve(dir) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                  '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json',
                  '.png': 'image/png', '.ico': 'image/x-icon' };
  const site = { dir, down: false, requests: [] };
  const server = http.createServer((req, res) => {
    if (site.down) { req.socket.destroy(); return; }
    const dir = site.dir;
    const rel = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    site.requests.push(rel);
    const file = path.join(dir, rel);
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                         'Cache-Control': 'no-store' });
    fs.createReadStream(file).pipe(res);
  });
  server.site = site;
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function chromiumPath(given) {
  if (given) return given;
  for (const dir of (process.env.PATH || '').split(':'))
    for (const name of ['chromium', 'chromium-browser', 'google-chrome'])
      if (fs.existsSync(path.join(dir, name))) return path.join(dir, name);
  throw new Error('no chromium on PATH (give --chromium)');
}

// opts.chromium: the browser (default: from PATH); opts.cores: CPU cores to pin it to (taskset), so
// that a measurement is not disturbed by builds on the other cores.
async function launch(opts, profile, extraArgs) {
  const args = ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream',
                '--autoplay-policy=no-user-gesture-required', '--enable-unsafe-swiftshader',
                `--user-data-dir=${profile}`, ...extraArgs];
  // Chromium refuses to start as root without its sandbox off; the project's users are not root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  let executablePath = chromiumPath(opts.chromium);
  if (opts.cores) {
    const wrapper = path.join(profile, 'chromium-pinned');
    fs.writeFileSync(wrapper, `#!/bin/sh\nexec taskset -c ${opts.cores} ${executablePath} "$@"\n`, { mode: 0o755 });
    executablePath = wrapper;
  }
  return puppeteer.launch({ executablePath, headless: true, args,
                            ignoreDefaultArgs: ['--headless'], protocolTimeout: 120000 });
}

module.exports = { serve, chromiumPath, launch };
