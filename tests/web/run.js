// The browser tests: the game built for the web (build-web/) in headless
// Chromium, driven by touches over the DevTools protocol, checked through
// its journal (the desktop's JSON lines) and an instrumented Web Audio.
//   node run.js [--web DIR] [--exe build/wimbrel] [test ...]   (no test: all)
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const h = require('./harness');
const net = require('./net');

const ROOT = path.resolve(__dirname, '..', '..');
const argv = process.argv.slice(2);
function option(name, fallback) {
  const i = argv.indexOf(name);
  if (i < 0) return fallback;
  const v = argv[i + 1];
  argv.splice(i, 2);
  return v;
}
const WEB = path.resolve(option('--web', process.env.WIMBREL_WEB_DIR || path.join(ROOT, 'build-web')));
const EXE = path.resolve(option('--exe', process.env.WIMBREL_EXE || path.join(ROOT, 'build', 'wimbrel')));

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
function check(cond, what) {
  if (!cond) throw new Error('check failed: ' + what);
}
const { MENU, PIANO_KEY4, PAD, squeezed } = h;

// Game error lines (journal "log" at level error) that the run did not expect.
async function gameErrors(page) {
  return (await h.journal(page)).filter((e) => e.ev === 'log' && e.level === 'error').map((e) => e.text);
}

// How every test ends: no game error line, no console or page error.
async function checkClean(page, problems) {
  const errors = await gameErrors(page);
  check(errors.length === 0, 'no game error lines: ' + errors.join('; '));
  check(problems.length === 0, problems.join('; '));
}

// The colour of one pixel of a screenshot (PNG bytes), read in a blank page.
async function pixelAt(browser, png, x, y) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(async (src, x, y) => {
      const img = new Image();
      await new Promise((res, rej) => {
        img.onload = res;
        img.onerror = rej;
        img.src = src;
      });
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return Array.from(g.getImageData(x, y, 1, 1).data.slice(0, 3));
    }, 'data:image/png;base64,' + Buffer.from(png).toString('base64'), x, y);
  } finally {
    await page.close();
  }
}

// Everything one test needs: a server (with `serverOptions`, see
// startServer), a browser, a page with the game.
async function withGame(fn, { query = '', serverOptions = {}, root = WEB } = {}) {
  const server = await h.startServer(root, 0, serverOptions);
  const b = await h.launchBrowser();
  const ctx = { server, browser: b.browser, url: server.url + query };
  try {
    const { page, problems } = await h.openGame(b.browser, ctx.url);
    ctx.page = page;
    ctx.problems = problems;
    await h.waitFirstFrame(page);
    await fn(ctx);
  } finally {
    await b.close();
    await server.close().catch(() => {});
  }
}

const tests = {};

// 1. The first frame is the main menu, as the desktop draws it headless, and
// the launch journals what the desktop's does.
tests['first-frame'] = () => withGame(async ({ page, browser, problems }) => {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'wimbrel-web-'));
  try {
    await sleep(500);
    check((await page.evaluate(() => window.wimbrelFirstFrame.frame)) === 1, 'the first drawn frame is frame 1');
    const web = path.join(tmp, 'web.png');
    await page.screenshot({ path: web, clip: { x: 0, y: 0, width: 1024, height: 768 } });
    fs.writeFileSync(path.join(tmp, 'shot.script'), 'frames 1\nshot desktop.png\n');
    execFileSync(EXE, ['--headless', '--script', 'shot.script', '--journal', 'j.jsonl', '--settings', path.join(tmp, 'settings.txt')], { cwd: tmp, stdio: 'pipe' });
    const diff = await h.meanDifference(browser, fs.readFileSync(web), fs.readFileSync(path.join(tmp, 'desktop.png')));
    console.log(`  mean difference to the desktop's first frame: ${diff.mean && diff.mean.toFixed(3)} of 255`);
    check(!diff.error, diff.error);
    check(diff.mean < 2.0, `the browser's first frame matches the desktop's (mean difference ${diff.mean})`);

    const plain = (events) => events.filter((e) => e.ev !== 'log' && e.frame <= 1).map((e) => JSON.stringify(e));
    const desktop = plain(fs.readFileSync(path.join(tmp, 'j.jsonl'), 'utf8').trim().split('\n').map((l) => JSON.parse(l)));
    const ours = plain(await h.journal(page));
    check(JSON.stringify(ours) === JSON.stringify(desktop),
          `the launch journals the desktop's lines\n  web:     ${ours.join('\n           ')}\n  desktop: ${desktop.join('\n           ')}`);
    await checkClean(page, problems);
  } finally {
    fs.rmSync(tmp, { recursive: true, force: true });
  }
}, { query: '?stopAt=1' });

