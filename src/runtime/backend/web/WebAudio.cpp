#include "runtime/backend/web/WebAudio.hpp"

#include <emscripten.h>

#include <algorithm>

#include "runtime/audio/AudioEngine.hpp"
#include "runtime/core/Log.hpp"

// The JavaScript of the page's side keeps its own layout.
// clang-format off
// ---- the page's side

// The output: a context (the one the start screen's tap made, or a new one), the worklet's node or, without
// AudioWorklet, a ScriptProcessorNode, both playing the blocks the loop posts. Returns 0 without Web Audio.
EM_JS(int, gadgel_web_audio_open, (), {
  var AC = window.AudioContext || window.webkitAudioContext;
  if (!AC) return 0;
  var made = Module.gadgelAudioContexts || {};
  var ctx = made.out;
  if (!ctx) {
    try { ctx = new AC({ sampleRate: 44100 }); } catch (e) { try { ctx = new AC(); } catch (e2) { return 0; } }
  }
  var o = { ctx: ctx, queued: 0, blocks: [], pos: 0, block: null, ready: false, kind: "" };
  Module.gadgelAudioOut = o;
  // A context made outside a tap waits for one.
  var resume = function () { if (ctx.state !== 'running' && ctx.resume) ctx.resume().catch(function () {}); };
  ['pointerdown', 'touchend', 'keydown'].forEach(function (t) { document.addEventListener(t, resume, true); });
  resume();
  var step = 44100 / ctx.sampleRate;
  if (ctx.audioWorklet && typeof AudioWorkletNode === 'function') {
    ctx.audioWorklet.addModule('gadgel-audio-worklet.js').then(function () {
      var node = new AudioWorkletNode(ctx, 'gadgel-out', { numberOfInputs: 0, numberOfOutputs: 1,
                                      outputChannelCount: [2], processorOptions: { rate: 44100 } });
      node.port.onmessage = function (e) { o.queued = Math.max(0, o.queued - e.data); };
      node.connect(ctx.destination);
      o.node = node;   // the page's film records what it plays (web/clips.js)
      o.send = function (block) { node.port.postMessage(block, [block.buffer]); };
      o.flush = function () { node.port.postMessage('flush'); };
      o.kind = 'AudioWorklet';
      o.ready = true;
      Module.printErr('Audio: output on an AudioWorklet at ' + ctx.sampleRate + ' Hz');
    }).catch(function (e) { Module.printErr('Audio: the AudioWorklet did not load (' + e + '); the app runs silent'); });
  } else {
    // Older browsers, and pages that are not a secure context: the same queue, pulled on the page's thread.
    var sp = ctx.createScriptProcessor(1024, 0, 2);
    sp.onaudioprocess = function (e) {
      var l = e.outputBuffer.getChannelData(0), r = e.outputBuffer.getChannelData(1);
      for (var i = 0; i < l.length; i++) {
        while (o.block && o.pos >= o.block.length / 2) { o.pos -= o.block.length / 2; o.block = null; }
        if (!o.block) o.block = o.blocks.shift() || null;
        if (!o.block) { l.fill(0, i); r.fill(0, i); o.pos = 0; break; }
        var b = o.block, frames = b.length / 2;
        var k = Math.floor(o.pos), f = o.pos - k, n = k + 1 < frames ? k + 1 : k;
        l[i] = b[2 * k] + (b[2 * n] - b[2 * k]) * f;
        r[i] = b[2 * k + 1] + (b[2 * n + 1] - b[2 * k + 1]) * f;
        o.pos += step;
        o.queued = Math.max(0, o.queued - step);
      }
    };
    sp.connect(ctx.destination);
    o.node = sp;
    o.send = function (block) { o.blocks.push(block); };
    o.flush = function () { o.blocks = []; o.block = null; o.pos = 0; o.queued = 0; };
    o.kind = 'ScriptProcessorNode';
    o.ready = true;
    Module.printErr('Audio: output on a ScriptProcessorNode at ' + ctx.sampleRate + ' Hz (this browser has no AudioWorklet)');
  }
  return 1;
});

// 44,100 frames the audio thread has not played yet, or -1 while the output is not ready or not playing.
EM_JS(int, gadgel_web_audio_queued, (), {
  var o = Module.gadgelAudioOut;
  if (!o || !o.ready || o.ctx.state !== 'running') return -1;
  return Math.floor(o.queued);
});

EM_JS(void, gadgel_web_audio_send, (const float* samples, int frames), {
  var o = Module.gadgelAudioOut;
  var block = new Float32Array(frames * 2);
  block.set(HEAPF32.subarray(samples >> 2, (samples >> 2) + frames * 2));
  o.queued += frames;
  o.send(block);
});

