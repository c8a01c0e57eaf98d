// The microphone for family recordings (put before the compiled code, like
// runtime.js). Module.wimbrelCapture: a take asks for the microphone only
// when the grown-up presses record, then an AudioWorklet on the game's own
// audio context hands what it hears here, at the context's rate, mixed to
// mono; WebVoiceCapture.cpp takes it from there. Where the worklet cannot
// load, a script processor does the same.
Module.wimbrelCapture = (function () {
  var C = { sessions: {}, next: 1, lastFailure: '', asked: 0 };
  var kWorklet = 'capture-worklet.js';
  // At most this much waits for the game (it takes every frame; a hidden
  // page stops both): a minute at the context's rate.
  var kMaxQueuedSeconds = 60;
  var loaded = null;  // { ctx, promise }: the worklet's module, once per context

  function describe(e) {
    if (!e) return 'unknown error';
    var text = e.message || String(e);
    return e.name && text !== e.name ? e.name + ': ' + text : text;
  }

  // The microphone's light goes off as soon as a take ends.
  function release(s) {
    if (s.stream) s.stream.getTracks().forEach(function (t) { t.stop(); });
    [s.source, s.node, s.sink].forEach(function (n) {
      if (n) n.disconnect();
    });
    if (s.node && s.node.port) s.node.port.onmessage = null;
    if (s.node) s.node.onaudioprocess = null;
    s.source = s.node = s.sink = null;
  }

  function fail(s, why) {
    if (s.failure === null) s.failure = why;
    release(s);
  }

  function heard(s, chunk) {
    if (s.stopped || !chunk || !chunk.length) return;
    s.chunks.push(chunk);
    s.queued += chunk.length;
    while (s.queued > s.rate * kMaxQueuedSeconds && s.chunks.length > 1) s.queued -= s.chunks.shift().length;
  }

  function worklet(ctx) {
    if (!ctx.audioWorklet || typeof AudioWorkletNode === 'undefined') return Promise.resolve(false);
    if (loaded && loaded.ctx === ctx) return loaded.promise;
    var p = ctx.audioWorklet.addModule(kWorklet).then(function () { return true; }, function (e) {
      console.warn('wimbrel: the capture worklet did not load (' + describe(e) + '); a script processor records');
      loaded = null;  // the next take tries again
      return false;
    });
    loaded = { ctx: ctx, promise: p };
    return p;
  }

  function listen(ctx, s) {
    return worklet(ctx).then(function (ok) {
      if (s.stopped) return;
      s.source = ctx.createMediaStreamSource(s.stream);
      // Pulled by the context through a silent gain: nothing is heard.
      s.sink = ctx.createGain();
      s.sink.gain.value = 0;
      s.sink.connect(ctx.destination);
      if (ok) {
        s.node = new AudioWorkletNode(ctx, 'wimbrel-capture', {
          numberOfInputs: 1, numberOfOutputs: 1, outputChannelCount: [1], channelCount: 1,
          channelCountMode: 'explicit', channelInterpretation: 'speakers',
        });
        s.node.port.onmessage = function (e) { heard(s, e.data); };
        s.how = 'worklet';
      } else {
        s.node = ctx.createScriptProcessor(4096, 1, 1);
        s.node.onaudioprocess = function (e) { heard(s, new Float32Array(e.inputBuffer.getChannelData(0))); };
        s.how = 'script-processor';
      }
      s.source.connect(s.node);
      s.node.connect(s.sink);
      C.how = s.how;
    });
  }

  // A take's id, or 0 when the page cannot even ask (C.failure(0) says why).
  C.start = function () {
    var ctx = Module.wimbrelAudio && Module.wimbrelAudio.ctx;
    var md = navigator.mediaDevices;
    if (!md || !md.getUserMedia) {
      C.lastFailure = 'this page cannot ask for a microphone (no media devices; is it served securely?)';
      return 0;
    }
    if (!ctx) {
      C.lastFailure = 'this browser has no Web Audio';
      return 0;
    }
    var s = { id: C.next++, chunks: [], queued: 0, rate: ctx.sampleRate, failure: null, stopped: false,
              stream: null, source: null, node: null, sink: null, how: '' };
    C.sessions[s.id] = s;
    C.asked++;
    var asked;
    try {
      // The game levels and trims the take itself: no processing of the browser's.
      asked = md.getUserMedia({ audio: { channelCount: 1, echoCancellation: false, noiseSuppression: false,
                                         autoGainControl: false }, video: false });
    } catch (e) {
      asked = Promise.reject(e);
    }
    asked.then(function (stream) {
      s.stream = stream;
      if (s.stopped) return release(s);
      if (!stream.getAudioTracks().length) return fail(s, 'the stream has no audio track');
      stream.getAudioTracks()[0].addEventListener('ended', function () { fail(s, 'the microphone went away'); });
      return listen(ctx, s).then(function () {
        if (s.stopped) release(s);
      });
    }).catch(function (e) {
      fail(s, describe(e));
    });
    return s.id;
  };

  C.rate = function (id) {
    var s = C.sessions[id];
    return s ? s.rate : 0;
  };

  C.available = function (id) {
    var s = C.sessions[id];
    return s ? s.queued : 0;
  };

  // Hands up to `max` samples to copy(chunk, at), oldest first; how many.
  C.take = function (id, copy, max) {
    var s = C.sessions[id];
    if (!s) return 0;
    var at = 0;
    while (s.chunks.length && at < max) {
      var c = s.chunks[0];
      var n = Math.min(c.length, max - at);
      copy(n === c.length ? c : c.subarray(0, n), at);
      at += n;
      if (n === c.length) s.chunks.shift();
      else s.chunks[0] = c.subarray(n);
    }
    s.queued -= at;
    return at;
  };

  // Why take `id` failed, null while it has not; for 0, why it could not start.
  C.failure = function (id) {
    if (!id) return C.lastFailure;
    var s = C.sessions[id];
    return s ? s.failure : null;
  };

  C.stop = function (id) {
    var s = C.sessions[id];
    if (!s) return;
    s.stopped = true;
    release(s);
    delete C.sessions[id];
  };

  return C;
})();
