// The microphone's processor, on the audio thread (capture.js loads it; the
// page serves it as a file of its own and the offline cache keeps it). It
// hands what it hears to the page in chunks of 2048 samples, mono.
'use strict';
class WimbrelCapture extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunk = new Float32Array(2048);
    this.n = 0;
  }

  process(inputs) {
    const input = inputs[0];
    if (input && input.length > 0) {
      const frames = input[0].length;
      for (let i = 0; i < frames; i++) {
        let v = 0;
        for (let c = 0; c < input.length; c++) v += input[c][i];
        this.chunk[this.n++] = v / input.length;
        if (this.n === this.chunk.length) {
          this.port.postMessage(this.chunk, [this.chunk.buffer]);
          this.chunk = new Float32Array(2048);
          this.n = 0;
        }
      }
    }
    return true;
  }
}
registerProcessor('wimbrel-capture', WimbrelCapture);
