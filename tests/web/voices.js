// The browser tests of family recordings: a take through Chromium's fake
// microphone (flite's "apple" from a WAV file), kept in IndexedDB, played by
// the letters board in its slot, still there after a reload and offline,
// gone after "delete all"; a refused microphone gives the picture; a full
// quota keeps the earlier take; a damaged stored entry plays the generated
// clip with one line.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const h = require('./harness');
const net = require('./net');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const { MENU, squeezed } = h;

const WRITABLE = '/home/web_user/wimbrel/';
const KEY_A = 'family-voices/Alpha_1.wav';
const PATH_A = WRITABLE + KEY_A;
// The recording screen, over the squeezed menu (Classes/FamilyVoicesScreen.cpp).
const VOICES = { button: [squeezed(512), 517.984], record0: [squeezed(138), 505], play0: [squeezed(200), 505],
                 delete0: [squeezed(262), 505], use: [squeezed(512), 690], deleteAll: [squeezed(920), 690],
                 record1: [squeezed(346), 505], noMic: [squeezed(512), 384] };
const LETTER_A = [186, 547];
const RATE = 22050;

// What the page did with the microphone (every getUserMedia, its answer,
// its tracks, to see them let go) and the bytes it tried to keep.
const INSTRUMENT_MIC = () => {
  window.wimbrelMic = [];
  window.wimbrelPuts = [];
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (value, key) {
    if (value instanceof ArrayBuffer) window.wimbrelPuts.push({ key, bytes: Array.from(new Uint8Array(value)) });
    return put.call(this, value, key);
  };
  const md = navigator.mediaDevices;
  if (!md) return;
  const ask = md.getUserMedia.bind(md);
  md.getUserMedia = (c) => {
    const rec = { at: performance.now(), answer: 'pending', tracks: [] };
    window.wimbrelMic.push(rec);
    return ask(c).then((s) => {
      rec.answer = 'granted';
      rec.tracks = s.getTracks();
      return s;
    }, (e) => {
      rec.answer = e.name;
      throw e;
    });
  };
};

// flite's "apple" (the desktop test's words), 12 dB down, at 16 kHz, after
// `lead` seconds of room noise and before 3 s of it: Chromium loops the
// file, and a take of 2.2 s hears the word once.
function appleWav(dir, BUILD, lead = 0.3) {
  const raw = execFileSync(path.join(BUILD, 'tools', 'assetgen', 'assetgen-speak'), ['awb', '1.0', 'apple'],
                           { maxBuffer: 1 << 24 });
  const speech = new Int16Array(raw.buffer.slice(raw.byteOffset, raw.byteOffset + raw.length));
  const noise = (n) => Int16Array.from({ length: n }, (_, i) => ((i * 7919) % 11) - 5);
  const all = [...noise(Math.round(lead * 16000)), ...Array.from(speech, (v) => Math.round(v / 4)), ...noise(48000)];
  const data = Buffer.alloc(all.length * 2);
  all.forEach((v, i) => data.writeInt16LE(v, i * 2));
  const head = Buffer.alloc(44);
  head.write('RIFF', 0); head.writeUInt32LE(36 + data.length, 4); head.write('WAVEfmt ', 8);
  head.writeUInt32LE(16, 16); head.writeUInt16LE(1, 20); head.writeUInt16LE(1, 22); head.writeUInt32LE(16000, 24);
  head.writeUInt32LE(32000, 28); head.writeUInt16LE(2, 32); head.writeUInt16LE(16, 34); head.write('data', 36);
  head.writeUInt32LE(data.length, 40);
  const file = path.join(dir, 'apple.wav');
  fs.writeFileSync(file, Buffer.concat([head, data]));
  return file;
}

