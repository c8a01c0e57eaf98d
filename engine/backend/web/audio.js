// The sound of engine/backend/web (WebAudioBackend.cpp), put before the
// compiled code (--pre-js) with runtime.js. Module.wimbrelAudio: Web Audio,
// with the effect voices of engine/audio/AudioBackend.h.

Module.wimbrelAudio = (function () {
  var A = {
    ctx: null,
    buffers: {},     // path -> AudioBuffer
    decoding: {},    // path -> Promise of AudioBuffer or null
    voices: new Map(),  // handle -> voice
    musicPath: null,
    music: null,     // the playing track's source node
    musicToken: 0,
    musicVolume: 1,
    effectsVolume: 1,
    resumeRequests: 0,
    maxVoices: 64,   // the game's own limit replaces it at start
  };
  var musicBus = null, effectsBus = null;

  function baseName(path) { return path.split('/').pop(); }

  A.start = function (voices) {
    if (voices > 0) A.maxVoices = voices;
    var Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) return false;
    try {
      A.ctx = new Ctx({ latencyHint: 'interactive' });
    } catch (e) {
      return false;
    }
    // Many effects at once: a compressor pulls loud sums down, and a soft
    // clipper after it keeps every sample inside full scale (a compressor
    // alone lets its attack and its makeup gain through).
    var compressor = A.ctx.createDynamicsCompressor();
    compressor.threshold.value = -6;
    compressor.knee.value = 6;
    compressor.ratio.value = 20;
    compressor.attack.value = 0.001;
    compressor.release.value = 0.15;
    var clipper = A.ctx.createWaveShaper();
    var n = 4096, curve = new Float32Array(n);
    for (var i = 0; i < n; i++) {
      var x = (i / (n - 1)) * 2 - 1, ax = Math.abs(x);
      var y = ax < 0.8 ? ax : 0.8 + 0.18 * Math.tanh((ax - 0.8) / 0.18);
      curve[i] = x < 0 ? -y : y;
    }
    clipper.curve = curve;  // input past +-1 reads the ends: never past 0.95
    compressor.connect(clipper);
    clipper.connect(A.ctx.destination);
    var limiter = compressor;
    A.output = clipper;
    musicBus = A.ctx.createGain();
    effectsBus = A.ctx.createGain();
    musicBus.gain.value = A.musicVolume;
    effectsBus.gain.value = A.effectsVolume;
    musicBus.connect(limiter);
    effectsBus.connect(limiter);
    // Browsers let sound start only after a gesture: every touch, click or
    // key asks the context to run while it does not (a touchstart alone
    // does not count as a gesture on every browser; its touchend does). The
    // track asked for at launch has been waiting on it since. The system may
    // stop the sound later (a call, another app), so the page keeps asking.
    // A hidden page is silent: the context waits, and runs again when the
    // page is shown (the game's own background hooks do not stop its sound).
    var events = ['touchstart', 'touchend', 'pointerdown', 'pointerup', 'mousedown', 'keydown'];
    function kick() {
      if (A.ctx.state === 'closed' || document.hidden) return;
      // The first gesture always asks, whatever the state reads.
      if (A.ctx.state === 'running' && A.resumeRequests > 0) return;
      A.resumeRequests++;
      var p = A.ctx.resume();
      if (p && p.catch) p.catch(function () {});
    }
    events.forEach(function (t) { window.addEventListener(t, kick, true); });
    var suspendedForHidden = false;
    document.addEventListener('visibilitychange', function () {
      if (document.hidden) {
        if (A.ctx.state === 'closed') return;
        suspendedForHidden = true;
        var p = A.ctx.suspend();
        if (p && p.catch) p.catch(function () {});
      } else if (suspendedForHidden) {
        suspendedForHidden = false;
        // No gesture here: where the browser wants one, the next touch asks.
        var q = A.ctx.resume();
        if (q && q.catch) q.catch(function () {});
      }
    });
    return true;
  };

  // Decodes a file from the game's file system once; later calls share it.
  A.decode = function (path) {
    if (!A.ctx) return Promise.resolve(null);
    if (A.buffers[path]) return Promise.resolve(A.buffers[path]);
    if (A.decoding[path]) return A.decoding[path];
    var bytes;
    try {
      bytes = FS.readFile(path);
    } catch (e) {
      return Promise.resolve(null);
    }
    var copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
    var p = new Promise(function (resolve) {
      var settled = false;
      function ok(buf) {
        if (settled) return;
        settled = true;
        // Not kept when the file was unloaded meanwhile (it was replaced).
        if (A.decoding[path] === p) {
          A.buffers[path] = buf;
          delete A.decoding[path];
        }
        resolve(buf);
      }
      function bad() {
        if (settled) return;
        settled = true;
        if (A.decoding[path] === p) delete A.decoding[path];
        Module.ccall('wimbrel_audio_undecodable', null, ['string'], [path]);
        resolve(null);
      }
      // Callbacks for older browsers; the promise of newer ones is answered too.
      var promise = A.ctx.decodeAudioData(copy, ok, bad);
      if (promise && promise.then) promise.then(ok, bad);
    });
    A.decoding[path] = p;
    return p;
  };

  function startVoice(v, buf) {
    // Past the voice limit the oldest effect gives way.
    if (A.voices.size > A.maxVoices) {
      var oldest = A.voices.keys().next().value;
      A.stopEffect(oldest);
    }
    var src = A.ctx.createBufferSource();
    src.buffer = buf;
    src.loop = v.loop;
    // Effects play at their recorded rate, whatever pitch was asked for.
    src.playbackRate.value = 1;
    var gain = A.ctx.createGain();
    gain.gain.value = v.gain;
    src.connect(gain);
    var out = gain;
    if (v.pan !== 0 && A.ctx.createStereoPanner) {
      var panner = A.ctx.createStereoPanner();
      panner.pan.value = v.pan;
      gain.connect(panner);
      out = panner;
    }
    out.connect(effectsBus);
    src.wimbrelFile = baseName(v.path);
    src.onended = function () {
      if (A.voices.get(v.handle) === v) A.voices.delete(v.handle);
      out.disconnect();
    };
    v.src = src;
    src.start();
  }

  A.playEffect = function (path, loop, pitch, pan, gain, handle) {
    if (!A.ctx) return;
    var v = { handle: handle, path: path, loop: loop, pitch: pitch, pan: pan, gain: gain, src: null, stopped: false };
    A.voices.set(handle, v);
    var buf = A.buffers[path];
    if (buf) {
      startVoice(v, buf);  // at once, in the touch's own event
      return;
    }
    A.decode(path).then(function (b) {
      if (v.stopped || !b) {
        if (A.voices.get(handle) === v) A.voices.delete(handle);
        return;
      }
      startVoice(v, b);
    });
  };

  A.stopEffect = function (handle) {
    var v = A.voices.get(handle);
    if (!v) return;
    v.stopped = true;
    A.voices.delete(handle);
    if (v.src) {
      try { v.src.stop(); } catch (e) {}
    }
  };

  A.stopAll = function () {
    Array.from(A.voices.keys()).forEach(A.stopEffect);
  };

  A.playingCount = function () { return A.voices.size; };
  A.effectPlaying = function (handle) { return A.voices.has(handle); };

  // Forgets a decoded file (replaced or removed) and stops its effects.
  A.unload = function (path) {
    delete A.buffers[path];
    delete A.decoding[path];
    A.voices.forEach(function (v, handle) {
      if (v.path === path) A.stopEffect(handle);
    });
  };

  A.setEffectsVolume = function (v) {
    A.effectsVolume = v;
    if (effectsBus) effectsBus.gain.value = v;
  };

  A.setMusicVolume = function (v) {
    A.musicVolume = v;
    if (musicBus) musicBus.gain.value = v;
  };

  // The track loops in the source node itself: no seam, no restart.
  A.playMusic = function (path, loop) {
    if (!A.ctx) return;
    A.stopMusic(false);
    var token = ++A.musicToken;
    A.musicPath = path;
    A.decode(path).then(function (buf) {
      if (token !== A.musicToken) return;
      if (!buf) {  // a track that cannot be decoded is not playing, as on the desktop
        A.musicPath = null;
        return;
      }
      var src = A.ctx.createBufferSource();
      src.buffer = buf;
      src.loop = loop;
      src.connect(musicBus);
      src.wimbrelFile = baseName(path);
      src.wimbrelMusic = true;
      src.onended = function () {
        if (A.music === src) {
          A.music = null;
          A.musicPath = null;
        }
      };
      A.music = src;
      src.start();
    });
  };

  A.stopMusic = function (release) {
    A.musicToken++;
    if (A.music) {
      try { A.music.stop(); } catch (e) {}
      A.music.onended = null;
      A.music = null;
    }
    if (release && A.musicPath) delete A.buffers[A.musicPath];
    A.musicPath = null;
  };

  A.musicPlaying = function () { return A.musicPath !== null; };

  return A;
})();
