// Frames drawn by boxes over the canvas's kept drawing buffer: what the
// canvas holds after each equals the same frame drawn whole, on animated
// screens, after a resize and after a lost context comes back.
'use strict';
const h = require('./harness');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const { MENU } = h;

// Read between two frames: the drawing buffer as the last frame left it,
// then the same frame drawn whole (every quad blended over a cleared frame)
// in the same task, so no frame runs between the two. Pixels that differ,
// the largest difference of a channel, and how frames were presented.
const COMPARE = () => {
  const gl = Module.canvas.getContext('webgl');
  const w = gl.drawingBufferWidth, ht = gl.drawingBufferHeight;
  const read = () => {
    const p = new Uint8Array(w * ht * 4);
    gl.readPixels(0, 0, w, ht, gl.RGBA, gl.UNSIGNED_BYTE, p);
    return p;
  };
  const kept = read();
  Module._wimbrel_test_draw_whole();
  const whole = read();
  let differ = 0, worst = 0, lit = 0;
  for (let i = 0; i < kept.length; i += 4) {
    let d = 0;
    for (let c = 0; c < 3; c++) d = Math.max(d, Math.abs(kept[i + c] - whole[i + c]));
    if (d) differ++;
    worst = Math.max(worst, d);
    if (whole[i] + whole[i + 1] + whole[i + 2] > 30) lit++;
  }
  return { w, h: ht, differ, worst, lit: lit / (w * ht), presented: Module.wimbrel.framesPresented || 0,
           byBoxes: Module.wimbrel.framesByBoxes || 0 };
};

module.exports = function addFrameTests(tests, { check, checkClean, WEB }) {
  tests['frames-by-boxes'] = async () => {
    const server = await h.startServer(WEB, 0);
    const b = await h.launchBrowser();
    try {
      const { page, problems } = await h.openGame(b.browser, server.url);
      await h.waitFirstFrame(page);
      // At a few moments of a screen: the kept buffer equals a whole redraw;
      // and over them frames were drawn by boxes (a screen may rest a while).
      const compare = async (where, times = 3) => {
        const before = await page.evaluate(() => Module.wimbrel.framesByBoxes || 0);
        let r;
        for (let i = 0; i < times; i++) {
          await sleep(700);
          r = await page.evaluate(COMPARE);
          console.log(`  ${where}: ${r.w} x ${r.h}, ${r.differ} pixels differ (worst ${r.worst}), ` +
                      `${r.byBoxes} of ${r.presented} frames by boxes`);
          check(r.lit > 0.2, `${where}: a picture is drawn (${(r.lit * 100).toFixed(1)} % lit)`);
          check(r.differ === 0, `${where}: the canvas equals a whole redraw (${r.differ} pixels differ, worst ${r.worst})`);
        }
        check(r.byBoxes >= before + 10, `${where}: frames drawn by boxes (${r.byBoxes - before})`);
      };
      await compare('menu');
      await h.touch(page, ...MENU.songs);
      await h.waitScene(page, 'SelectSongScreen');
      await sleep(1000);  // its rows come in, then rest, then it animates
      await compare('song list');
      await h.touch(page, 325.8, 529.396);
      await h.waitScene(page, 'PianoSelectedPlayScene', 20000);
      await compare('play-along');

      // A resized canvas has a new, cleared buffer.
      await page.setViewport({ width: 800, height: 600, deviceScaleFactor: 1.5, hasTouch: true, isLandscape: true });
      await page.waitForFunction(() => Module.canvas.width === 1200 && Module.canvas.height === 900, { timeout: 10000 });
      await compare('play-along resized', 2);

      // A restored context has a cleared buffer too.
      await page.evaluate(() => {
        window.wimbrelRestored = 0;
        Module.canvas.addEventListener('webglcontextrestored', () => setTimeout(() => window.wimbrelRestored++));
        window.wimbrelLoseContext = Module.canvas.getContext('webgl').getExtension('WEBGL_lose_context');
        window.wimbrelLoseContext.loseContext();
      });
      await sleep(300);
      await page.evaluate(() => window.wimbrelLoseContext.restoreContext());
      await page.waitForFunction(() => window.wimbrelRestored > 0, { timeout: 10000 });
      await compare('play-along after a lost context', 2);
      await checkClean(page, problems);
    } finally {
      await b.close();
      await server.close().catch(() => {});
    }
  };
};
