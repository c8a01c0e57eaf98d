// Files that outlast the visit (put before the compiled code, like
// runtime.js): IndexedDB database "wimbrel", store "files", one entry per
// file, its key the path under the game's writable directory
// ("family-voices/Alpha_1.wav"), its value the file's bytes. Everything is
// read before the game starts (a run dependency) and written into the
// game's in-memory file system when it asks (WebLasting.cpp), so the game
// reads and writes its files exactly as on the desktop; each file it
// writes whole is then put here, each it removes deleted. Service-worker
// updates touch only the offline cache, never this.
Module.wimbrelLasting = (function () {
  var L = { db: null, unavailable: '', root: '', staged: [], restored: [], writes: 0, seq: {} };
  var kDb = 'wimbrel', kStore = 'files';
  // A browser whose IndexedDB never answers must not keep the game waiting.
  var kWaitMs = 5000;
  var persistAsked = false;

  function describe(e) {
    if (!e) return 'unknown error';
    var text = e.message || String(e);
    return e.name && text !== e.name ? e.name + ': ' + text : text;
  }

  function asBytes(v) {
    if (v instanceof ArrayBuffer) return new Uint8Array(v);
    if (ArrayBuffer.isView(v)) return new Uint8Array(v.buffer, v.byteOffset, v.byteLength);
    // Not bytes: an empty file, which the game reports as damaged.
    return new Uint8Array(0);
  }

  // A stored key becomes a path: only plain names under the root, so an
  // entry can never reach outside it.
  function safe(rel) {
    if (typeof rel !== 'string' || rel.length === 0 || rel.length > 200) return false;
    return rel.split('/').every(function (seg) {
      return seg !== '' && seg !== '.' && seg !== '..' && !/[\\\0]/.test(seg);
    });
  }

  function open() {
    return new Promise(function (resolve, reject) {
      if (!window.indexedDB) throw new Error('this browser has no IndexedDB');
      var req = indexedDB.open(kDb, 1);
      req.onupgradeneeded = function () { req.result.createObjectStore(kStore); };
      req.onsuccess = function () { resolve(req.result); };
      req.onerror = function () { reject(req.error); };
      req.onblocked = function () { reject(new Error('IndexedDB is blocked by another tab')); };
    });
  }

  function request(mode, fn) {
    return new Promise(function (resolve, reject) {
      var tx = L.db.transaction(kStore, mode);
      var req = fn(tx.objectStore(kStore));
      tx.oncomplete = function () { resolve(req.result); };
      tx.onabort = tx.onerror = function () { reject(tx.error || req.error); };
    });
  }

  function readAll(db) {
    return new Promise(function (resolve, reject) {
      var out = [];
      var tx = db.transaction(kStore, 'readonly');
      var req = tx.objectStore(kStore).openCursor();
      req.onsuccess = function () {
        var c = req.result;
        if (!c) return;
        out.push({ key: c.key, value: c.value });
        c.continue();
      };
      tx.oncomplete = function () { resolve(out); };
      tx.onabort = tx.onerror = function () { reject(tx.error || req.error); };
    });
  }

  // Before the game starts: everything kept, or nothing for this visit.
  L.load = function () {
    Module.addRunDependency('lasting-files');
    var settled = false;
    function finish(why) {
      if (settled) return;
      settled = true;
      if (why) {
        L.unavailable = why;
        L.db = null;
        L.staged = [];
      }
      Module.removeRunDependency('lasting-files');
    }
    var timer = setTimeout(function () { finish('IndexedDB did not answer'); }, kWaitMs);
    var db = null;
    Promise.resolve().then(open).then(function (d) {
      db = d;
      return readAll(d);
    }).then(function (entries) {
      clearTimeout(timer);
      if (settled) return;  // too late: this visit goes on without it
      L.db = db;
      L.staged = entries;
      finish('');
    }, function (e) {
      clearTimeout(timer);
      finish(describe(e));
    });
  };

  // Writes the kept files under `root`; how many, or -1 without IndexedDB.
  L.restore = function (root) {
    L.root = root.charAt(root.length - 1) === '/' ? root : root + '/';
    var staged = L.staged;
    L.staged = [];
    staged.forEach(function (e) {
      if (!safe(e.key)) {
        console.warn('wimbrel: a stored entry of no usable name is left alone: ' + String(e.key).slice(0, 80));
        return;
      }
      var path = L.root + e.key;
      FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
      FS.writeFile(path, asBytes(e.value));
      L.restored.push(e.key);
    });
    return L.db ? L.restored.length : -1;
  };

  function relative(path) {
    if (!L.root || path.indexOf(L.root) !== 0) return null;
    var rel = path.slice(L.root.length);
    return safe(rel) ? rel : null;
  }

  // After a failure: the game's copy becomes what is kept (or goes, if
  // nothing is), unless a later change of the same file is under way.
  function putBack(rel, path, seq) {
    return request('readonly', function (s) { return s.get(rel); }).then(function (v) {
      if (L.seq[rel] !== seq) return;
      if (v === undefined) {
        try { FS.unlink(path); } catch (e) {}
      } else {
        FS.writeFile(path, asBytes(v));
      }
    }, function () {});
  }

  // Kept files may be cleared by the browser when space runs short unless
  // the site's storage is persistent; asked once, when a file is first kept.
  function askPersistence() {
    if (persistAsked || !navigator.storage || !navigator.storage.persist) return;
    persistAsked = true;
    navigator.storage.persist().catch(function () {});
  }

  // `done(state, why)`: 0 kept, 1 failed (and put back), 2 this browser keeps nothing.
  function change(path, how, done) {
    var rel = relative(path);
    if (rel === null) return done(1, 'not under the kept folder');
    if (!L.db) return done(2, L.unavailable || 'no IndexedDB');
    var seq = (L.seq[rel] = (L.seq[rel] || 0) + 1);
    var p;
    try {
      p = how(rel);
    } catch (e) {
      p = Promise.reject(e);
    }
    p.then(function () {
      L.writes++;
      done(0, '');
    }, function (e) {
      return putBack(rel, path, seq).then(function () { done(1, describe(e)); });
    });
  }

  L.keep = function (path, done) {
    change(path, function (rel) {
      var bytes = FS.readFile(path);
      askPersistence();
      var copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
      return request('readwrite', function (s) { return s.put(copy, rel); });
    }, done);
  };

  L.forget = function (path, done) {
    change(path, function (rel) {
      return request('readwrite', function (s) { return s.delete(rel); });
    }, done);
  };

  return L;
})();
Module.preRun = [].concat(Module.preRun || [], [Module.wimbrelLasting.load]);