// 2. A touch on Piano opens free play; key 4 plays 1_4.mp3 from a buffer
// source started on a running context. The first touch asked the context
// to run; bg.mp3, asked for at launch, was journaled before any touch.
tests['piano-key'] = () => withGame(async ({ page, problems }) => {
  const before = await h.journal(page);
  check(before.some((e) => e.ev === 'music' && e.file === 'bg.mp3' && e.frame === 0), 'bg.mp3 journaled at launch');
  check((await page.evaluate(() => Module.wimbrelAudio.resumeRequests)) === 0, 'no resume asked before a touch');
  const made = await page.evaluate(() => window.wimbrelAudioOptions);
  check(made.length === 1 && made[0].latencyHint === 'interactive', 'one context, for interactive latency: ' + JSON.stringify(made));
  await h.touch(page, ...MENU.piano);
  check((await page.evaluate(() => Module.wimbrelAudio.resumeRequests)) === 1, 'the first touch asks the context to run');
  await h.waitScene(page, 'PianoMovePlayScene', 30000);
  await h.waitGameTime(page, 1.5);
  await h.touch(page, ...PIANO_KEY4);
  await h.waitJournal(page, (e) => e.ev === 'effect' && e.file === '1_4.mp3', 10000, 'effect 1_4.mp3');
  await page.waitForFunction(() => window.wimbrelStarts.some((s) => s.file === '1_4.mp3'), { timeout: 10000 });
  const start = await page.evaluate(() => window.wimbrelStarts.find((s) => s.file === '1_4.mp3'));
  check(start.state === 'running', `1_4.mp3 started on a running context (${start.state})`);
  // Answered in the event itself, not at the next animation frame.
  check(start.inEvent === 'touchstart', `1_4.mp3 started inside its touchstart event (${start.inEvent || 'later'})`);
  // The keyboard plays as on the desktop: 6 is the sixth key.
  await page.keyboard.down('6');
  await sleep(100);
  await page.keyboard.up('6');
  await h.waitJournal(page, (e) => e.ev === 'effect' && e.file === '1_6.mp3', 10000, 'key 6 from the keyboard');
  const six = await page.evaluate(() => window.wimbrelStarts.find((s) => s.file === '1_6.mp3'));
  check(six && six.inEvent === 'keydown', `1_6.mp3 started inside its keydown event (${six && (six.inEvent || 'later')})`);
  await checkClean(page, problems);
});

// 3. The parents' gate is held open and answered by touches; the settings
// panel then opens and works: music off, the rating prompt and the share as
// page dialogs and a file, each journaled.
async function answerGate(page) {
  await h.touch(page, ...MENU.parents, { gameSeconds: 3.3 });
  const asked = await h.waitJournal(page, (e) => e.ev === 'log' && /^CorrctAns = \d+$/.test(e.text), 10000, 'the question');
  const answer = asked.text.split('= ')[1];
  await sleep(500);
  for (const d of answer) {
    await h.touch(page, squeezed(PAD[d][0]), PAD[d][1]);
    await sleep(400);
  }
  await h.touch(page, squeezed(PAD.check[0]), PAD.check[1]);
  await h.waitJournal(page, (e) => e.ev === 'log' && e.text === 'Ans IS Right', 10000, 'the right answer');
  await sleep(1500);
}
tests['parents-gate'] = () => withGame(async ({ page, problems }) => {
  await answerGate(page);
  await h.touch(page, squeezed(444), 421.008);  // music switch
  await h.waitJournal(page, (e) => e.ev === 'music-volume' && e.value === 0, 10000, 'music off');
  await sleep(600);
  await h.touch(page, squeezed(637.25), 517.984);  // rate
  await h.waitJournal(page, (e) => e.ev === 'rate' && e.action === 'prompt', 10000, 'the rating prompt');
  check((await page.evaluate(() => Module.wimbrel.dialogs.length)) === 1, 'the prompt is a page dialog');
  await page.evaluate(() => document.querySelector('dialog.wimbrel-dialog button').click());
  await sleep(600);
  await h.touch(page, squeezed(381.25), 517.984);  // share
  await h.waitJournal(page, (e) => e.ev === 'host' && e.call === 'OpenShareActivityWithScore' && e.args === '0', 15000,
                      'the share call');
  const share = await page.evaluate(() => Module.wimbrel.shares[0]);
  check(share && (share.how === 'share' || share.how === 'download') && share.bytes > 1000,
        'the picture went to the share sheet or a download: ' + JSON.stringify(share));
  await checkClean(page, problems);
});

// 4. Song 1 is played along to its end by touches; then the farm board's
// find mode is answered right and gives its win sound.
const SONG1_TAPS = [1, 1, 5, 5, 6, 6, 5, 4, 4, 3, 3, 2, 2, 1, 5, 5, 4, 4, 3, 3, 2, 5, 5, 4, 4, 3, 3, 2, 1, 1, 5, 5, 6, 6,
                    5, 4, 4, 3, 3, 2, 2, 1];
