// The page's side of filmed clips: filming the canvas and the app's sound output with MediaRecorder,
// playing a clip back in a video element laid over the canvas where the app shows it, and giving a
// grown-up a copy (the Web Share API with the file where the browser has it, else a download).
// The app calls these through Module; the clip files live in the private folder (/gadgel/clips),
// which the storage glue keeps in IndexedDB.
(function () {
  // ---- filming
  var TYPES = ['video/webm;codecs=vp8,opus', 'video/webm;codecs=vp9,opus', 'video/webm', 'video/mp4'];
  var rec = null;

  // Starts filming into `part` (a path of the private folder). '' when filming began, else why not.
  Module.gadgelFilmOpen = function (part) {
    var canvas = Module.canvas;
    if (!canvas || !canvas.captureStream || typeof MediaRecorder !== 'function') return 'this browser cannot film';
    var type = '';
    for (var i = 0; i < TYPES.length; i++)
      if (MediaRecorder.isTypeSupported && MediaRecorder.isTypeSupported(TYPES[i])) { type = TYPES[i]; break; }
    var stream = canvas.captureStream(30);
    // The app's sound: what its output node plays, never the microphone.
    var out = Module.gadgelAudioOut;
    if (out && out.ctx && out.node && out.ctx.createMediaStreamDestination) {
      try {
        var dest = out.ctx.createMediaStreamDestination();
        out.node.connect(dest);
        dest.stream.getAudioTracks().forEach(function (t) { stream.addTrack(t); });
        out.filmDest = dest;
      } catch (e) { Module.printErr('Film: the sound cannot be filmed (' + e + ')'); }
    }
    var r;
    try { r = new MediaRecorder(stream, type ? { mimeType: type, videoBitsPerSecond: 2500000 } : undefined); }
    catch (e) { return 'MediaRecorder refused: ' + e; }
    rec = { r: r, chunks: [], part: part, done: 0, why: '', type: r.mimeType || type || 'video/webm' };
    var mine = rec;
    r.ondataavailable = function (e) { if (e.data && e.data.size) mine.chunks.push(e.data); };
    r.onerror = function (e) { mine.done = -1; mine.why = String(e.error || e); };
    r.onstop = function () {
      stream.getVideoTracks().forEach(function (t) { t.stop(); });
      if (out && out.filmDest) { try { out.node.disconnect(out.filmDest); } catch (e) {} out.filmDest = null; }
      new Blob(mine.chunks, { type: mine.type }).arrayBuffer().then(function (buf) {
        if (!buf.byteLength) { mine.done = -1; mine.why = 'nothing was recorded'; return; }
        FS.writeFile(mine.part, new Uint8Array(buf));
        mine.done = 1;
        thumbnail(new Blob([buf], { type: mine.type }), mine.part.replace(/\.part$/, '') + '.thumb');
      }).catch(function (e) { mine.done = -1; mine.why = String(e); });
    };
    r.start(1000);
    Module.printErr('Film: recording the canvas as ' + rec.type);
    return '';
  };
  // The clip's first picture, at most 240 pixels on its long side, for the clips list: "GTHM", the width
  // and height (16 bits, little-endian), then the RGBA rows. Written beside the clip once the browser
  // has decoded that picture; the list shows none until then.
  var THUMB = 240;
  function thumbnail(blob, path) {
    var v = document.createElement('video');
    var url = URL.createObjectURL(blob);
    v.muted = true;
    v.playsInline = true;
    v.preload = 'auto';
    var done = function () { URL.revokeObjectURL(url); v.removeAttribute('src'); v.load(); };
    v.onloadeddata = function () {
      try {
        var w = v.videoWidth, h = v.videoHeight;
        if (!w || !h) return done();
        var k = Math.min(1, THUMB / Math.max(w, h));
        var tw = Math.max(2, Math.round(w * k)), th = Math.max(2, Math.round(h * k));
        var c = document.createElement('canvas');
        c.width = tw; c.height = th;
        var g = c.getContext('2d');
        g.drawImage(v, 0, 0, tw, th);
        var px = g.getImageData(0, 0, tw, th).data;
        var out = new Uint8Array(8 + px.length);
        out.set([0x47, 0x54, 0x48, 0x4d, tw & 255, tw >> 8, th & 255, th >> 8]);
        out.set(px, 8);
        FS.writeFile(path, out);
        if (Module.gadgelSyncStorage) Module.gadgelSyncStorage();
      } catch (e) { Module.printErr('Film: no first picture for the list (' + e + ')'); }
      done();
    };
    v.onerror = done;
    v.src = url;
  }

  Module.gadgelFilmPause = function (paused) {
    if (!rec || rec.r.state === 'inactive') return;
    try { if (paused) rec.r.pause(); else rec.r.resume(); } catch (e) {}
  };
  Module.gadgelFilmClose = function () {
    if (!rec) return;
    if (rec.r.state === 'inactive') { if (!rec.done) { rec.done = -1; rec.why = 'the recorder had stopped'; } return; }
    rec.r.stop();
  };
  // 0 while the file is being written, 1 once it is in the private folder, -1 when it failed.
  Module.gadgelFilmState = function () { return rec ? rec.done : -1; };
  Module.gadgelFilmWhy = function () { return rec ? rec.why : ''; };

  // ---- playing back
  var players = {}, nextPlayer = 1;
  function mimeOf(bytes) {
    return bytes.length > 8 && bytes[4] === 0x66 && bytes[5] === 0x74 && bytes[6] === 0x79 && bytes[7] === 0x70
      ? 'video/mp4' : 'video/webm';
  }
  Module.gadgelClipOpen = function (path) {
    var bytes;
    try { bytes = FS.readFile(path); } catch (e) { return 0; }
    var v = document.createElement('video');
    v.playsInline = true;
    v.setAttribute('playsinline', '');
    v.preload = 'auto';
    v.style.cssText = 'position:fixed;display:none;object-fit:contain;pointer-events:none;z-index:2;background:#1B2A4A';
    var url = URL.createObjectURL(new Blob([bytes], { type: mimeOf(bytes) }));
    v.src = url;
    document.body.appendChild(v);
    var id = nextPlayer++;
    players[id] = { v: v, url: url, ended: false };
    v.onended = function () { players[id] && (players[id].ended = true); };
    // A recording of MediaRecorder states no length: seeking far past the end makes the browser
    // find it, and the clip goes back to its start.
    v.onloadedmetadata = function () {
      if (v.duration !== Infinity) return;
      v.ontimeupdate = function () { v.ontimeupdate = null; v.currentTime = 0; };
      v.currentTime = 1e101;
    };
    return id;
  };
  function player(id) { return players[id]; }
  Module.gadgelClipPlay = function (id, fromMs) {
    var p = player(id);
    if (!p) return;
    p.ended = false;
    if (isFinite(fromMs) && Math.abs(p.v.currentTime * 1000 - fromMs) > 50) p.v.currentTime = fromMs / 1000;
    var pr = p.v.play();
    if (pr && pr.catch) pr.catch(function (e) { Module.printErr('Clip: the browser would not play it (' + e + ')'); });
  };
  Module.gadgelClipPause = function (id) { var p = player(id); if (p) p.v.pause(); };
  Module.gadgelClipInfo = function (id, what) {
    var p = player(id);
    if (!p) return 0;
    if (what === 0) return isFinite(p.v.duration) ? Math.round(p.v.duration * 1000) : 0;
    if (what === 1) return Math.round(p.v.currentTime * 1000);
    if (what === 2) return p.ended ? 1 : 0;
    if (what === 3) return p.v.videoWidth || 0;
    if (what === 4) return p.v.videoHeight || 0;
    return 0;
  };
  // Lays the video over the canvas at the box x, y, w, h given as fractions of the canvas; hidden
  // when shown is 0.
  Module.gadgelClipPlace = function (id, shown, x, y, w, h) {
    var p = player(id), c = Module.canvas;
    if (!p || !c) return;
    if (!shown) { p.v.style.display = 'none'; return; }
    var r = c.getBoundingClientRect();
    var s = p.v.style;
    s.display = 'block';
    s.left = (r.left + x * r.width) + 'px';
    s.top = (r.top + y * r.height) + 'px';
    s.width = (w * r.width) + 'px';
    s.height = (h * r.height) + 'px';
  };
  Module.gadgelClipClose = function (id) {
    var p = player(id);
    if (!p) return;
    p.v.pause();
    p.v.removeAttribute('src');
    p.v.load();
    p.v.remove();
    URL.revokeObjectURL(p.url);
    delete players[id];
  };

  // ---- a copy for a grown-up: 1 shared, 2 downloaded, 0 neither
  Module.gadgelShareClip = function (path, name) {
    var bytes;
    try { bytes = FS.readFile(path); } catch (e) { return 0; }
    var type = mimeOf(bytes);
    if (type === 'video/mp4') name = name.replace(/\.webm$/, '.mp4');
    var blob = new Blob([bytes], { type: type });
    try {
      var file = new File([blob], name, { type: type });
      if (navigator.canShare && navigator.share && navigator.canShare({ files: [file] })) {
        navigator.share({ files: [file], title: name }).catch(function (e) {
          Module.printErr('Clip: the share was not completed (' + (e && e.name) + ')');
        });
        return 1;
      }
    } catch (e) {}
    var a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    setTimeout(function () { URL.revokeObjectURL(a.href); a.remove(); }, 10000);
    return 2;
  };
})();
