// The browser side of engine/backend/web, put before the compiled code
// (--pre-js). Module.wimbrel: the journal, the settings' localStorage,
// dialogs, sharing; Module.wimbrelAudio: Web Audio.

Module.wimbrel = Module.wimbrel || {};
(function (W) {
  var kJournalCap = 200000;
  window.wimbrelJournal = window.wimbrelJournal || [];

  W.journalLine = function (line) {
    var j = window.wimbrelJournal;
    j.push(line);
    if (j.length > kJournalCap) j.splice(0, j.length - kJournalCap);
  };

  var kSettingsKey = 'wimbrel.settings';
  W.settingsWrites = 0;
  W.loadSettings = function () {
    try {
      return window.localStorage.getItem(kSettingsKey);
    } catch (e) {
      return null;
    }
  };
  W.storeSettings = function (text) {
    try {
      window.localStorage.setItem(kSettingsKey, text);
      W.settingsWrites++;
      return true;
    } catch (e) {
      return false;
    }
  };

  // Damaged stores, each under a key of its own (the time it was found),
  // so that a later damage never overwrites an earlier one; the oldest go
  // past kKeptDamaged.
  var kKeptDamaged = 5;
  W.keepDamagedSettings = function (text) {
    try {
      var ls = window.localStorage;
      var prefix = kSettingsKey + '.damaged.';
      var key = prefix + Date.now();
      for (var n = 2; ls.getItem(key) !== null; n++) key = prefix + Date.now() + '-' + n;
      ls.setItem(key, text);
      var kept = [];
      for (var i = 0; i < ls.length; i++) {
        var k = ls.key(i);
        if (k && k.indexOf(prefix) === 0) kept.push(k);
      }
      kept.sort(function (a, b) {
        return parseInt(a.slice(prefix.length), 10) - parseInt(b.slice(prefix.length), 10) || (a < b ? -1 : 1);
      });
      while (kept.length > kKeptDamaged) ls.removeItem(kept.shift());
      return key;
    } catch (e) {
      return null;
    }
  };

  W.frameDrawn = function (frame) {
    window.wimbrelFirstFrame = { frame: frame, at: performance.now() };
    var cover = document.getElementById('loading');
    if (cover) cover.hidden = true;
    window.dispatchEvent(new Event('wimbrel-first-frame'));
  };

  // A page dialog with a title, a text and buttons; answers with the
  // pressed button's index.
  W.dialogs = [];
  function dialog(title, text, buttons, done) {
    var d = document.createElement('dialog');
    d.className = 'wimbrel-dialog';
    if (title) {
      var h = document.createElement('h2');
      h.textContent = title;
      d.appendChild(h);
    }
    var p = document.createElement('p');
    p.textContent = text;
    d.appendChild(p);
    var row = document.createElement('div');
    buttons.forEach(function (label, i) {
      var b = document.createElement('button');
      b.textContent = label;
      b.addEventListener('click', function () {
        d.close();
        d.remove();
        if (done) done(i);
      });
      row.appendChild(b);
    });
    d.appendChild(row);
    document.body.appendChild(d);
    W.dialogs.push({ title: title, text: text });
    if (d.showModal) d.showModal();
    else d.setAttribute('open', '');
    return d;
  }
  W.messageBox = function (title, text) { dialog(title, text, ['OK']); };
  W.ratingPrompt = function () {
    dialog('Enjoying Wimbrel?', 'If your child likes playing, please tell other parents about it.',
           ['Rate now', 'Not now']);
  };

  // Web Share with the file where the browser can share files, else a download.
  W.shares = [];
  W.shareFile = function (path, mime, done) {
    var bytes;
    try {
      bytes = FS.readFile(path);
    } catch (e) {
      W.shares.push({ path: path, how: 'missing' });
      done(false);
      return;
    }
    var name = path.split('/').pop();
    var file = null;
    try {
      file = new File([bytes], name, { type: mime });
    } catch (e) {}
    if (file && navigator.canShare && navigator.share && navigator.canShare({ files: [file] })) {
      W.shares.push({ path: path, how: 'share', bytes: bytes.length });
      navigator.share({ files: [file], title: 'Wimbrel' }).then(function () { done(true); },
                                                               function () { done(false); });
      return;
    }
    var url = URL.createObjectURL(new Blob([bytes], { type: mime }));
    var a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
    W.shares.push({ path: path, how: 'download', bytes: bytes.length });
    done(true);
  };
})(Module.wimbrel);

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
    maxVoices: 64,
  };
  var musicBus = null, effectsBus = null;

  function baseName(path) { return path.split('/').pop(); }

  A.start = function () {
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
    src.playbackRate.value = v.pitch;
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