const SONG_KEY_X = { 1: 169.2, 2: 265.1, 3: 362.5, 4: 459.3, 5: 556.3, 6: 653.7 };
const FARM = { 'horse.mp3': [803.5, 211.0], 'duck.mp3': [421.9, 539.5], 'dog.mp3': [161.8, 304.5],
               'goat.mp3': [441.4, 177.5], 'hen.mp3': [263.8, 137.5], 'mountain_goat.mp3': [807.4, 483.5],
               'chick.mp3': [126.5, 97.5], 'sheep.mp3': [662.9, 341.0], 'pig.mp3': [577.9, 516.5],
               'cat.mp3': [311.8, 411.0], 'cow.mp3': [586.0, 626.5], 'buffalo.mp3': [198.4, 565.5],
               'rooster.mp3': [511.6, 378.5], 'rabbit.mp3': [634.4, 96.5] };
tests['song-and-board'] = () => withGame(async ({ page, problems }) => {
  await h.touch(page, ...MENU.songs);
  await h.waitScene(page, 'SelectSongScreen');
  await sleep(800);
  await h.touch(page, 325.8, 529.396);
  await h.waitScene(page, 'PianoSelectedPlayScene', 30000);
  await h.waitGameTime(page, 6.0);  // the first key is marked 5.3 s in
  for (const k of SONG1_TAPS) {
    await h.touch(page, SONG_KEY_X[k], 163.8, { holdMs: 60 });
    await h.waitGameTime(page, 0.25);
  }
  await h.waitGameTime(page, 0.5);
  const notes = (await h.journal(page)).filter((e) => e.ev === 'effect' && /^1_\d\.mp3$/.test(e.file)).map((e) => e.file);
  const want = SONG1_TAPS.map((k) => `1_${k}.mp3`);
  check(JSON.stringify(notes) === JSON.stringify(want), `the song's 42 notes in order (heard ${notes.length}: ${notes.join(' ')})`);

  await h.touch(page, 74, 688);  // back to the song list
  await h.waitScene(page, 'SelectSongScreen', 15000);
  await sleep(800);
  await h.touch(page, 74, 695);  // home
  await h.waitScene(page, 'MainScreen', 30000);
  await sleep(1500);
  await h.touch(page, ...MENU.animals);
  await h.waitScene(page, 'FarmAnimal', 30000);
  await sleep(1500);
  await h.touch(page, 978.65, 715.5);  // find mode
  const question = await h.waitJournal(page, (e) => e.ev === 'effect' && e.file === 'can you please find.mp3', 10000,
                                       'the question');
  const name = await h.waitJournal(page, (e) => e.ev === 'effect' && FARM[e.file] && e.t > question.t, 10000,
                                   'the animal asked for');
  await sleep(2000);
  await h.touch(page, ...FARM[name.file]);
  await h.waitJournal(page, (e) => e.ev === 'effect' && e.file === 'word complite win sound.mp3', 10000, 'the win sound');
  await page.waitForFunction(() => window.wimbrelStarts.some((s) => s.file === 'word complite win sound.mp3'),
                             { timeout: 10000 });
  await checkClean(page, problems);
});

// 5. The first-run settings survive a reload (localStorage, one write per
// flush); a damaged stored value is set aside as on the desktop.
tests['settings-reload'] = () => withGame(async ({ page, problems }) => {
  const stored = await page.evaluate(() => localStorage.getItem('wimbrel.settings'));
  check(/IasAppLoadeFirstTime 1/.test(stored) && /TotaleCoins 0/.test(stored), 'the first run stored its keys: ' + stored);
  const firstRun = (await h.journal(page)).filter((e) => e.ev === 'settings').map((e) => e.key);
  check(JSON.stringify(firstRun) === JSON.stringify(['ScaleRatio', 'IasAppLoadeFirstTime', 'TotaleCoins']), 'first run writes');
  check((await page.evaluate(() => Module.wimbrel.settingsWrites)) === 3, 'three flushes, three writes');

  await page.reload();
  await h.waitFirstFrame(page);
  const second = (await h.journal(page)).filter((e) => e.ev === 'settings').map((e) => e.key);
  check(JSON.stringify(second) === JSON.stringify(['ScaleRatio']), 'a second run finds the first run\'s keys: ' + second);
  check((await page.evaluate(() => Module.wimbrel.settingsWrites)) === 1, 'one flush, one write');

  await page.evaluate(() => localStorage.setItem('wimbrel.settings', 'wimbrel-settings 1\nb IasAppLoadeFirstTime 1\nend 1 0000dead\n'));
  await page.reload();
  await h.waitFirstFrame(page);
  const errors = await gameErrors(page);
  check(errors.length === 1 && /settings: damaged file/.test(errors[0]), 'one line for the damaged store: ' + errors.join('; '));
  const third = (await h.journal(page)).filter((e) => e.ev === 'settings').map((e) => e.key);
  check(JSON.stringify(third) === JSON.stringify(firstRun), 'a damaged store starts fresh: ' + third);
  check(/TotaleCoins 0/.test(await page.evaluate(() => localStorage.getItem('wimbrel.settings'))), 'and is stored again');
  check(problems.length === 0, problems.join('; '));
});

