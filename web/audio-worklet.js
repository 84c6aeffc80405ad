// The page's sound on the browser's audio thread (AudioWorklet).
//
// gadgel-out plays what the page's loop mixed: interleaved stereo blocks posted to its port, played in order,
// silence when none is there (the page hidden, a long frame); every 1024 frames it posts back how many it played,
// so that the loop knows how far ahead it is. When the block's rate differs from the context's it steps through
// it at their ratio (linear).
// gadgel-in hands the microphone's samples (the first channel) to the page in blocks of 1024.
'use strict';

class GadgelOut extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.blocks = [];
    this.block = null;
    this.pos = 0;
    this.step = (options.processorOptions && options.processorOptions.rate || sampleRate) / sampleRate;
    this.played = 0;
    this.reported = 0;
    this.port.onmessage = (e) => {
      if (e.data === 'flush') { this.blocks = []; this.block = null; this.pos = 0; return; }
      this.blocks.push(e.data);
    };
  }

  process(inputs, outputs) {
    const out = outputs[0];
    const left = out[0], right = out[1] || out[0];
    for (let i = 0; i < left.length; i++) {
      while (this.block && this.pos >= this.block.length / 2) {
        this.pos -= this.block.length / 2;
        this.block = null;
      }
      if (!this.block) this.block = this.blocks.shift() || null;
      if (!this.block) { left.fill(0, i); right.fill(0, i); this.pos = 0; break; }
      const b = this.block, frames = b.length / 2;
      if (this.pos >= frames) { i--; continue; }   // a block shorter than one step
      const k = Math.floor(this.pos), f = this.pos - k, n = k + 1 < frames ? k + 1 : k;
      left[i] = b[2 * k] + (b[2 * n] - b[2 * k]) * f;
      right[i] = b[2 * k + 1] + (b[2 * n + 1] - b[2 * k + 1]) * f;
      this.pos += this.step;
      this.played += this.step;
    }
    if (this.played - this.reported >= 1024) {
      this.port.postMessage(this.played - this.reported);
      this.reported = this.played;
    }
    return true;
  }
}

class GadgelIn extends AudioWorkletProcessor {
  constructor() {
    super();
    this.buffer = new Float32Array(1024);
    this.fill = 0;
  }

  process(inputs) {
    const input = inputs[0] && inputs[0][0];
    if (input) {
      for (let i = 0; i < input.length; i++) {
        this.buffer[this.fill++] = input[i];
        if (this.fill === this.buffer.length) {
          this.port.postMessage(this.buffer, [this.buffer.buffer]);
          this.buffer = new Float32Array(1024);
          this.fill = 0;
        }
      }
    }
    return true;
  }
}

registerProcessor('gadgel-out', GadgelOut);
registerProcessor('gadgel-in', GadgelIn);
