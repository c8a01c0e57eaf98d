// The page: checks for WebGL, loads the main menu's files into the game's
// file system before it starts and the rest in the background, keeps the
// page still under small fingers, and registers the offline cache. Every
// download is checked (length and SHA-256, from files.json, whose own
// check is written below by make_page.py) and tried again until it comes
// in whole; meanwhile a picture with a retry button shows.
'use strict';
(function () {
  var canvas = document.getElementById('canvas');
  var kFilesJson = /*@WIMBREL_FILES_JSON@*/null;

  // A long press, a double tap or a pinch would leave the game.
  ['contextmenu', 'selectstart', 'dragstart', 'gesturestart', 'gesturechange', 'dblclick'].forEach(function (t) {
    document.addEventListener(t, function (e) { e.preventDefault(); }, { passive: false });
  });
  document.addEventListener('touchmove', function (e) { e.preventDefault(); }, { passive: false });

  function hasWebGL() {
    try {
      var c = document.createElement('canvas');
      return !!(c.getContext('webgl') || c.getContext('experimental-webgl'));
    } catch (e) {
      return false;
    }
  }

  // The pictures' density, by the engine's rule: device pixels per design
  // unit of the frame (in the browser the game's frame is always landscape),
  // the smallest of 1, 2, 3 at or above it; the highest the build has below.
  function chooseDensity(available) {
    var dpr = window.devicePixelRatio || 1;
    var w = Math.max(window.innerWidth, window.innerHeight) * dpr;
    var h = Math.min(window.innerWidth, window.innerHeight) * dpr;
    var r = Math.max(w / 1024, h / 768);
    var d = r <= 1.01 ? 1 : r <= 2.01 ? 2 : 3;
    while (d > 1 && available.indexOf(d) < 0) d--;
    return d;
  }
  var density = 1;

  // The message instead of the game; the game shows it too when its own
  // context cannot be made after all.
  window.wimbrelShowNoWebGL = function () {
    document.getElementById('loading').hidden = true;
    document.getElementById('nowebgl').hidden = false;
    canvas.hidden = true;
    window.wimbrelNoWebGL = true;
  };
  if (!hasWebGL()) {
    window.wimbrelShowNoWebGL();
    return;
  }

  // The progress picture: keys that light up as the menu's bytes come in.
  var loadingEl = document.getElementById('loading');
  var keys = loadingEl.querySelectorAll('.key');
  function showProgress(fraction) {
    var lit = Math.round(fraction * keys.length);
    for (var i = 0; i < keys.length; i++) keys[i].classList.toggle('lit', i < lit);
    loadingEl.setAttribute('data-progress', fraction.toFixed(3));
  }

  // While anything fails to come in: the picture with its retry button,
  // over the whole page before the game runs, in a corner after (the menu
  // stays usable).
  var troubleEl = document.getElementById('trouble');
  var failing = {};
  function updateTrouble() {
    var any = Object.keys(failing).length > 0;
    troubleEl.hidden = !any;
    troubleEl.classList.toggle('corner', !!window.wimbrelStarted);
    window.wimbrelTrouble = Object.keys(failing);
    if (any) window.wimbrelTroubleSeen = (window.wimbrelTroubleSeen || 0) + 1;
  }
  troubleEl.querySelector('button').addEventListener('click', function () {
    Object.keys(failing).forEach(function (k) { failing[k](); });
  });

  function hex(buf) {
    return Array.prototype.map.call(new Uint8Array(buf), function (b) { return (b < 16 ? '0' : '') + b.toString(16); }).join('');
  }

  // The bytes of `url`, if they are what `want` says; `onBytes(n)` as they
  // come. `fresh`: past every cache (a retry).
  function fetchChecked(url, want, fresh, onBytes) {
    return fetch(url, fresh ? { cache: 'reload' } : {}).then(function (r) {
      if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
      if (!r.body || !r.body.getReader) return r.arrayBuffer();
      var reader = r.body.getReader(), chunks = [], got = 0;
      function pump() {
        return reader.read().then(function (x) {
          if (x.done) {
            var all = new Uint8Array(got), at = 0;
            chunks.forEach(function (c) { all.set(c, at); at += c.length; });
            return all.buffer;
          }
          chunks.push(x.value);
          got += x.value.length;
          if (onBytes) onBytes(got);
          if (got > want.bytes) throw new Error('longer than ' + want.bytes + ' bytes');
          return pump();
        });
      }
      return pump();
    }).then(function (bytes) {
      if (bytes.byteLength !== want.bytes) throw new Error(bytes.byteLength + ' bytes, not ' + want.bytes);
      // Without SubtleCrypto (a page not served securely) the length is all
      // that is checked.
      if (!window.crypto || !crypto.subtle) return bytes;
      return crypto.subtle.digest('SHA-256', bytes).then(function (h) {
        if (hex(h) !== want.sha256) throw new Error('damaged (SHA-256 differs)');
        return bytes;
      });
    });
  }

  // Tries `attempt(fresh)` until it succeeds: after 1 s, then twice as long
  // each time up to 30 s; the retry button tries at once.
  function untilItComes(what, attempt) {
    return new Promise(function (resolve) {
      var delay = 1000, tries = 0, timer = 0;
      function go() {
        clearTimeout(timer);
        var p;
        try {
          p = Promise.resolve(attempt(tries > 0));
        } catch (e) {
          p = Promise.reject(e);
        }
        p.then(function (v) {
          delete failing[what];
          updateTrouble();
          resolve(v);
        }, function (e) {
          tries++;
          console.warn('wimbrel: cannot fetch ' + what + ': ' + (e && e.message) + '; again in ' + delay / 1000 + ' s');
          failing[what] = function () {
            delay = 1000;
            go();
          };
          updateTrouble();
          timer = setTimeout(go, delay);
          delay = Math.min(delay * 2, 30000);
          staleCheck();
        });
      }
      go();
    });
  }

  // A new build deployed while this page loads (or an HTTP cache that kept
  // an old page): the host's files cannot pass this page's checks, so the
  // page loads again, once, at an address no cache has, as the new build.
  var checkingStale = false;
  function staleCheck() {
    if (checkingStale) return;
    checkingStale = true;
    fetch('files.json', { cache: 'reload' }).then(function (r) { return r.ok ? r.json() : null; }).then(function (l) {
      checkingStale = false;
      if (!l || !l.version || l.version === kFilesJson.version) return;
      if (sessionStorage.getItem('wimbrel.reloadedFor') === l.version) return;
      sessionStorage.setItem('wimbrel.reloadedFor', l.version);
      location.replace(location.pathname + '?build=' + encodeURIComponent(l.version));
    }).catch(function () { checkingStale = false; });
  }

  var kRoot = '/resources/';
  var list = null;

  // A pack is its files one after another; files.json says where each sits.
  // Pictures of a density above 1 go where the engine looks for them.
  // A file may say it is of a lower density than its pack's (one the build
  // has no finer copy of).
  function unpack(p, bytes, d) {
    var FS = Module.FS;
    return p.files.map(function (f) {
      var fd = f.d || d;
      var dir = fd > 1 ? kRoot + fd + 'x/' : kRoot;
      FS.mkdirTree(dir);
      FS.writeFile(dir + f.name, new Uint8Array(bytes, f.offset, f.size));
      return dir + f.name;
    });
  }

  // One stage: its sounds and data, and its pictures at the density in use.
  // fetchStage brings their bytes, checked; unpackStage puts their files in.
  function stageParts(stage) {
    return [{ p: stage, d: 1 }, { p: stage.density[String(density)], d: density }];
  }
  function fetchStage(stage, onBytes) {
    var got = [0, 0];
    return Promise.all(stageParts(stage).map(function (part, i) {
      return untilItComes(part.p.pack, function (fresh) {
        return fetchChecked(part.p.pack, part.p, fresh, function (n) {
          got[i] = n;
          if (onBytes) onBytes(got[0] + got[1]);
        });
      });
    }));
  }
  function unpackStage(stage, bytes) {
    var paths = [];
    stageParts(stage).forEach(function (part, i) { paths = paths.concat(unpack(part.p, bytes[i], part.d)); });
    window.wimbrelLoaded.packs.push({ pack: stage.pack, files: paths.length, at: performance.now() });
    return paths;
  }
  function loadStage(stage) {
    return fetchStage(stage).then(function (bytes) { return unpackStage(stage, bytes); });
  }

  window.wimbrelLoaded = { packs: [], done: false };

  function decodeSounds(paths) {
    if (!Module.wimbrelAudio) return;
    paths.filter(function (p) { return /\.mp3$/i.test(p); }).forEach(function (p) { Module.wimbrelAudio.decode(p); });
  }

  // The engine's resource sets, in the order they come: 0 the menu, 1 the
  // parents' area and loading screens, 2 the levels.
  function tellGame(set) {
    try {
      Module.ccall('wimbrel_resources_in', null, ['number'], [set]);
    } catch (e) {
      console.warn('wimbrel: ' + e);
    }
  }

  var listIn = untilItComes('files.json', function (fresh) {
    return fetchChecked('files.json', kFilesJson, fresh).then(function (bytes) {
      return JSON.parse(new TextDecoder().decode(bytes));
    });
  }).then(function (l) {
    list = l;
    window.wimbrelVersion = l.version;
    density = chooseDensity(l.densities || [1]);
    window.wimbrelDensity = density;
    registerOffline();
    return l;
  });

  function loadRest(stages) {
    decodeSounds(menuPaths);
    return loadStage(stages[1]).then(function (paths) {
      tellGame(1);
      decodeSounds(paths);
      return loadStage(stages[2]);
    }).then(function (paths) {
      tellGame(2);
      window.wimbrelLoaded.done = true;
      window.dispatchEvent(new Event('wimbrel-loaded'));
      decodeSounds(paths);
    }).catch(function (e) {
      console.warn('wimbrel: ' + e);
    });
  }

  // Registered with the density, so that it keeps the pictures in use.
  function registerOffline() {
    if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
    window.wimbrelOffline = navigator.serviceWorker.register('sw.js?density=' + density).then(function (reg) {
      // Each visit online looks for a new build at once.
      reg.update().catch(function () {});
      return navigator.serviceWorker.ready;
    }).catch(function (e) {
      console.warn('offline cache not available: ' + e);
    });
  }

  // Before the game starts: the game's code and the menu's files, all
  // checked, fetched side by side; the keys light up as their bytes come.
  var got = { wasm: 0, menu: 0 };
  var menuBytes = listIn.then(function (l) {
    var menu = l.stages[0];
    var total = l.wasm.bytes + menu.bytes + menu.density[String(density)].bytes;
    var progress = function () { showProgress(Math.min(1, (got.wasm + got.menu) / total)); };
    untilItComes('wimbrel.wasm', function (fresh) {
      return fetchChecked('wimbrel.wasm', l.wasm, fresh, function (n) {
        got.wasm = n;
        progress();
      });
    }).then(function (wasm) {
      // The checked bytes, so the game's loader fetches none of its own.
      Module.wasmBinary = wasm;
      return untilItComes('wimbrel.js', loadGame);
    });
    return fetchStage(menu, function (n) {
      got.menu = n;
      progress();
    });
  });

  var menuPaths = [];
  window.Module = {
    canvas: canvas,
    preRun: [function () {
      Module.addRunDependency('menu-files');
      Promise.all([listIn, menuBytes]).then(function (r) {
        menuPaths = unpackStage(r[0].stages[0], r[1]);
        showProgress(1);
        Module.removeRunDependency('menu-files');
      }).catch(function (e) {
        console.warn('wimbrel: ' + e);
      });
    }],
    postRun: [function () {
      window.wimbrelStarted = true;
      updateTrouble();
      tellGame(0);
      Module.ccall('wimbrel_input_ready', null, [], []);
      listIn.then(function (l) { loadRest(l.stages); });
    }],
    print: function (text) { console.log(text); },
    printErr: function (text) { console.log(text); },
  };

  // The game's code: tried again like the packs (a fresh element each time).
  function loadGame(fresh) {
    return new Promise(function (resolve, reject) {
      var s = document.createElement('script');
      s.src = fresh ? 'wimbrel.js?retry=' + Date.now() : 'wimbrel.js';
      s.async = true;
      s.onload = resolve;
      s.onerror = function () {
        s.remove();
        reject(new Error('wimbrel.js did not load'));
      };
      document.body.appendChild(s);
    });
  }
  showProgress(0);
})();