// 6. After one visit the page loads and plays with the server stopped.
tests['offline'] = () => withGame(async ({ server, page, problems }) => {
  const files = await page.evaluate(async () => {
    // Active only once its install has kept every file.
    await navigator.serviceWorker.ready;
    const l = await (await fetch('files.json')).json();
    const d = String(window.wimbrelDensity);
    const names = await caches.keys();
    const kept = names.length === 1 ? (await (await caches.open(names[0])).keys()).map((r) => r.url) : [];
    return l.stages.flatMap((s) => [s.pack, s.density[d].pack, 'files.json', 'wimbrel.wasm'])
      .filter((n) => !kept.some((u) => u.endsWith('/' + n)));
  });
  check(files.length === 0, 'the service worker kept every file: missing ' + files.join(' '));
  await server.close();
  await page.reload({ timeout: 60000 });
  await h.waitFirstFrame(page);
  await h.touch(page, ...MENU.piano);
  await h.waitScene(page, 'PianoMovePlayScene', 30000);
  await sleep(1500);
  await h.touch(page, ...PIANO_KEY4);
  await page.waitForFunction(() => window.wimbrelStarts.some((s) => s.file === '1_4.mp3'), { timeout: 10000 });
  await checkClean(page, problems);
});

// 7. A minute of random touches over every screen: no console error, no
// page error, no game error line. Seeded, so a failure repeats.
tests['random-touches'] = () => withGame(async ({ page, problems }) => {
  let seed = Number(process.env.WIMBREL_MONKEY_SEED || 1);
  const rand = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
  const until = Date.now() + Number(process.env.WIMBREL_MONKEY_SECONDS || 60) * 1000;
  const scenes = new Set();
  let lastScene = '', sameSince = Date.now(), nextLevel = 0;
  while (Date.now() < until) {
    const scene = await h.sceneNow(page);
    scenes.add(scene);
    if (scene !== lastScene) {
      lastScene = scene;
      sameSince = Date.now();
    }
    let x = rand() * 1024, y = rand() * 768;
    // A screen kept too long is left by its back button, or the menu by a level.
    // A screen kept a while is left by its back button; the menu opens the
    // levels in turn, so that every screen gets its share.
    if (Date.now() - sameSince > (scene === 'MainScreen' ? 1000 : 6000)) {
      const menu = Object.values(MENU).slice(0, 5);
      [x, y] = scene === 'MainScreen' ? menu[nextLevel++ % menu.length] : [rand() < 0.5 ? 74 : 40, rand() < 0.5 ? 688 : 718];
      sameSince = Date.now();
    }
    const fingers = rand() < 0.2 ? 2 : 1;
    const points = [];
    for (let i = 0; i < fingers; i++) {
      points.push({ x: ((i ? rand() * 1024 : x) / 1024) * 1024, y: (1 - (i ? rand() * 768 : y) / 768) * 768, id: i + 1 });
    }
    await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points });
    if (rand() < 0.3) {
      await page.send('Input.dispatchTouchEvent', { type: 'touchMove',
        touchPoints: points.map((p) => ({ ...p, x: Math.min(1023, p.x + 40), y: Math.max(0, p.y - 10) })) });
    }
    await sleep(40 + rand() * 120);
    await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await sleep(60 + rand() * 200);
  }
  console.log(`  screens seen: ${[...scenes].filter(Boolean).join(', ')}`);
  check(scenes.size >= 3, 'the touches reached several screens');
  await checkClean(page, problems);
});

