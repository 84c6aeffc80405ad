// Writes a session for another screen: every pointer position of the session's own screen goes to the same
// point of the app's design on the new one (the app fits its 768 x 1136 design to cover the screen, centred),
// so that a tap on the robot's chest is a tap on its chest there too. Named taps need nothing: the app aims them.
//
//   node reshape.js SESSION WIDTH HEIGHT > NEW.session
'use strict';

const fs = require('fs');

const DESIGN_W = 768, DESIGN_H = 1136;

// The app's fit of its design to a portrait screen: a covering scale, centred.
function fit(w, h) {
  const W = Math.min(w, h), H = Math.max(w, h);
  const f = Math.max(W / DESIGN_W, H / DESIGN_H);
  return { f, x: (W - DESIGN_W * f) / 2, y: (H - DESIGN_H * f) / 2 };
}

function reshape(text, w, h) {
  let from = fit(DESIGN_W, DESIGN_H);
  const to = fit(w, h);
  const point = (x, y) => [Math.round(to.x + ((x - from.x) / from.f) * to.f), Math.round(to.y + ((y - from.y) / from.f) * to.f)];
  return text.split('\n').map((raw) => {
    const line = raw.replace(/#.*/, '').trim();
    const [cmd, ...a] = line.split(/\s+/);
    if (cmd === 'screen') {
      from = fit(Number(a[0]), Number(a[1]));
      return `screen ${w} ${h}`;
    }
    if (['tap', 'press', 'release'].includes(cmd)) return `${cmd} ${point(Number(a[0]), Number(a[1])).join(' ')}`;
    if (cmd === 'wheel') return `wheel ${point(Number(a[0]), Number(a[1])).join(' ')} ${a[2]}`;
    if (cmd === 'swipe') return `swipe ${point(Number(a[0]), Number(a[1])).join(' ')} ${a[2]} ${a[3]}`;
    if (cmd === 'drag') {
      const s = to.f / from.f;
      return `drag ${point(Number(a[0]), Number(a[1])).join(' ')} ${Math.round(Number(a[2]) * s)} ${Math.round(Number(a[3]) * s)} ${a[4]}`;
    }
    return raw;
  }).join('\n');
}

if (require.main === module) {
  const [file, w, h] = process.argv.slice(2);
  if (!file || !(Number(w) > 0) || !(Number(h) > 0)) {
    console.error('usage: node reshape.js SESSION WIDTH HEIGHT');
    process.exit(2);
  }
  process.stdout.write(reshape(fs.readFileSync(file, 'utf8'), Number(w), Number(h)));
}

module.exports = { reshape, fit };
