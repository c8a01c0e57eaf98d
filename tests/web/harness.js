// Shared by the browser tests: a static server on 127.0.0.1 at a port free
// at run time, headless Chromium over the DevTools protocol (cdp.js), and
// helpers to read the game's journal.
'use strict';
const fs = require('fs');
const http = require('http');
const net = require('net');
const os = require('os');
const path = require('path');
const cdp = require('./cdp');

const CHROMIUM = process.env.WIMBREL_CHROMIUM || '/usr/bin/chromium';
const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.png': 'image/png',
  '.mp3': 'audio/mpeg', '.plist': 'application/xml', '.ttf': 'font/ttf', '.fnt': 'text/plain',
  '.atlas': 'text/plain', '.jpg': 'image/jpeg', '.txt': 'text/plain',
};

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.unref();
    s.on('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const port = s.address().port;
      s.close(() => resolve(port));
    });
  });
}

// A plain static server for `root`; close() stops it and drops its
// connections. `refuse`: paths it answers with 404 (a file gone missing).
// `transform(rel, bytes)`: what it serves instead of a file's bytes.
async function startServer(root, port, { refuse = null, transform = null } = {}) {
  port = port || (await freePort());
  const sockets = new Set();
  const server = http.createServer((req, res) => {
    let rel = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.join(root, path.normalize(rel).replace(/^(\.\.[/\\])+/, ''));
    if (!file.startsWith(root) || (refuse && refuse.test(rel))) {
      res.writeHead(404).end();
      return;
    }
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404).end('not found');
        return;
      }
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file).toLowerCase()] || 'application/octet-stream',
                           'Cache-Control': 'no-cache' });
      res.end(transform ? transform(rel, data) : data);
    });
  });
  server.on('connection', (s) => {
    sockets.add(s);
    s.on('close', () => sockets.delete(s));
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });
  return {
    port,
    url: `http://127.0.0.1:${port}/`,
    close: () => new Promise((resolve) => {
      for (const s of sockets) s.destroy();
      server.close(() => resolve());
    }),
  };
}

// Headless Chromium with SwiftShader WebGL, sound allowed without a gesture
// (there is no audio device to wait for), a profile of its own. sRGB output,
// so screenshots compare with the desktop's; no throttling of timers or of
// pages in the background, which would slow the game's clock under test.
// `options.profile`: a profile folder of the caller's, kept after close
// (a second browser run that finds what the first stored).
async function launchBrowser(options = {}) {
  const own = !options.profile;
  const profile = options.profile || fs.mkdtempSync(path.join(os.tmpdir(), 'wimbrel-chromium-'));
  const args = [
    '--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    '--no-default-browser-check', '--disable-default-apps', '--disable-extensions', '--disable-breakpad',
    '--disable-crash-reporter', '--disable-dev-shm-usage', '--disable-hang-monitor', '--disable-popup-blocking',
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows',
    '--disable-ipc-flooding-protection', '--disable-features=Translate,MediaRouter,OptimizationHints',
    '--force-color-profile=srgb', '--password-store=basic', '--use-mock-keychain', '--hide-scrollbars',
    '--mute-audio', '--autoplay-policy=no-user-gesture-required',
    `--user-data-dir=${profile}`,
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  if (options.extraArgs) args.push(...options.extraArgs);
  let browser;
  try {
    browser = await cdp.launch(CHROMIUM, args);
  } catch (e) {
    if (own) fs.rmSync(profile, { recursive: true, force: true });
    throw e;
  }
  const close = async () => {
    try {
      await browser.close();
    } catch (e) {}
    if (own) fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close, profile };
}

// Records what the page hears: console errors, page errors, and every
// buffer source started (file, context state, time, and which touch or key
// event it started in, if any: the window's capture listener comes before
// the game's on the canvas, its bubble listener after).
const INSTRUMENT = () => {
  window.wimbrelStarts = [];
  window.wimbrelTouchAt = [];
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...a) {
    window.wimbrelStarts.push({ file: this.wimbrelFile || '', music: !!this.wimbrelMusic, loop: this.loop,
                                state: this.context.state, at: performance.now(), inEvent: window.wimbrelInEvent });
    return start.apply(this, a);
  };
  window.wimbrelInEvent = '';
  for (const type of ['touchstart', 'keydown']) {
    window.addEventListener(type, () => { window.wimbrelInEvent = type; }, true);
    window.addEventListener(type, () => { window.wimbrelInEvent = ''; }, false);
  }
  window.addEventListener('touchstart', (e) => window.wimbrelTouchAt.push(performance.now()), true);
  window.wimbrelAudioOptions = [];
  const Ctx = window.AudioContext;
  window.AudioContext = function (options) {
    window.wimbrelAudioOptions.push(options || {});
    return new Ctx(options);
  };
  window.AudioContext.prototype = Ctx.prototype;
};

