// The browser tests of how phones and browsers treat the page: a phone held
// upright and turned, a lost WebGL context, hidden pages and their sound,
// the canvas's accessible name, WebAssembly's own exceptions.
'use strict';
const fs = require('fs');
const path = require('path');
const h = require('./harness');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const { MENU, PAD, squeezed } = h;

// A phone held upright, at its device pixel ratio.
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3 };
const PHONE_SIDEWAYS = { width: 844, height: 390, deviceScaleFactor: 3 };

// The play-along keys' x (layer units; tests/PlayAlongKeys.h), on screen.
const ALONG_KEY_X = [108.692, 221.58, 336.093, 450.0, 564.075, 678.751, 792.632, 906.045].map(squeezed);
const ALONG_KEY_Y = 163.757;

module.exports = function addDeviceTests(tests, { check, checkClean, answerGate, WEB }) {
  // A server, a browser and the game in a page of the given metrics.
  async function withPage(fn, metrics = { width: 1024, height: 768 }) {
    const server = await h.startServer(WEB, 0);
    const b = await h.launchBrowser();
    try {
      const { page, problems } = await h.openGame(b.browser, server.url, metrics);
      await h.waitFirstFrame(page);
      await fn({ page, problems, browser: b.browser, server });
    } finally {
      await b.close();
      await server.close().catch(() => {});
    }
  }

  // Journal events since the mark `from` (an index into the journal).
  async function since(page, from) {
    return (await h.journal(page)).slice(from);
  }

  // Taps at design coordinates and waits until the journal, from then on,
  // has an event that `want` accepts.
  async function tapFor(page, x, y, want, what, timeout = 15000) {
    const from = (await h.journal(page)).length;
    await h.touch(page, x, y);
    const until = Date.now() + timeout;
    for (;;) {
      const hit = (await since(page, from)).find(want);
      if (hit) return hit;
      if (Date.now() > until) {
        const seen = (await since(page, from)).map((e) => e.ev + ' ' + (e.file || e.name || e.text || '')).join('; ');
        throw new Error(`check failed: ${what} (after the tap: ${seen || 'nothing'})`);
      }
      await sleep(100);
    }
  }

  const effect = (file) => (e) => e.ev === 'effect' && (file instanceof RegExp ? file.test(e.file) : e.file === file);
  const scene = (name) => (e) => e.ev === 'scene' && e.name === name;

  // The share of a screenshot's pixels (sampled every 4th pixel) that are black.
  async function blackShare(browser, png) {
    const page = await browser.newPage();
    try {
      const src = 'data:image/png;base64,' + png.toString('base64');
      return await page.evaluate(async (src) => {
        const img = new Image();
        await new Promise((res, rej) => { img.onload = res; img.onerror = rej; img.src = src; });
        const c = document.createElement('canvas');
        c.width = img.width;
        c.height = img.height;
        const g = c.getContext('2d');
        g.drawImage(img, 0, 0);
        const d = g.getImageData(0, 0, c.width, c.height).data;
        let black = 0, n = 0;
        for (let i = 0; i < d.length; i += 16) {
          n++;
          if (d[i] < 8 && d[i + 1] < 8 && d[i + 2] < 8) black++;
        }
        return black / n;
      }, src);
    } finally {
      await page.close();
    }
  }

  async function frameInfo(page) {
    return page.evaluate(() => ({ w: Module.canvas.width, h: Module.canvas.height, turn: Module.wimbrel.turn }));
  }

  // Upright, the page shows the landscape game turned: a frame of the
  // landscape's device pixels, no black band, and every screen's buttons
  // (the ones right of design x 768 first) answer where they are drawn.
  // Each step: a tap, what the journal must show after it.
  const UPRIGHT_WALK = [
    ['letters', MENU.letters, scene('AlphabetScreen')],
    ['the board\'s next page', [875.4, 383.5], effect('btn_1.mp3')],
    ['find mode asks a letter of the next page (P-Z)', [978.65, 715.5],
      (e) => e.ev === 'effect' && /^Alpha_(\d+)\.mp3$/.test(e.file) && Number(e.file.match(/\d+/)[0]) >= 16],
    ['back to the menu', [40.04, 718], scene('MainScreen')],
    ['animals', MENU.animals, scene('FarmAnimal')],
    ['the call button', [886.65, 715.5], effect('btn_1.mp3')],
    ['the horse gives its call', [803.5, 211.0], effect('horse1.mp3')],
    ['back to the menu', [40.04, 718], scene('MainScreen')],
    ['piano', MENU.piano, scene('PianoMovePlayScene')],
    ['the xylophone button', [831.6, 687.98], effect('btn_1.mp3')],
    ['the xylophone\'s eighth bar', [squeezed(694.5), 317.5], effect('2_8.mp3')],
    ['the drum button', [952.3, 687.98], effect('btn_1.mp3')],
    ['the eighth drum', [810, 192.9], effect('3_8.mp3')],
    ['back to the menu', [74.04, 687.98], scene('MainScreen')],
    ['songs', MENU.songs, scene('SelectSongScreen')],
  ];
  // On to the song list's second page.
  const SONG_PAGES = [
    // The song list logs where a touch landed, in its layer's units.
    ['the next arrow, where it is drawn', [992.25, 344], (e) => {
      const m = e.ev === 'log' && /^Vec2\((-?\d+),(-?\d+)\)$/.exec(e.text);
      return m && Math.abs(Number(m[1]) - (512 + (992.25 - 512) / 0.85)) <= 4 && Math.abs(Number(m[2]) - 344) <= 4;
    }],
    ['the second page\'s first song (9, "London Bridge")', [325.8, 529.4], scene('PianoSelectedPlayScene')],
  ];
  tests['upright-phone'] = () => withPage(async ({ page, problems, browser }) => {
    const f = await frameInfo(page);
    check(f.w === 2532 && f.h === 1170 && f.turn === 1, 'a landscape frame of 2532 x 1170 device pixels, turned: ' + JSON.stringify(f));
    await sleep(1500);
    const black = await blackShare(browser, await page.screenshot({ clip: { x: 0, y: 0, width: PHONE.width, height: PHONE.height } }));
    console.log(`  black share of the upright menu: ${(black * 100).toFixed(2)} %`);
    check(black < 0.01, `the game fills the upright page (${(black * 100).toFixed(1)} % black)`);
    for (const [what, [x, y], want] of UPRIGHT_WALK) {
      await tapFor(page, x, y, want, what, 30000);
      await sleep(/scene/.test(want.toString()) ? 1500 : 600);
    }
    // Happy Birthday (song 2) reaches the eighth key at its fifth note.
    await tapFor(page, squeezed(736.168), 529.4, scene('PianoSelectedPlayScene'), 'song 2');
    await h.waitGameTime(page, 6.0);
    for (const k of [5, 5, 6, 5]) {
      await tapFor(page, ALONG_KEY_X[k - 1], ALONG_KEY_Y, effect(`1_${k}.mp3`), `Happy Birthday's key ${k}`);
      await h.waitGameTime(page, 0.25);
    }
    await tapFor(page, ALONG_KEY_X[7], ALONG_KEY_Y, effect('1_8.mp3'), 'the eighth play-along key');
    await tapFor(page, 74, 688, scene('SelectSongScreen'), 'back to the song list');
    await sleep(800);
    for (const [what, [x, y], want] of SONG_PAGES) {
      await tapFor(page, x, y, want, what);
      await sleep(800);
    }
    // London Bridge starts on key 5 (song 1 would wait for key 1).
    await h.waitGameTime(page, 6.0);
    await tapFor(page, ALONG_KEY_X[4], ALONG_KEY_Y, effect('1_5.mp3'), 'London Bridge\'s first key');
    await tapFor(page, 74, 688, scene('SelectSongScreen'), 'back to the song list');
    await sleep(800);
    await tapFor(page, 74, 695, scene('MainScreen'), 'home');
    await sleep(1500);
    // The parents' gate: held, asked, answered on its keypad; its panel's
    // music switch.
    await answerGate(page);
    await tapFor(page, squeezed(444), 421.008, (e) => e.ev === 'music-volume' && e.value === 0, 'the music switch');
    await checkClean(page, problems);
  }, PHONE);

  // Turning the phone re-lays the game out at once: no reload, the same
  // screen in the same state (the xylophone chosen), touches where they are.
  tests['phone-turns'] = () => withPage(async ({ page, problems }) => {
    await page.evaluate(() => { window.wimbrelNotReloaded = true; });
    await tapFor(page, ...MENU.piano, scene('PianoMovePlayScene'), 'piano', 30000);
    await sleep(1500);
    await tapFor(page, 831.6, 687.98, effect('btn_1.mp3'), 'the xylophone button');
    await sleep(600);
    const turns = [
      ['sideways', PHONE_SIDEWAYS, 0],
      ['upright again', PHONE, 1],
      ['sideways again', PHONE_SIDEWAYS, 0],
    ];
    for (const [what, metrics, turn] of turns) {
      await page.setViewport({ ...metrics, hasTouch: true, isLandscape: metrics.width > metrics.height });
      await page.waitForFunction((turn) => Module.wimbrel.turn === turn && Module.canvas.width === 2532 &&
                                 Module.canvas.height === 1170, { timeout: 10000, polling: 50 }, turn);
      await sleep(300);
      await tapFor(page, squeezed(694.5), 317.5, effect('2_8.mp3'), `${what}: the xylophone's eighth bar`);
      await tapFor(page, squeezed(199.5), 317.5, effect('2_2.mp3'), `${what}: its second bar`);
      await sleep(300);
    }
    check(await page.evaluate(() => window.wimbrelNotReloaded === true), 'the page was not reloaded');
    check((await h.sceneNow(page)) === 'PianoMovePlayScene', 'the same screen');
    const scenes = (await h.journal(page)).filter((e) => e.ev === 'scene').map((e) => e.name);
    check(scenes.filter((n) => n === 'PianoMovePlayScene').length === 1, 'the screen was not built again: ' + scenes.join(' '));
    await checkClean(page, problems);
  }, PHONE);

  // The frame loop held still from the page's side, so that a frame before
  // and one after can be compared pixel for pixel; and let go again.
  const HOLD_FRAMES = () => {
    window.wimbrelHeld = [];
    window.wimbrelRaf = window.requestAnimationFrame;
    window.requestAnimationFrame = (cb) => { window.wimbrelHeld.push(cb); return 0; };
  };
  const RELEASE_FRAMES = () => {
    window.requestAnimationFrame = window.wimbrelRaf;
    window.wimbrelHeld.splice(0).forEach((cb) => window.requestAnimationFrame(cb));
  };
  // The context's events as the page sees them, after the game's own
  // listeners (added before these) have answered them.
  const LOSE = () => {
    window.wimbrelContextEvents = [];
    for (const t of ['webglcontextlost', 'webglcontextrestored'])
      Module.canvas.addEventListener(t, () => setTimeout(() => window.wimbrelContextEvents.push(t)));
    window.wimbrelLoseContext = Module.canvas.getContext('webgl').getExtension('WEBGL_lose_context');
    window.wimbrelLoseContext.loseContext();
  };
  const contextEvents = (page, what, count = 1) => page.waitForFunction(
    (what, count) => window.wimbrelContextEvents.filter((l) => l === what).length >= count,
    { timeout: 10000, polling: 50 }, 'webgl' + what, count);

  // A lost WebGL context comes back whole: the picture after equals the one
  // before, and a screen built while it was away shows once it is back.
  tests['context-loss'] = () => withPage(async ({ page, problems, browser }) => {
    const shot = () => page.screenshot({ clip: { x: 0, y: 0, width: 1024, height: 768 } });
    await sleep(1500);
    await page.evaluate(HOLD_FRAMES);
    await page.waitForFunction(() => window.wimbrelHeld.length > 0, { timeout: 10000 });
    const before = await shot();
    await page.evaluate(LOSE);
    await contextEvents(page, 'contextlost');
    const lost = await blackShare(browser, await shot());
    check(lost > 0.99, `the loss blanks the canvas (${(lost * 100).toFixed(1)} % black)`);
    await page.evaluate(() => window.wimbrelLoseContext.restoreContext());
    await contextEvents(page, 'contextrestored');
    const d = await h.meanDifference(browser, before, await shot());
    console.log(`  mean difference, the frame after the restore to the one before: ${d.mean}`);
    check(!d.error && d.mean === 0, 'the restored frame equals the last one before the loss: ' + JSON.stringify(d));
    await page.evaluate(RELEASE_FRAMES);

    // Lost again, a screen is opened (touches and sounds go on) and its
    // pictures load while the context is away.
    await page.evaluate(() => window.wimbrelLoseContext.loseContext());
    await contextEvents(page, 'contextlost', 2);
    await tapFor(page, ...MENU.piano, scene('PianoMovePlayScene'), 'piano while the context is lost', 30000);
    await h.waitGameTime(page, 1.0);
    await tapFor(page, 489.08, 108.59, effect('1_4.mp3'), 'a key sounds while the context is lost');
    await page.evaluate(() => window.wimbrelLoseContext.restoreContext());
    await contextEvents(page, 'contextrestored', 2);
    await h.waitGameTime(page, 0.5);
    const black = await blackShare(browser, await shot());
    check(black < 0.01, `the screen built during the loss shows (${(black * 100).toFixed(1)} % black)`);
    await checkClean(page, problems);
  });

  // A hidden page is silent: its audio context waits while another tab is
  // in front (two tabs never play at once) and runs when it is shown; the
  // track itself stays asked for, as the game's hooks leave it.
  tests['hidden-page'] = () => withPage(async ({ page, problems, browser, server }) => {
    const state = (p) => p.evaluate(() => Module.wimbrelAudio.ctx.state);
    const waitState = (p, want) => p.waitForFunction((want) => Module.wimbrelAudio.ctx.state === want,
                                                     { timeout: 10000, polling: 50 }, want);
    await h.touch(page, 900, 100);
    await waitState(page, 'running');
    const second = await h.openGame(browser, server.url);
    await h.waitFirstFrame(second.page);
    await second.page.bringToFront();
    await page.waitForFunction(() => document.hidden, { timeout: 10000 });
    await waitState(page, 'suspended');
    await h.touch(second.page, 900, 100);
    await waitState(second.page, 'running');
    check(await page.evaluate(() => Module.wimbrelAudio.musicPlaying()), 'the hidden page\'s track is still asked for');
    await page.bringToFront();
    await page.waitForFunction(() => !document.hidden, { timeout: 10000 });
    await waitState(page, 'running');
    await waitState(second.page, 'suspended');
    check((await state(page)) === 'running', 'shown again, it plays');
    // The music switched off in the tab in front: the game is silent, the
    // other tab waiting.
    await answerGate(page);
    await tapFor(page, squeezed(444), 421.008, (e) => e.ev === 'music-volume' && e.value === 0, 'the music switch');
    const heard = await page.evaluate(() => Module.wimbrelAudio.musicVolume);
    check(heard === 0 && (await state(second.page)) === 'suspended', `music off here (${heard}), the other tab silent`);
    await checkClean(page, problems);
    check(second.problems.length === 0, second.problems.join('; '));
  });

  // Sound the system stopped (a call, another app's audio) comes back on the
  // next touch or key, however long after the first.
  const RESUMERS = [
    ['a touch', (page) => h.touch(page, 900, 100)],
    ['a key', async (page) => { await page.keyboard.down('q'); await page.keyboard.up('q'); }],
    ['a second touch, later', (page) => h.touch(page, 900, 100)],
  ];
  tests['sound-comes-back'] = () => withPage(async ({ page, problems }) => {
    await h.touch(page, 900, 100);
    await page.waitForFunction(() => Module.wimbrelAudio.ctx.state === 'running', { timeout: 10000 });
    for (const [what, act] of RESUMERS) {
      await page.evaluate(() => Module.wimbrelAudio.ctx.suspend());
      await page.waitForFunction(() => Module.wimbrelAudio.ctx.state === 'suspended', { timeout: 10000 });
      await sleep(300);
      check((await page.evaluate(() => Module.wimbrelAudio.ctx.state)) === 'suspended', `${what}: stays stopped untouched`);
      await act(page);
      await page.waitForFunction(() => Module.wimbrelAudio.ctx.state === 'running', { timeout: 10000 })
        .catch(() => { throw new Error(`check failed: ${what} resumes the stopped sound`); });
    }
    await checkClean(page, problems);
  });

  // The canvas has a name for screen readers; the code uses WebAssembly's
  // own exceptions (no JavaScript round trip per call that may throw), and
  // a parser's exception is still caught: a damaged particle file is one
  // line and the game goes on.
  tests['canvas-and-code'] = () => withPage(async ({ page, problems }) => {
    const a11y = await page.evaluate(() => ({ role: Module.canvas.getAttribute('role'), label: Module.canvas.getAttribute('aria-label') }));
    check(a11y.role === 'img' && /Wimbrel/.test(a11y.label || ''), 'the canvas is an image with a name: ' + JSON.stringify(a11y));
    const code = await page.evaluate(async () => {
      const bytes = new Uint8Array(await (await fetch('wimbrel.wasm')).arrayBuffer());
      const sections = [];
      for (let i = 8; i < bytes.length;) {
        const id = bytes[i++];
        let size = 0, shift = 0, b;
        do { b = bytes[i++]; size |= (b & 0x7f) << shift; shift += 7; } while (b & 0x80);
        sections.push(id);
        i += size;
      }
      const mod = await WebAssembly.compile(bytes);
      const invokes = WebAssembly.Module.imports(mod).filter((m) => /^invoke_/.test(m.name)).length;
      return { tags: sections.includes(13), invokes };
    });
    check(code.tags && code.invokes === 0, 'WebAssembly exceptions, not emulated ones: ' + JSON.stringify(code));
    await page.evaluate(() => Module.FS.writeFile('/resources/RightSel.plist', '<<plist>'));
    await tapFor(page, ...MENU.piano, scene('LoadingScreen'), 'piano with a damaged particle file');
    await sleep(500);
    const errors = (await h.journal(page)).filter((e) => e.ev === 'log' && e.level === 'error').map((e) => e.text);
    check(errors.length === 1 && /^particles: cannot load RightSel\.plist/.test(errors[0]), 'one line for it: ' + errors.join('; '));
    check(problems.length === 0, problems.join('; '));
  });
};

