// The page services of engine/backend/web, put before the compiled code
// (--pre-js). Module.wimbrel: the journal, the settings' localStorage,
// dialogs, sharing. Sound is in audio.js.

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
