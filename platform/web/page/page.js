// The page: checks for WebGL, loads the main menu's files into the game's
// file system before it starts and the rest in the background, keeps the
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

  if (!hasWebGL()) {
    document.getElementById('loading').hidden = true;
    document.getElementById('nowebgl').hidden = false;
    canvas.hidden = true;
    window.wimbrelNoWebGL = true;
    return;
  }

  var kRoot = '/resources/';

  function put(name, bytes) {
    var path = kRoot + name;
    var dir = path.substring(0, path.lastIndexOf('/'));
    Module.FS.mkdirTree(dir);
    Module.FS.writeFile(path, new Uint8Array(bytes));
    return path;
  }

  function fetchFile(name) {
    return fetch('resources/' + encodeURIComponent(name).replace(/%2F/g, '/')).then(function (r) {
      if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
      return r.arrayBuffer();
    });
  }

  // A file that cannot be had is left out: the game draws its placeholder
  // or stays silent and logs it, as on the desktop.
  function load(name) {
    return fetchFile(name).then(function (bytes) { return put(name, bytes); }, function (e) {
      console.warn('wimbrel: cannot fetch ' + name + ': ' + e.message);
      return null;
    });
  }

  var list = fetch('files.json').then(function (r) { return r.json(); });
  window.wimbrelLoaded = { first: 0, rest: 0, total: 0, done: false };

  function loadRest(files) {
    var rest = files.filter(function (f) { return !f.first; });
    var next = 0;
    function worker() {
      if (next >= rest.length) return Promise.resolve();
      var f = rest[next++];
      return load(f.name).then(function (path) {
        window.wimbrelLoaded.rest++;
        // Decoded now, so no touch waits for it later.
        if (path && /\.mp3$/i.test(path) && Module.wimbrelAudio) Module.wimbrelAudio.decode(path);
        return worker();
      });
    }
    var workers = [];
    for (var i = 0; i < 6; i++) workers.push(worker());
    return Promise.all(workers).then(function () {
      window.wimbrelLoaded.done = true;
      window.dispatchEvent(new Event('wimbrel-loaded'));
    });
  }

  window.Module = {
    canvas: canvas,
    preRun: [function () {
      Module.addRunDependency('menu-files');
      list.then(function (l) {
        window.wimbrelLoaded.total = l.files.length;
        var first = l.files.filter(function (f) { return f.first; });
        return Promise.all(first.map(function (f) { return load(f.name); })).then(function () {
          window.wimbrelLoaded.first = first.length;
        });
      }).then(function () {
        Module.removeRunDependency('menu-files');
      }, function (e) {
        console.warn('wimbrel: no file list: ' + e);
        Module.removeRunDependency('menu-files');
      });
    }],
    postRun: [function () { list.then(function (l) { loadRest(l.files); }); }],
    print: function (text) { console.log(text); },
    printErr: function (text) { console.log(text); },
  };

  var s = document.createElement('script');
  s.src = 'wimbrel.js';
  s.async = true;
  document.body.appendChild(s);
})();