// The page's test hooks (?stopAt) answer only under the tests.
const TEST_HOOKS = () => {
  window.wimbrelTestHooks = true;
};

// A page with the game, and the problems it meets. `expectFailed`: the URLs
// of requests a test breaks on purpose, left out of the problems.
// `initScripts`: more functions to run before the page's own scripts.
async function openGame(browser, url, { width = 1024, height = 768, deviceScaleFactor = 1, instrument = true, testHooks = true,
                                        expectFailed = null, initScripts = [] } = {}) {
  const page = await browser.newPage();
  const problems = [];
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push('console error: ' + m.text());
  });
  page.on('pageerror', (e) => problems.push('page error: ' + e.message));
  page.on('requestfailed', (r) => {
    const why = r.failure() && r.failure().errorText;
    // A navigation cut short by the next one is not a failure of the game.
    if (/ERR_ABORTED/.test(why) || (expectFailed && expectFailed.test(r.url()))) return;
    problems.push('request failed: ' + r.url() + ' ' + why);
  });
  await page.setViewport({ width, height, deviceScaleFactor, hasTouch: true, isLandscape: width > height });
  if (instrument) await page.evaluateOnNewDocument(INSTRUMENT);
  if (testHooks) await page.evaluateOnNewDocument(TEST_HOOKS);
  for (const fn of initScripts) await page.evaluateOnNewDocument(fn);
  await page.goto(url, { timeout: 60000 });
  return { page, problems };
}

// Mean absolute difference per channel (0-255) of two PNGs (bytes) of one
// size, worked out in a blank page.
async function meanDifference(browser, pngA, pngB) {
  const page = await browser.newPage();
  try {
    const a = 'data:image/png;base64,' + Buffer.from(pngA).toString('base64');
    const b = 'data:image/png;base64,' + Buffer.from(pngB).toString('base64');
    return await page.evaluate(async (a, b) => {
      const load = (src) => new Promise((res, rej) => {
        const img = new Image();
        img.onload = () => res(img);
        img.onerror = rej;
        img.src = src;
      });
      const [ia, ib] = await Promise.all([load(a), load(b)]);
      if (ia.width !== ib.width || ia.height !== ib.height) return { error: `sizes ${ia.width}x${ia.height} ${ib.width}x${ib.height}` };
      const px = (img) => {
        const c = document.createElement('canvas');
        c.width = img.width;
        c.height = img.height;
        const g = c.getContext('2d');
        g.drawImage(img, 0, 0);
        return g.getImageData(0, 0, c.width, c.height).data;
      };
      const pa = px(ia), pb = px(ib);
      let sum = 0, n = 0;
      for (let i = 0; i < pa.length; i += 4) {
        for (let c = 0; c < 3; c++) sum += Math.abs(pa[i + c] - pb[i + c]);
        n += 3;
      }
      return { mean: sum / n };
    }, a, b);
  } finally {
    await page.close();
  }
}

// The first frame is drawn, and every button of the menu takes a touch (the
// page has the files of every screen they open, the song list's too).
async function waitFirstFrame(page, timeout = 60000) {
  await page.waitForFunction(() => window.wimbrelFirstFrame !== undefined && window.wimbrelLoaded &&
                             window.wimbrelLoaded.done, { timeout, polling: 50 });
}