// The stored format exactly (16-bit PCM, mono, 22.05 kHz), or null.
function decodeWav(bytes) {
  const b = Buffer.from(bytes);
  if (b.length < 44 || b.toString('latin1', 0, 4) !== 'RIFF' || b.toString('latin1', 8, 12) !== 'WAVE') return null;
  let at = 12, fmt = false;
  while (at + 8 <= b.length) {
    const id = b.toString('latin1', at, at + 4), len = b.readUInt32LE(at + 4);
    if (id === 'fmt ') {
      fmt = b.readUInt16LE(at + 8) === 1 && b.readUInt16LE(at + 10) === 1 && b.readUInt32LE(at + 12) === RATE &&
            b.readUInt16LE(at + 22) === 16;
      if (!fmt) return null;
    } else if (id === 'data') {
      if (!fmt || at + 8 + len > b.length || len === 0) return null;
      return Int16Array.from({ length: len / 2 }, (_, i) => b.readInt16LE(at + 8 + 2 * i));
    }
    at += 8 + len + (len & 1);
  }
  return null;
}

// As the game measures its speech: RMS of the 50 ms blocks within 40 dB of
// the loudest, in dBFS.
function loudnessDb(s) {
  const blocks = [], size = Math.floor(RATE / 20);
  for (let i = 0; i < s.length; i += size) {
    let sum = 0, n = 0;
    for (let j = i; j < Math.min(s.length, i + size); j++, n++) sum += s[j] * s[j];
    blocks.push(Math.sqrt(sum / n) / 32768);
  }
  const loudest = Math.max(...blocks), floor = loudest * Math.pow(10, -40 / 20);
  const on = blocks.filter((r) => r >= floor);
  return 20 * Math.log10(Math.sqrt(on.reduce((a, r) => a + r * r, 0) / on.length));
}

// IndexedDB as the page keeps it: key -> bytes (number array), or a read of one.
const STORED = async () => {
  const db = await new Promise((res, rej) => {
    const r = indexedDB.open('wimbrel');
    r.onsuccess = () => res(r.result);
    r.onerror = () => rej(r.error);
  });
  if (!db.objectStoreNames.contains('files')) {
    db.close();
    return {};
  }
  const out = {};
  await new Promise((res, rej) => {
    const tx = db.transaction('files', 'readonly');
    const c = tx.objectStore('files').openCursor();
    c.onsuccess = () => {
      if (!c.result) return;
      const v = c.result.value;
      out[c.result.key] = v instanceof ArrayBuffer ? Array.from(new Uint8Array(v)) : String(v);
      c.result.continue();
    };
    tx.oncomplete = res;
    tx.onerror = () => rej(tx.error);
  });
  db.close();
  return out;
};
async function stored(page) {
  return page.evaluate(STORED);
}
async function fsFile(page, p) {
  return page.evaluate((p) => {
    try {
      return Array.from(Module.FS.readFile(p));
    } catch (e) {
      return null;
    }
  }, p);
}