// Bad input gets a clear answer: no WebGL shows the page's message; no Web
// Audio gives the silent backend with one line, and the game plays on; a
// picture missing from the build gives its placeholder and one line.
tests['bad-input'] = async () => {
  const b = await h.launchBrowser({ extraArgs: ['--disable-webgl', '--disable-3d-apis'] });
  const server = await h.startServer(WEB);
  try {
    const { page, problems } = await h.openGame(b.browser, server.url);
    await page.waitForFunction(() => window.wimbrelNoWebGL === true, { timeout: 30000 });
    check(await page.evaluate(() => !document.getElementById('nowebgl').hidden), 'the no-WebGL message shows');
    check(problems.length === 0, problems.join('; '));
  } finally {
    await b.close();
    await server.close();
  }

  // A build that lacks a picture (its packs check out, the file is not in them).
  const lacking = net.buildPage({ ROOT, WEB, BUILD: path.dirname(EXE) }, (res) => fs.unlinkSync(path.join(res, 'piano_keyboard.png')));
  const b2 = await h.launchBrowser();
  const missing = await h.startServer(lacking.dir);
  try {
    const page = await b2.browser.newPage();
    await page.setViewport({ width: 1024, height: 768, hasTouch: true });
    await page.evaluateOnNewDocument(() => {
      delete window.AudioContext;
      delete window.webkitAudioContext;
    });
    await page.goto(missing.url);
    await h.waitFirstFrame(page);
    const silent = (await gameErrors(page)).filter((t) => /^audio: no sound device/.test(t));
    check(silent.length === 1, 'one line for the missing Web Audio: ' + (await gameErrors(page)).join('; '));
    await h.touch(page, ...MENU.piano);
    await h.waitJournal(page, (e) => e.ev === 'effect' && e.file === 'btn_1.mp3', 10000, 'the click, silent');
    await h.waitScene(page, 'PianoMovePlayScene', 30000);
    await sleep(1000);
    const lines = (t) => gameErrors(page).then((all) => all.filter((l) => l.startsWith(t)).length);
    check((await lines('texture: cannot load piano_keyboard.png: file not found')) === 1,
          'one line for the missing picture: ' + (await gameErrors(page)).join('; '));
    await h.touch(page, 74, 688);  // back home, and into free play again
    await h.waitScene(page, 'MainScreen', 30000);
    await sleep(1500);
    await h.touch(page, ...MENU.piano);
    await h.waitScene(page, 'PianoMovePlayScene', 30000);
    await sleep(500);
    check((await lines('texture: cannot load piano_keyboard.png')) === 1, 'still one line the second time');
    check((await lines('audio: no sound device')) === 1, 'still one line for the sound');
  } finally {
    await b2.close();
    await missing.close();
    lacking.remove();
  }
};

// The page keeps a child in the game (no context menu, selection, pinch or
// double-tap zoom, pull-to-refresh on the canvas) and is installable: a
// manifest with the name, full screen, landscape and icons that load.
tests['page-guards'] = () => withGame(async ({ page, server, problems }) => {
  const r = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const fire = (ev) => {
      c.dispatchEvent(ev);
      return ev.defaultPrevented;
    };
    const touch = new Touch({ identifier: 9, target: c, clientX: 10, clientY: 10 });
    const css = getComputedStyle(c), body = getComputedStyle(document.body);
    return {
      contextmenu: fire(new MouseEvent('contextmenu', { bubbles: true, cancelable: true })),
      selectstart: fire(new Event('selectstart', { bubbles: true, cancelable: true })),
      dblclick: fire(new MouseEvent('dblclick', { bubbles: true, cancelable: true })),
      touchmove: fire(new TouchEvent('touchmove', { bubbles: true, cancelable: true, touches: [touch], changedTouches: [touch] })),
      touchAction: css.touchAction, userSelect: body.userSelect || body.webkitUserSelect,
      overscroll: body.overscrollBehaviorY,
      viewport: document.querySelector('meta[name=viewport]').content,
      manifest: document.querySelector('link[rel=manifest]').href,
    };
  });
  for (const k of ['contextmenu', 'selectstart', 'dblclick', 'touchmove']) check(r[k] === true, `${k} is blocked`);
  check(r.touchAction === 'none' && r.userSelect === 'none' && r.overscroll === 'none', 'no panning, selecting or pull-to-refresh: ' + JSON.stringify(r));
  check(/user-scalable=no/.test(r.viewport), 'no zooming');
  const m = await (await fetch(r.manifest)).json();
  check(m.name === 'Wimbrel' && m.display === 'fullscreen' && m.orientation === 'landscape', 'the manifest: ' + JSON.stringify(m));
  check(m.icons.length >= 2, 'icons');
  for (const icon of m.icons) {
    const res = await fetch(new URL(icon.src, r.manifest));
    check(res.ok && res.headers.get('content-type') === 'image/png', `icon ${icon.src} loads`);
  }
  check(problems.length === 0, problems.join('; '));
});

// Hiding the page sends the app to the background (the frame loop stops);
// showing it again brings it back, and touches work.
tests['background'] = () => withGame(async ({ page, browser, problems }) => {
  const other = await browser.newPage();
  await other.bringToFront();
  await page.waitForFunction(() => document.visibilityState === 'hidden', { timeout: 10000 });
  await page.waitForFunction(() => (Module.wimbrel.lifecycle || []).length === 1, { timeout: 10000 });
  await page.bringToFront();
  await page.waitForFunction(() => document.visibilityState === 'visible', { timeout: 10000 });
  await page.waitForFunction(() => Module.wimbrel.lifecycle.length === 2, { timeout: 10000 });
  const seen = await page.evaluate(() => Module.wimbrel.lifecycle);
  check(JSON.stringify(seen) === JSON.stringify(['background', 'foreground']), 'background, then foreground: ' + seen);
  await other.close();
  await h.touch(page, ...MENU.piano);
  await h.waitScene(page, 'LoadingScreen', 10000);
  check(problems.length === 0, problems.join('; '));
});