async function journal(page) {
  const lines = await page.evaluate(() => window.wimbrelJournal.slice());
  return lines.map((l) => JSON.parse(l));
}

// Waits until an event that matches `pred` is in the journal; returns it.
async function waitJournal(page, pred, timeout = 30000, what = 'journal event') {
  const until = Date.now() + timeout;
  for (;;) {
    const hit = (await journal(page)).find(pred);
    if (hit) return hit;
    if (Date.now() > until) throw new Error('timed out waiting for ' + what);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// Design coordinates (1024 x 768, origin bottom left) to the page's pixels.
// A page taller than wide shows the game a quarter turn clockwise: the
// design's top left is at the page's top right.
function pagePoint(page, x, y, id = 1) {
  const vp = page.viewport();
  if (vp.height > vp.width) return { x: vp.width * (y / 768), y: (x / 1024) * vp.height, id };
  return { x: (x / 1024) * vp.width, y: (1 - y / 768) * vp.height, id };
}

// A touch at design coordinates through Input.dispatchTouchEvent, held for
// `holdMs`, or for `gameSeconds` of the game's own time (a loaded machine
// draws fewer frames than the wall clock).
async function touch(page, x, y, { holdMs = 80, gameSeconds = 0, id = 1 } = {}) {
  await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [pagePoint(page, x, y, id)] });
  if (gameSeconds > 0) await waitGameTime(page, gameSeconds);
  else await new Promise((r) => setTimeout(r, holdMs));
  await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// Where things are, in design coordinates. The menu's buttons come from the
// game's screen table: the build writes their on-screen points (after the
// menu's squeeze) to screens.json beside the desktop binary (tools/screentable).
// The parents' panel's keypad (PAD) is given unsqueezed.
function screenTablePath() {
  const i = process.argv.indexOf('--exe');
  const exe = i >= 0 ? process.argv[i + 1] : process.env.WIMBREL_EXE ||
    path.join(__dirname, '..', '..', 'build', 'wimbrel');
  return path.join(path.dirname(path.resolve(exe)), 'screens.json');
}
const MENU = JSON.parse(fs.readFileSync(screenTablePath(), 'utf8')).menu;
const PIANO_KEY4 = [489.08, 108.59];
const PAD = { 1: [331.02, 454.472], 2: [423.204, 454.472], 3: [515.388, 454.472], 4: [607.572, 454.472],
              5: [693.125, 454.472], 6: [331.02, 376.279], 7: [423.204, 376.279], 8: [515.388, 376.279],
              9: [607.572, 376.279], 0: [693.125, 376.279], check: [562.805, 293.508] };
const squeezed = (x) => 512 + (x - 512) * 0.85;

async function sceneNow(page) {
  const scenes = (await journal(page)).filter((e) => e.ev === 'scene');
  return scenes.length ? scenes[scenes.length - 1].name : '';
}

async function waitScene(page, name, timeout = 30000) {
  const until = Date.now() + timeout;
  while ((await sceneNow(page)) !== name) {
    if (Date.now() > until) throw new Error(`timed out waiting for scene ${name} (now ${await sceneNow(page)})`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// Waits until the game has run `seconds` of its own time (frames of 1/60 s):
// on a loaded machine the page may draw fewer frames than the wall clock.
async function waitGameTime(page, seconds, timeout = 60000) {
  const from = await page.evaluate(() => Module.wimbrel.frame || 0);
  await page.waitForFunction((to) => (Module.wimbrel.frame || 0) >= to, { timeout, polling: 20 },
                             from + Math.ceil(seconds * 60));
}

module.exports = { waitGameTime, INSTRUMENT, TEST_HOOKS, freePort, startServer, launchBrowser, openGame, meanDifference, waitFirstFrame, journal, waitJournal, touch,
                   pagePoint, sceneNow, waitScene, CHROMIUM, MENU, PIANO_KEY4, PAD, squeezed };