// The capture: each start is a generation of its own, so that a stream granted after a stop is let go at once.
EM_JS(int, gadgel_web_mic_start, (), {
  var md = navigator.mediaDevices;
  if (!md || !md.getUserMedia) return 0;
  var m = Module.gadgelMic || (Module.gadgelMic = { gen: 0, queue: [], off: 0, rate: 0 });
  var gen = ++m.gen;
  m.queue = [];
  m.off = 0;
  var AC = window.AudioContext || window.webkitAudioContext;
  if (!m.ctx) m.ctx = (Module.gadgelAudioContexts || {}).in || new AC();
  var ctx = m.ctx;
  if (ctx.state !== 'running' && ctx.resume) ctx.resume().catch(function () {});
  md.getUserMedia({ audio: true, video: false }).then(function (stream) {
    if (gen !== m.gen) { stream.getTracks().forEach(function (t) { t.stop(); }); return; }
    m.stream = stream;
    m.rate = ctx.sampleRate;
    var source = ctx.createMediaStreamSource(stream);
    m.source = source;
    var take = function (block) {
      if (gen !== m.gen) return;
      m.queue.push(block);
      if (m.queue.length * 1024 > 2 * ctx.sampleRate) m.queue.shift();   // the loop stalled: the oldest goes
    };
    if (ctx.audioWorklet && typeof AudioWorkletNode === 'function') {
      ctx.audioWorklet.addModule('gadgel-audio-worklet.js').then(function () {
        if (gen !== m.gen) return;
        var node = new AudioWorkletNode(ctx, 'gadgel-in', { numberOfInputs: 1, numberOfOutputs: 1, outputChannelCount: [1] });
        node.port.onmessage = function (e) { take(e.data); };
        source.connect(node);
        node.connect(ctx.destination);   // silent; keeps the node in the rendered graph
        m.node = node;
        Module.printErr('Microphone: capture on an AudioWorklet at ' + ctx.sampleRate + ' Hz');
      });
    } else {
      var sp = ctx.createScriptProcessor(1024, 1, 1);
      sp.onaudioprocess = function (e) {
        take(new Float32Array(e.inputBuffer.getChannelData(0)));
        e.outputBuffer.getChannelData(0).fill(0);
      };
      source.connect(sp);
      sp.connect(ctx.destination);
      m.node = sp;
      Module.printErr('Microphone: capture on a ScriptProcessorNode at ' + ctx.sampleRate + ' Hz');
    }
  }).catch(function (e) { Module.printErr('Microphone: the browser gave none (' + (e && e.name) + ')'); });
  return 1;
});

EM_JS(void, gadgel_web_mic_stop, (), {
  var m = Module.gadgelMic;
  if (!m) return;
  ++m.gen;
  if (m.stream) m.stream.getTracks().forEach(function (t) { t.stop(); });
  if (m.source) m.source.disconnect();
  if (m.node) m.node.disconnect();
  m.stream = m.source = m.node = null;
  m.queue = [];
  m.off = 0;
});

EM_JS(int, gadgel_web_mic_rate, (), { return Module.gadgelMic ? Module.gadgelMic.rate : 0; });

// Copies up to max captured samples to out; returns how many.
EM_JS(int, gadgel_web_mic_take, (float* out, int max), {
  var m = Module.gadgelMic;
  if (!m) return 0;
  var n = 0, at = out >> 2;
  while (n < max && m.queue.length) {
    var b = m.queue[0];
    var k = Math.min(max - n, b.length - m.off);
    HEAPF32.set(b.subarray(m.off, m.off + k), at + n);
    n += k;
    m.off += k;
    if (m.off >= b.length) { m.queue.shift(); m.off = 0; }
  }
  return n;
});

// clang-format on

namespace rt {

// ---- output

WebAudioOutput::WebAudioOutput(AudioEngine& engine) : _engine(engine) {
  if (!gadgel_web_audio_open()) {
    log("Audio: this browser has no Web Audio; the app runs silent");
    return;
  }
  _ok = true;
  _engine.attachDevice();
}

WebAudioOutput::~WebAudioOutput() {
  if (_ok) _engine.detachDevice();
}

void WebAudioOutput::pump() {
  if (!_ok) return;
  const int queued = gadgel_web_audio_queued();
  if (queued < 0) return;   // not playing yet (the worklet loading, the context waiting for a tap)
  constexpr int target = static_cast<int>(AudioEngine::SAMPLE_RATE) * TARGET_AHEAD_MS / 1000;
  if (queued >= target) return;
  // In whole blocks of 256 frames, so that a turn does not post a sliver.
  const int frames = (target - queued + 255) / 256 * 256;
  _block.resize(static_cast<size_t>(frames) * 2);
  _engine.renderFromDevice(_block.data(), static_cast<size_t>(frames));
  gadgel_web_audio_send(_block.data(), frames);
}

// ---- microphone

WebMicSource::~WebMicSource() { stop(); }

bool WebMicSource::start() {
  if (_started) return true;
  if (!gadgel_web_mic_start()) return false;
  _started = true;
  _rate = 0;
  _resampler.reset();
  return true;
}

void WebMicSource::stop() {
  if (!_started) return;
  gadgel_web_mic_stop();
  _started = false;
  if (_resampler) _resampler->dropReady();
}

size_t WebMicSource::read(float* out, size_t max, uint64_t) {
  if (!_started) return 0;
  const int rate = gadgel_web_mic_rate();
  if (rate <= 0) return 0;   // the browser has not granted the stream yet
  if (rate != _rate) {
    _rate = rate;
    _resampler.reset();
    if (rate != static_cast<int>(Microphone::CAPTURE_RATE)) {
      _resampler = std::make_unique<Resampler>(double(rate), double(Microphone::CAPTURE_RATE));
      if (!_resampler->ok()) {
        log("Microphone: cannot convert %d Hz to 44100; the app cannot hear", rate);
        stop();
        return 0;
      }
    }
    log("Microphone: the browser captures at %d Hz%s", rate, _resampler ? ", converted to 44100" : "");
  }
  if (!_resampler) return static_cast<size_t>(gadgel_web_mic_take(out, static_cast<int>(max)));
  return _resampler->pull(out, max, 1024, [](float* raw, size_t cap) {
    const int n = gadgel_web_mic_take(raw, static_cast<int>(cap));
    return n > 0 ? static_cast<size_t>(n) : size_t{0};
  });
}

bool attachWebMicrophone(Microphone& mic) {
  const int has = EM_ASM_INT({ return navigator.mediaDevices && navigator.mediaDevices.getUserMedia ? 1 : 0; });
  if (!has) {
    log("Microphone: this browser gives none; the app cannot hear");
    mic.attachSource(nullptr);
    return false;
  }
  mic.attachSource(std::make_unique<WebMicSource>());
  return true;
}

}   // namespace rt