// The canvas follows the window and the device pixel ratio, and touches
// land where they are after a resize.
tests['resize'] = () => withGame(async ({ page, problems }) => {
  await page.setViewport({ width: 800, height: 600, deviceScaleFactor: 2, hasTouch: true, isLandscape: true });
  await page.waitForFunction(() => {
    const c = document.getElementById('canvas');
    return c.width === 1600 && c.height === 1200;
  }, { timeout: 10000 });
  await sleep(300);
  await h.touch(page, ...MENU.piano);
  await h.waitScene(page, 'LoadingScreen', 10000);
  await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1, hasTouch: true, isLandscape: true });
  await page.waitForFunction(() => document.getElementById('canvas').width === 1280, { timeout: 10000 });
  await h.waitScene(page, 'PianoMovePlayScene', 30000);
  await h.waitGameTime(page, 1.5);
  await h.touch(page, ...PIANO_KEY4);
  await h.waitJournal(page, (e) => e.ev === 'effect' && e.file === '1_4.mp3', 10000, 'key 4 at 1280 x 720');
  check(problems.length === 0, problems.join('; '));
});

// Many effects at once through the limiter and clipper: 40 drums together never clip,
// each is stopped by its handle, the effects volume reaches those playing;
// the music loops in its source node.
tests['many-voices'] = () => withGame(async ({ page, problems }) => {
  await h.touch(page, 900, 100);  // the first touch: music and sound may start
  await page.waitForFunction(() => window.wimbrelStarts.some((s) => s.music), { timeout: 10000 });
  const music = await page.evaluate(() => window.wimbrelStarts.find((s) => s.music));
  check(music.file === 'bg.mp3' && music.loop === true, 'bg.mp3 loops in its source node');
  // No seam: the decoded track has no encoder padding at either end.
  const ends = await page.evaluate(async () => {
    const buf = await Module.wimbrelAudio.decode('/resources/bg.mp3');
    const d = buf.getChannelData(0);
    let first = -1, last = -1;
    for (let i = 0; i < d.length; i++) {
      if (Math.abs(d[i]) > 1e-4) {
        if (first < 0) first = i;
        last = i;
      }
    }
    return { lead: first / buf.sampleRate, tail: (d.length - 1 - last) / buf.sampleRate };
  });
  check(ends.lead < 0.002 && ends.tail < 0.002, 'no silence at the loop point: ' + JSON.stringify(ends));
  const r = await page.evaluate(async () => {
    const A = Module.wimbrelAudio;
    await A.decode('/resources/3_1.mp3');
    A.setMusicVolume(0);
    const probe = A.ctx.createAnalyser();
    probe.fftSize = 2048;
    A.output.connect(probe);
    const buf = new Float32Array(probe.fftSize);
    let peak = 0;
    const sample = async (ms) => {
      const until = performance.now() + ms;
      let p = 0;
      while (performance.now() < until) {
        probe.getFloatTimeDomainData(buf);
        for (const v of buf) p = Math.max(p, Math.abs(v));
        await new Promise((r) => setTimeout(r, 10));
      }
      return p;
    };
    for (let i = 0; i < 40; i++) A.playEffect('/resources/3_1.mp3', true, 1, 0, 1, 100000 + i);
    const playing = A.playingCount();
    peak = await sample(400);
    for (let i = 0; i < 20; i++) A.stopEffect(100000 + i);
    const afterStop = A.playingCount();
    A.setEffectsVolume(0);
    await new Promise((r) => setTimeout(r, 100));
    const muted = await sample(200);
    A.stopAll();
    A.setEffectsVolume(1);
    return { playing, peak, afterStop, muted, left: A.playingCount(), running: A.ctx.state };
  });
  console.log('  ' + JSON.stringify(r));
  check(r.running === 'running', 'the context runs');
  check(r.playing === 40, '40 effects sound at once');
  check(r.peak > 0.05 && r.peak <= 1.0, `heard, and never past full scale (peak ${r.peak})`);
  check(r.afterStop === 20 && r.left === 0, 'stopped by handle, then all');
  check(r.muted < 0.01, `the effects volume reaches effects already sounding (${r.muted})`);
  check(problems.length === 0, problems.join('; '));
});