module.exports = function addVoicesTests(tests, { check, checkClean, answerGate, ROOT, WEB, BUILD }) {
  const errorsOf = async (page) => (await h.journal(page)).filter((e) => e.ev === 'log' && e.level === 'error')
    .map((e) => e.text);
  const logged = async (page, re) => (await h.journal(page)).filter((e) => e.ev === 'log' && re.test(e.text));

  // A browser whose microphone is the word (`mic`: { lead } seconds into
  // its file, or true), or none; `permission`:
  // what it answers a page that asks (Browser.setPermission).
  // `quota`: the origin's storage quota in bytes (set before the browser
  // first uses the origin: Chromium reads it once); `profile`: a profile
  // folder a run before left.
  async function withVoices(fn, { mic = null, permission = 'granted', server = null, quota = 0, profile = null,
                                  initScripts = [] } = {}) {
    const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'wimbrel-voices-'));
    const own = !server;
    server = server || (await h.startServer(WEB, 0));
    const args = [];
    if (mic) {
      args.push('--use-fake-device-for-media-stream',
                `--use-file-for-fake-audio-capture=${appleWav(tmp, BUILD, mic.lead)}`);
    }
    const b = await h.launchBrowser({ extraArgs: args, profile });
    try {
      const origin = server.url.replace(/\/$/, '');
      await b.browser.conn.send('Browser.setPermission', { permission: { name: 'microphone' }, setting: permission,
                                                           origin });
      // On a page of its own, open while the test runs: the override lasts as long as its session.
      if (quota) await (await b.browser.newPage()).send('Storage.overrideQuotaForOrigin', { origin, quotaSize: quota });
      const open = async () => {
        const { page, problems } = await h.openGame(b.browser, server.url,
                                                    { initScripts: [INSTRUMENT_MIC, ...initScripts] });
        await h.waitFirstFrame(page);
        return { page, problems };
      };
      await fn({ ...(await open()), browser: b.browser, server, origin, open });
    } finally {
      await b.close();
      if (own) await server.close().catch(() => {});
      fs.rmSync(tmp, { recursive: true, force: true });
    }
  }

  async function openVoicesScreen(page) {
    await answerGate(page);
    await h.touch(page, ...VOICES.button);
    await h.waitJournal(page, (e) => e.ev === 'effect' && e.file === 'btn.mp3', 10000, 'the family voices button');
    await sleep(800);
  }

  // Presses record on the first cell and lets the take end by itself (its
  // slot and a second of lead-in); the stored entry, once it is kept.
  async function recordA(page, { expectKept = true } = {}) {
    const mark = (await h.journal(page)).length;
    const writes = await page.evaluate(() => (Module.wimbrelLasting ? Module.wimbrelLasting.writes : 0));
    const asked = await page.evaluate(() => window.wimbrelMic.length);
    await h.touch(page, ...VOICES.record0);
    await page.waitForFunction((n) => window.wimbrelMic.length === n + 1 && window.wimbrelMic[n].answer === 'granted',
                               { timeout: 15000 }, asked);
    // 2.2 s of the microphone, then processed and stored.
    await waitSince(page, mark, (e) => e.ev === 'unload' && e.file === PATH_A, 20000, 'the take stored');
    if (expectKept) await page.waitForFunction((w) => Module.wimbrelLasting.writes > w, { timeout: 10000 }, writes);
  }

  async function waitSince(page, mark, pred, timeout, what) {
    const until = Date.now() + timeout;
    for (;;) {
      const hit = (await h.journal(page)).slice(mark).find(pred);
      if (hit) return hit;
      if (Date.now() > until) throw new Error('timed out waiting for ' + what);
      await sleep(100);
    }
  }

  // Record, hear, keep: the stored entry decodes at the game's level and
  // length; the microphone was asked for only at the press and let go
  // after; the board plays the take in its slot after a reload, and offline.
  tests['voices-record'] = () => withVoices(async ({ page, problems, server, open }) => {
    await openVoicesScreen(page);
    check((await page.evaluate(() => window.wimbrelMic.length)) === 0, 'no microphone asked for before record');
    await recordA(page);
    const mic = await page.evaluate(() => window.wimbrelMic.map((m) => ({ answer: m.answer,
                                                                          live: m.tracks.filter((t) => t.readyState === 'live').length })));
    check(mic.length === 1 && mic[0].live === 0, 'asked once, and let go after the take: ' + JSON.stringify(mic));
    const how = await page.evaluate(() => Module.wimbrelCapture.how);
    check(how === 'worklet', 'heard through the AudioWorklet: ' + how);

    const kept = await stored(page);
    check(Object.keys(kept).join(' ') === KEY_A, 'one entry, the letter A: ' + Object.keys(kept).join(' '));
    const samples = decodeWav(kept[KEY_A]);
    check(samples, 'the stored entry decodes as 16-bit mono 22.05 kHz');
    const seconds = samples.length / RATE, level = loudnessDb(samples);
    console.log(`  stored take: ${seconds.toFixed(3)} s at ${level.toFixed(2)} dBFS`);
    check(seconds > 0.2 && seconds <= 1.2, 'trimmed to the word, within the 1.2 s slot: ' + seconds);
    check(Math.abs(level - -18.5) < 1.0, 'levelled to the generated speech: ' + level);
    check(JSON.stringify(await fsFile(page, PATH_A)) === JSON.stringify(kept[KEY_A]), 'the game reads what is kept');

    // Play on the screen: the recording.
    await h.touch(page, ...VOICES.play0);
    await page.waitForFunction(() => window.wimbrelStarts.some((s) => s.file === 'Alpha_1.wav'), { timeout: 10000 });
    await h.touch(page, ...VOICES.use);
    await h.waitJournal(page, (e) => e.ev === 'settings' && e.key === 'familyVoices', 10000, 'use family voices on');
    await sleep(500);
    await checkClean(page, problems);

    // Another visit, then another with the server stopped.
    const boardPlaysA = async (p) => {
      await h.touch(p, ...MENU.letters);
      await h.waitScene(p, 'AlphabetScreen', 30000);
      await h.waitGameTime(p, 1.5);
      const from = (await h.journal(p)).length;
      await h.touch(p, ...LETTER_A);
      await h.waitGameTime(p, 2.0);
      const after = (await h.journal(p)).slice(from);
      const played = after.find((e) => e.ev === 'effect' && e.file !== 'btn.mp3' && e.file !== 'btn_1.mp3');
      check(played && played.file === PATH_A, 'the board plays the take: ' + (played && played.file));
      const stop = after.find((e) => e.ev === 'stop-effect' && e.handle === played.handle);
      check(stop && Math.abs(stop.t - played.t - 1.2) < 1.5 / 60, `in its 1.2 s slot (${stop && (stop.t - played.t)})`);
      await p.waitForFunction(() => window.wimbrelStarts.some((s) => s.file === 'Alpha_1.wav'), { timeout: 10000 });
    };
    await page.close();
    const second = await open();
    check(JSON.stringify((await stored(second.page))[KEY_A]) === JSON.stringify(kept[KEY_A]), 'kept across the reload');
    await boardPlaysA(second.page);
    await checkClean(second.page, second.problems);
    await second.page.evaluate(() => navigator.serviceWorker.ready);
    await second.page.close();

    await server.close();
    const offline = await open();
    await boardPlaysA(offline.page);
    // Recording works offline too: the worklet's file is in the offline cache.
    await h.touch(offline.page, 40.04, 718);
    await h.waitScene(offline.page, 'MainScreen', 30000);
    await sleep(1500);
    await openVoicesScreen(offline.page);
    await recordA(offline.page);
    check((await offline.page.evaluate(() => Module.wimbrelCapture.how)) === 'worklet', 'the worklet loads offline');
    await checkClean(offline.page, offline.problems);
  }, { mic: true });

  // Where the worklet cannot be had (older browsers), a script processor
  // hears the take: the same stored entry.
  tests['voices-script-processor'] = () => withVoices(async ({ page, problems }) => {
    await openVoicesScreen(page);
    await recordA(page);
    check((await page.evaluate(() => Module.wimbrelCapture.how)) === 'script-processor', 'heard by the script processor');
    const samples = decodeWav((await stored(page))[KEY_A]);
    check(samples, 'the stored entry decodes');
    const seconds = samples.length / RATE, level = loudnessDb(samples);
    console.log(`  stored take: ${seconds.toFixed(3)} s at ${level.toFixed(2)} dBFS`);
    check(seconds > 0.2 && seconds <= 1.2 && Math.abs(level - -18.5) < 1.0, 'trimmed and levelled');
    await checkClean(page, problems);
  }, { mic: true, initScripts: [() => { delete window.AudioWorkletNode; }] });

  // A new build deployed (its service worker replaces the offline cache
  // whole) leaves the recordings alone.
  tests['voices-update'] = async () => {
    const v2 = net.buildPage({ ROOT, WEB, BUILD }, (res) =>
      net.rewrite(res, 'RightSel.plist', (b) => Buffer.concat([b, Buffer.from('<!-- v2 -->\n')])));
    let server = await h.startServer(WEB, 0);
    const port = server.port;
    try {
      const version2 = v2.files.version;
      await withVoices(async ({ page, open }) => {
        await openVoicesScreen(page);
        await recordA(page);
        const first = (await stored(page))[KEY_A];
        await page.evaluate(() => navigator.serviceWorker.ready);
        const v1 = await page.evaluate(() => window.wimbrelVersion);
        check(v1 !== version2, 'two versions');
        await page.close();
        await server.close();
        server = await h.startServer(v2.dir, port);
        const finding = await open();
        await finding.page.waitForFunction(async (v) => {
          const k = await caches.keys();
          return k.length === 1 && k[0] === 'wimbrel-' + v;
        }, { timeout: 60000, polling: 200 }, version2);
        await finding.page.close();
        const after = await open();
        check((await after.page.evaluate(() => window.wimbrelVersion)) === version2, 'the visit after runs version 2');
        check(JSON.stringify((await stored(after.page))[KEY_A]) === JSON.stringify(first), 'the take is still kept');
        check(JSON.stringify(await fsFile(after.page, PATH_A)) === JSON.stringify(first), 'and back in the folder');
        await checkClean(after.page, after.problems);
      }, { mic: true, server: { url: server.url } });
    } finally {
      await server.close().catch(() => {});
      v2.remove();
    }
  };

  // Delete all empties IndexedDB, and a reload finds nothing.
  tests['voices-delete-all'] = () => withVoices(async ({ page, problems, open }) => {
    await openVoicesScreen(page);
    await recordA(page);
    check(Object.keys(await stored(page)).length === 1, 'one entry before');
    await h.touch(page, ...VOICES.deleteAll);
    await page.waitForFunction(async () => {
      const all = await new Promise((res) => {
        const r = indexedDB.open('wimbrel');
        r.onsuccess = () => {
          const q = r.result.transaction('files').objectStore('files').count();
          q.onsuccess = () => {
            res(q.result);
            r.result.close();
          };
        };
      });
      return all === 0;
    }, { timeout: 10000 });
    check((await fsFile(page, PATH_A)) === null, 'the game\'s copy is gone');
    await checkClean(page, problems);
    await page.close();
    const again = await open();
    check(Object.keys(await stored(again.page)).length === 0, 'nothing after a reload');
    check((await again.page.evaluate(() => Module.FS.readdir('/home/web_user/wimbrel/family-voices')
      .filter((n) => n !== '.' && n !== '..').length).catch(() => 0)) === 0, 'no file restored');
    await checkClean(again.page, again.problems);
  }, { mic: true });

  // Refused, or no microphone at all: the picture and one line, no error;
  // the microphone was asked for at the press, and nothing is stored.
  for (const [name, options, answer] of [['voices-refused', { mic: true, permission: 'denied' }, 'NotAllowedError'],
                                         ['voices-no-microphone', { mic: false, permission: 'granted' }, null]]) {
    tests[name] = () => withVoices(async ({ page, browser, problems }) => {
      await openVoicesScreen(page);
      const clip = { x: 432, y: 304, width: 160, height: 160 };  // the picture's middle
      const before = await page.screenshot({ clip });
      await h.touch(page, ...VOICES.record1);
      await h.waitJournal(page, (e) => e.ev === 'log' && /^family voices: no microphone \(/.test(e.text), 15000,
                          'the no-microphone line');
      await sleep(500);
      const mic = await page.evaluate(() => window.wimbrelMic.map((m) => m.answer));
      check(mic.length === 1 && mic[0] !== 'pending' && mic[0] !== 'granted', 'asked at the press, and refused: ' + mic);
      if (answer) check(mic[0] === answer, `refused with ${answer}: ${mic[0]}`);
      const lines = await logged(page, /^family voices: no microphone/);
      check(lines.length === 1 && lines[0].text.includes(mic[0]), 'one line, with the browser\'s reason: ' +
            lines.map((l) => l.text).join('; '));
      const shown = await page.screenshot({ clip });
      if (process.env.WIMBREL_VOICES_SHOTS) {
        fs.writeFileSync('/tmp/vw-before.png', before);
        fs.writeFileSync('/tmp/vw-shown.png', shown);
      }
      const diff = await h.meanDifference(browser, before, shown);
      console.log(`  the picture changes its middle by ${diff.mean.toFixed(1)} of 255`);
      check(diff.mean > 20, 'the no-microphone picture shows');
      // A tap puts it away, and the screen is as before.
      await h.touch(page, ...VOICES.noMic);
      await sleep(500);
      const after = await h.meanDifference(browser, before, await page.screenshot({ clip }));
      check(after.mean < 2, 'a tap hides it: ' + after.mean);
      check(Object.keys(await stored(page)).length === 0, 'nothing stored');
      await checkClean(page, problems);
    }, options);
  }

  // The quota runs out before a second take of A is kept (Chromium's own
  // QuotaExceededError, the quota cut to 4 kB in a second run of the same
  // profile): the first take stays, in IndexedDB and in what the game
  // reads, with one line.
  tests['voices-quota'] = async () => {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'wimbrel-profile-'));
    const server = await h.startServer(WEB, 0);
    try {
      let first = null;
      await withVoices(async ({ page, problems }) => {
        await openVoicesScreen(page);
        await recordA(page);
        first = (await stored(page))[KEY_A];
        await page.evaluate(() => navigator.serviceWorker.ready);
        await checkClean(page, problems);
      }, { mic: true, server, profile });
      await withVoices(async ({ page, problems }) => {
        check(JSON.stringify((await stored(page))[KEY_A]) === JSON.stringify(first), 'the first run\'s take is there');
        await openVoicesScreen(page);
        await recordA(page, { expectKept: false });
        const line = await h.waitJournal(page, (e) => e.ev === 'log' && /^family voices: not saved Alpha_1\.mp3 \(/.test(e.text),
                                         15000, 'the not-saved line');
        console.log('  ' + line.text);
        check(/QuotaExceededError.*the earlier recording stays$/.test(line.text), 'the desktop\'s line, with the reason');
        check((await logged(page, /^family voices: not saved/)).length === 1, 'one line');
        const errors = await errorsOf(page);
        check(errors.length === 1, 'nothing else: ' + errors.join('; '));
        // The second take was another one (the word comes later in the file:
        // other bytes were tried).
        const tried = await page.evaluate(() => window.wimbrelPuts.map((p) => p.bytes));
        check(tried.length === 1 && JSON.stringify(tried[0]) !== JSON.stringify(first), 'a different take was tried');
        check(JSON.stringify((await stored(page))[KEY_A]) === JSON.stringify(first), 'IndexedDB keeps the first take');
        check(JSON.stringify(await fsFile(page, PATH_A)) === JSON.stringify(first), 'the game reads the first take again');
        check(problems.length === 0, problems.join('; '));
      }, { mic: { lead: 0.45 }, server, profile, quota: 4096 });
    } finally {
      await server.close().catch(() => {});
      fs.rmSync(profile, { recursive: true, force: true });
    }
  };

  // A damaged stored entry: the board plays the generated clip, one line.
  tests['voices-damaged-entry'] = () => withVoices(async ({ page, open }) => {
    await openVoicesScreen(page);
    await h.touch(page, ...VOICES.use);
    await h.waitJournal(page, (e) => e.ev === 'settings' && e.key === 'familyVoices', 10000, 'use family voices on');
    await page.evaluate(async (key) => {
      const db = await new Promise((res, rej) => {
        const r = indexedDB.open('wimbrel', 1);
        r.onupgradeneeded = () => r.result.createObjectStore('files');
        r.onsuccess = () => res(r.result);
        r.onerror = () => rej(r.error);
      });
      await new Promise((res, rej) => {
        const tx = db.transaction('files', 'readwrite');
        tx.objectStore('files').put(new Uint8Array([82, 73, 70, 70, 1, 2, 3]).buffer, key);
        tx.objectStore('files').put('not bytes', 'family-voices/no_1.wav');
        tx.objectStore('files').put(new Uint8Array(8).buffer, '../../outside.wav');
        tx.oncomplete = res;
        tx.onerror = () => rej(tx.error);
      });
      db.close();
    }, KEY_A);
    await page.close();
    const again = await open();
    const p = again.page;
    check((await p.evaluate(() => { try { Module.FS.stat('/home/outside.wav'); return true; } catch (e) { return false; } })) === false,
          'no stored name reaches outside the folder');
    await h.touch(p, ...MENU.letters);
    await h.waitScene(p, 'AlphabetScreen', 30000);
    await h.waitGameTime(p, 1.5);
    const from = (await h.journal(p)).length;
    await h.touch(p, ...LETTER_A);
    await h.waitGameTime(p, 1.0);
    const played = (await h.journal(p)).slice(from).find((e) => e.ev === 'effect' && /^Alpha_1/.test(e.file));
    check(played && played.file === 'Alpha_1.mp3', 'the generated clip plays: ' + (played && played.file));
    await h.touch(p, ...LETTER_A);
    await h.waitGameTime(p, 1.0);
    const errors = await errorsOf(p);
    check(errors.length === 1 && errors[0] === `family voices: ignoring damaged recording ${PATH_A}; the generated clip plays`,
          'one line: ' + errors.join('; '));
    check(again.problems.length === 0, again.problems.join('; '));
  }, { mic: false });
};

module.exports.decodeWav = decodeWav;
