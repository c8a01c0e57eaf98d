// The page: checks for WebGL, loads the main menu's files into the game's
// file system before it starts and the rest in the background (touches
// count once the parents' area and the loading screens are in), keeps the
// page still under small fingers, and registers the offline cache.
'use strict';
(function () {
  var canvas = document.getElementById('canvas');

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

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    window.wimbrelOffline = navigator.serviceWorker.register('sw.js').then(function (reg) {
      return navigator.serviceWorker.ready;
    }).catch(function (e) {
      console.warn('offline cache not available: ' + e);
    });
  }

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

  var kRoot = '/resources/';

  // A pack is its files one after another; files.json says where each sits.
  function loadPack(p) {
    return fetch(p.pack).then(function (r) {
      if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
      return r.arrayBuffer();
    }).then(function (bytes) {
      var FS = Module.FS;
      FS.mkdirTree(kRoot);
      p.files.forEach(function (f) {
        FS.writeFile(kRoot + f.name, new Uint8Array(bytes, f.offset, f.size));
      });
      return p.files.map(function (f) { return kRoot + f.name; });
    }, function (e) {
      // A pack that cannot be had leaves its files out: the game draws its
      // placeholders or stays silent, and logs it, as on the desktop.
      console.warn('wimbrel: cannot fetch ' + p.pack + ': ' + e.message);
      return [];
    });
  }

  var list = fetch('files.json').then(function (r) { return r.json(); });
  window.wimbrelLoaded = { packs: [], done: false };

  function loaded(p, paths) {
    window.wimbrelLoaded.packs.push({ pack: p.pack, files: paths.length, at: performance.now() });
    return paths;
  }

  // After the menu: the parents' area and the loading screens, then the
  // touches count; then the rest, whose sounds are decoded once, now.
  function decodeSounds(paths) {
    if (!Module.wimbrelAudio) return;
    paths.filter(function (p) { return /\.mp3$/i.test(p); }).forEach(function (p) { Module.wimbrelAudio.decode(p); });
  }
  var menuPaths = [];
  function loadRest(packs) {
    decodeSounds(menuPaths);
    return loadPack(packs[1]).then(function (paths) {
      loaded(packs[1], paths);
      Module.ccall('wimbrel_input_ready', null, [], []);
      decodeSounds(paths);
      return loadPack(packs[2]);
    }).then(function (paths) {
      loaded(packs[2], paths);
      window.wimbrelLoaded.done = true;
      window.dispatchEvent(new Event('wimbrel-loaded'));
      decodeSounds(paths);
    });
  }

  window.Module = {
    canvas: canvas,
    preRun: [function () {
      Module.addRunDependency('menu-files');
      list.then(function (l) {
        return loadPack(l.packs[0]).then(function (paths) { menuPaths = loaded(l.packs[0], paths); });
      }).then(function () {
        Module.removeRunDependency('menu-files');
      }, function (e) {
        console.warn('wimbrel: no file list: ' + e);
        Module.removeRunDependency('menu-files');
      });
    }],
    postRun: [function () { list.then(function (l) { loadRest(l.packs); }); }],
    print: function (text) { console.log(text); },
    printErr: function (text) { console.log(text); },
  };

  var s = document.createElement('script');
  s.src = 'wimbrel.js';
  s.async = true;
  document.body.appendChild(s);
})();