// A damaged picture, sound and track among the menu's files as built (the
// packs' checks pass): the picture shows its placeholder, the sound and the
// music stay silent (the track does not count as playing), one line each,
// and the game goes on.
tests['damaged-files'] = async () => {
  const built = net.buildPage({ ROOT, WEB, BUILD: path.dirname(EXE) }, (res) => {
    for (const n of ['title_1.png', 'btn_1.mp3', 'bg.mp3']) net.rewrite(res, n, (b) => Buffer.alloc(b.length, 0x5a));
  });
  try {
    await damagedFiles(built.dir);
  } finally {
    built.remove();
  }
};
const damagedFiles = (root) => withGame(async ({ page, browser, problems }) => {
  // The title's placeholder: a magenta square where the title's middle is.
  const shot = await page.screenshot({ clip: { x: 0, y: 0, width: 1024, height: 768 } });
  const rgb = await pixelAt(browser, shot, Math.round(squeezed(512.415)), Math.round(768 - 559.643));
  check(rgb[0] > 240 && rgb[1] < 15 && rgb[2] > 240, 'the damaged title draws as magenta: ' + rgb);
  await h.touch(page, ...MENU.piano);  // plays btn_1.mp3
  await h.waitScene(page, 'LoadingScreen', 10000);
  await sleep(1000);
  const errors = await gameErrors(page);
  check(errors.filter((t) => /^texture: cannot load title_1\.png/.test(t)).length === 1, 'one line for the picture: ' + errors.join('; '));
  check(errors.filter((t) => t === 'audio: cannot decode /resources/btn_1.mp3').length === 1, 'one line for the sound: ' + errors.join('; '));
  check(errors.filter((t) => t === 'audio: cannot decode /resources/bg.mp3').length === 1, 'one line for the track: ' + errors.join('; '));
  check(errors.length === 3, 'nothing else: ' + errors.join('; '));
  check((await page.evaluate(() => Module.wimbrelAudio.musicPlaying())) === false, 'a track that cannot be decoded is not playing');
  check(problems.length === 0, problems.join('; '));
}, { root });

// The gesture rule of browsers on phones, played by the page itself (the
// tests' Chromium runs its audio from the start, with no device to wait
// for): the context starts suspended and resume() works only with a user
// activation. The track asked for at launch waits on it (journaled at
// launch all the same); touches ask the context to run until it does.
const GESTURE_RULE = () => {
  window.wimbrelResumes = [];
  const Ctx = window.AudioContext;
  window.AudioContext = function (options) {
    const ctx = new Ctx(options);
    ctx.suspend();
    const resume = ctx.resume.bind(ctx);
    ctx.resume = () => {
      const active = navigator.userActivation.isActive;
      window.wimbrelResumes.push(active);
      return active ? resume() : new Promise(() => {});
    };
    return ctx;
  };
  window.AudioContext.prototype = Ctx.prototype;
};
tests['gesture-gate'] = async () => {
  const server = await h.startServer(WEB);
  const b = await h.launchBrowser();
  try {
    const page = await b.browser.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push('page error: ' + e.message));
    await page.setViewport({ width: 1024, height: 768, hasTouch: true });
    await page.evaluateOnNewDocument(GESTURE_RULE);
    await page.evaluateOnNewDocument(h.INSTRUMENT);
    await page.goto(server.url);
    await h.waitFirstFrame(page);
    await page.waitForFunction(() => Module.wimbrelAudio.ctx.state === 'suspended', { timeout: 10000 });
    await page.waitForFunction(() => window.wimbrelStarts.some((s) => s.music), { timeout: 10000 });
    const before = await page.evaluate(() => ({ state: Module.wimbrelAudio.ctx.state, asked: Module.wimbrelAudio.resumeRequests,
                                                music: window.wimbrelStarts.find((s) => s.music) }));
    check(before.state === 'suspended' && before.asked === 0, 'the context waits for a gesture: ' + JSON.stringify(before));
    check(before.music.file === 'bg.mp3' && before.music.state === 'suspended', 'bg.mp3 waits on it');
    check((await h.journal(page)).some((e) => e.ev === 'music' && e.file === 'bg.mp3' && e.frame === 0), 'journaled at launch');
    await h.touch(page, 900, 100);
    await page.waitForFunction(() => Module.wimbrelAudio.ctx.state === 'running', { timeout: 10000 });
    const resumes = await page.evaluate(() => window.wimbrelResumes);
    console.log('  resume() asked with a user activation: ' + resumes.join(', '));
    check(resumes.length >= 1 && resumes[resumes.length - 1] === true, 'the touch asked, with the gesture: ' + resumes);
    const asked = await page.evaluate(() => Module.wimbrelAudio.resumeRequests);
    await h.touch(page, 900, 100);
    check((await page.evaluate(() => Module.wimbrelAudio.resumeRequests)) === asked, 'once it runs, touches ask no more');
    check(problems.length === 0, problems.join('; '));
  } finally {
    await b.close();
    await server.close();
  }
};

// The network's tests live in net.js.
Object.assign(tests, net({ ROOT, WEB, BUILD: path.dirname(EXE) }));
// A damaged settings store is kept under a localStorage key of its own,
// and the next damage (another visit) keeps a second copy beside the first.
async function damagedStoreVisit(browser, url, text) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument((t) => window.localStorage.setItem('wimbrel.settings', t), text);
  await page.goto(url, { timeout: 60000 });
  await h.waitFirstFrame(page);
  await h.waitJournal(page, (e) => e.ev === 'log' && /kept in this browser's localStorage as/.test(e.text), 10000,
                      'the kept line');
  const kept = await page.evaluate(() => {
    const out = {};
    for (let i = 0; i < localStorage.length; i++) {
      const k = localStorage.key(i);
      if (k.startsWith('wimbrel.settings.damaged.')) out[k] = localStorage.getItem(k);
    }
    return out;
  });
  await page.close();
  return kept;
}
tests['damaged-store-kept'] = async () => {
  const server = await h.startServer(WEB);
  const b = await h.launchBrowser();
  try {
    const first = await damagedStoreVisit(b.browser, server.url, 'wimbrel-settings 1\ni TotaleCoins 777\nno end line');
    check(Object.values(first).length === 1 && Object.values(first)[0].includes('TotaleCoins 777'),
          'the first damaged store is kept: ' + JSON.stringify(first));
    const second = await damagedStoreVisit(b.browser, server.url, 'another damaged store');
    const texts = Object.values(second);
    check(texts.length === 2 && texts.some((t) => t.includes('TotaleCoins 777')) && texts.includes('another damaged store'),
          'the second damage keeps its own copy beside the first: ' + JSON.stringify(second));
  } finally {
    await b.close();
    await server.close();
  }
};

// The loading screen's 70 px title font fills more than one 512 px glyph
// page in the browser's rasteriser: every glyph still has a place.
tests['glyph-atlas-pages'] = () => withGame(async ({ page, problems }) => {
  await h.touch(page, ...MENU.piano);
  await h.waitScene(page, 'LoadingScreen', 10000);
  await sleep(1000);
  const full = (await h.journal(page)).filter((e) => e.ev === 'log' && /glyph atlas full/.test(e.text));
  check(full.length === 0, 'no glyph left out: ' + full.map((e) => e.text).join('; '));
  await checkClean(page, problems);
});

// An effect that would decode to over 30 s is refused before the browser
// decodes it, with the desktop's line. The click sound is served as a WAV
// whose header claims 8 bytes a second: over a thousand seconds.
tests['long-effect-refused'] = async () => {
  // Built into the page, not changed on the way: the page's checks would refuse a pack altered in transit.
  const longWav = (b) => {
    const w = Buffer.alloc(b.length, 0x80);
    w.write('RIFF', 0); w.writeUInt32LE(b.length - 8, 4); w.write('WAVEfmt ', 8); w.writeUInt32LE(16, 16);
    w.writeUInt16LE(1, 20); w.writeUInt16LE(1, 22); w.writeUInt32LE(8, 24); w.writeUInt32LE(8, 28);
    w.writeUInt16LE(1, 32); w.writeUInt16LE(8, 34); w.write('data', 36); w.writeUInt32LE(b.length - 44, 40);
    return w;
  };
  const built = net.buildPage({ ROOT, WEB, BUILD: path.dirname(EXE) }, (res) => net.rewrite(res, 'btn_1.mp3', longWav));
  try {
    await withGame(async ({ page, problems }) => {
      for (let i = 0; i < 2; i++) {
        await h.touch(page, ...MENU.piano);  // plays btn_1.mp3
        await sleep(300);
      }
      await sleep(1000);
      const errors = await gameErrors(page);
      const refused = errors.filter((t) => /^audio: cannot load \/resources\/btn_1\.mp3 \(\d+ s long, over the 30 s a sound effect may last\)$/.test(t));
      check(refused.length === 1, 'one line, the desktop\'s: ' + errors.join('; '));
      const started = await page.evaluate(() => window.wimbrelStarts.filter((s) => s.file === 'btn_1.mp3').length);
      check(started === 0, 'never started: ' + started);
      check(problems.length === 0, problems.join('; '));
    }, { root: built.dir });
  } finally {
    built.remove();
  }
};
// Phones, lost contexts, hidden pages: tests/web/device.js.
require('./device')(tests, { check, checkClean, answerGate, WEB });
// Frames drawn by boxes against whole redraws: tests/web/frames.js.
require('./frames')(tests, { check, checkClean, WEB });
// The effect voices, as the desktop's tests check them: tests/web/audio-contract.js.
require('./audio-contract')(tests, { check, withGame });
// Family recordings: tests/web/voices.js.
require('./voices')(tests, { check, checkClean, answerGate, ROOT, WEB, BUILD: path.dirname(EXE) });

async function main() {
  const names = argv.length ? argv : Object.keys(tests);
  for (const n of names) if (!tests[n]) throw new Error(`no test ${n}; tests: ${Object.keys(tests).join(' ')}`);
  if (!fs.existsSync(path.join(WEB, 'wimbrel.wasm'))) throw new Error(`no web build in ${WEB} (make web)`);
  let failed = 0;
  for (const n of names) {
    const t0 = Date.now();
    try {
      await tests[n]();
      console.log(`ok   ${n} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
    } catch (e) {
      failed++;
      console.log(`FAIL ${n}: ${e.stack || e}`);
    }
  }
  process.exitCode = failed ? 1 : 0;
}

main().catch((e) => {
  console.error(e);
  process.exitCode = 1;
});
