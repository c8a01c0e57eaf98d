// Figures and pictures of the browser build (not tests: nothing here passes
// or fails on a number).
//   node bench.js figures [--runs N]     download sizes, time to the first menu
//                                        frame, frame time at rest per screen,
//                                        touch to the source node's start()
//   node bench.js gallery OUTDIR         a screenshot of each screen, replaying
//                                        docs/gallery/gallery.script
//   node bench.js frames-cpu [--runs N] [--seconds S]
//                                        CPU of the whole Chromium process tree
//                                        at rest on the menu, the song list and
//                                        the play-along, frames drawn whole
//                                        against frames drawn by boxes
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const h = require('./harness');

const ROOT = path.resolve(__dirname, '..', '..');
const WEB = path.resolve(process.env.WIMBREL_WEB_DIR || path.join(ROOT, 'build-web'));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (a) => {
  const s = [...a].sort((x, y) => x - y);
  return s.length ? s[Math.floor((s.length - 1) / 2)] : NaN;
};
const pct = (a, p) => {
  const s = [...a].sort((x, y) => x - y);
  return s.length ? s[Math.min(s.length - 1, Math.floor(p * s.length))] : NaN;
};
const kb = (n) => (n / 1024).toFixed(0) + ' KiB';
const ms = (n) => n.toFixed(1) + ' ms';

function sizes() {
  const groups = { wasm: ['wimbrel.wasm'], js: ['wimbrel.js', 'page.js', 'sw.js'],
                   data: fs.readdirSync(WEB).filter((f) => f.endsWith('.pack')),
                   page: ['index.html', 'manifest.webmanifest', 'files.json', 'icon-192.png', 'icon-512.png'] };
  console.log('| part | files | bytes | gzip -9 | brotli |');
  console.log('|---|---|---|---|---|');
  for (const [name, files] of Object.entries(groups)) {
    let raw = 0, gz = 0, br = 0;
    for (const f of files) {
      const b = fs.readFileSync(path.join(WEB, f));
      raw += b.length;
      gz += zlib.gzipSync(b, { level: 9 }).length;
      br += zlib.brotliCompressSync(b, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
    }
    console.log(`| ${name} | ${files.join(', ')} | ${kb(raw)} | ${kb(gz)} | ${kb(br)} |`);
  }
}

async function firstFrames(runs) {
  const cold = [], warm = [];
  const server = await h.startServer(WEB);
  try {
    for (let i = 0; i < runs; i++) {
      const b = await h.launchBrowser();
      try {
        const { page } = await h.openGame(b.browser, server.url, { instrument: false });
        await h.waitFirstFrame(page);
        cold.push(await page.evaluate(() => window.wimbrelFirstFrame.at));
        await page.evaluate(() => navigator.serviceWorker.ready);
        await sleep(1500);
        await page.reload();
        await h.waitFirstFrame(page);
        warm.push(await page.evaluate(() => window.wimbrelFirstFrame.at));
      } finally {
        await b.close();
      }
    }
  } finally {
    await server.close();
  }
  console.log(`navigation to the first menu frame, ${runs} runs: first visit median ${ms(median(cold))} ` +
              `(${ms(Math.min(...cold))} - ${ms(Math.max(...cold))}); again, from the offline cache, median ` +
              `${ms(median(warm))} (${ms(Math.min(...warm))} - ${ms(Math.max(...warm))})`);
}

// Screens reached by touches; at each the frame callbacks' work time over
// 3 s at rest.
// From the menu to the song list and on to song 1's play-along, calling
// at('song list') and, `settle` ms after the play-along shows, at('play-along').
async function songListAndPlayAlong(page, at, settle) {
  await h.touch(page, ...h.MENU.songs);
  await h.waitScene(page, 'SelectSongScreen');
  await at('song list');
  await h.touch(page, 325.8, 529.396);  // song 1
  await h.waitScene(page, 'PianoSelectedPlayScene', 20000);
  await sleep(settle);
  await at('play-along');
}

async function restAndTouch() {
  const server = await h.startServer(WEB);
  const b = await h.launchBrowser();
  try {
    const { page } = await h.openGame(b.browser, server.url);
    await h.waitFirstFrame(page);
    const rest = async (label) => {
      await sleep(1500);
      await page.evaluate(() => { Module.wimbrel.frameTimes = []; });
      const t0 = Date.now();
      await sleep(3000);
      const times = await page.evaluate(() => Module.wimbrel.frameTimes.slice());
      const fps = times.length / ((Date.now() - t0) / 1000);
      console.log(`| ${label} | ${ms(median(times))} | ${ms(pct(times, 0.99))} | ${fps.toFixed(0)} |`);
    };
    console.log('| screen at rest | median frame work | 99th percentile | frames/s |');
    console.log('|---|---|---|---|');
    await rest('main menu');
    await h.touch(page, ...h.MENU.piano);
    await h.waitScene(page, 'LoadingScreen');
    await rest('loading screen');
    await h.waitScene(page, 'PianoMovePlayScene');
    await rest('free play, piano');

    // Touch to start(): key 4, twenty times.
    const lat = [];
    for (let i = 0; i < 20; i++) {
      const n = await page.evaluate(() => window.wimbrelStarts.length);
      await h.touch(page, ...h.PIANO_KEY4, { holdMs: 40 });
      await page.waitForFunction((n) => window.wimbrelStarts.length > n, { timeout: 5000 }, n);
      lat.push(await page.evaluate(() => {
        const s = window.wimbrelStarts.filter((x) => x.file === '1_4.mp3').pop();
        const t = window.wimbrelTouchAt.filter((x) => x <= s.at).pop();
        return s.at - t;
      }));
      await sleep(250);
    }
    const latency = `touch event to the source node's start(), key 4 x 20: median ${ms(median(lat))}, ` +
                    `max ${ms(Math.max(...lat))}`;
    await h.touch(page, 74.04, 687.98);
    await h.waitScene(page, 'MainScreen', 20000);
    await sleep(1000);
    await songListAndPlayAlong(page, rest, 5000);
    await h.touch(page, 74, 695);
    await h.waitScene(page, 'SelectSongScreen');
    await sleep(800);
    await h.touch(page, 74, 695);
    await h.waitScene(page, 'MainScreen', 20000);
    await sleep(1000);
    await h.touch(page, ...h.MENU.animals);
    await h.waitScene(page, 'FarmAnimal', 20000);
    await rest('farm board');
    console.log('\n' + latency);
  } finally {
    await b.close();
    await server.close();
  }
}

// Clock ticks (user + system) of `root` and every process under it, by pid.
const TICK = Number(require('child_process').execFileSync('getconf', ['CLK_TCK']).toString().trim()) || 100;
function treeTicks(root) {
  const procs = new Map();
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
    } catch (e) {
      continue;  // gone meanwhile
    }
    const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');  // from field 3 (state) on
    procs.set(Number(d), { ppid: Number(f[1]), ticks: Number(f[11]) + Number(f[12]) });
  }
  const out = new Map();
  const walk = (pid) => {
    out.set(pid, procs.get(pid).ticks);
    for (const [p, v] of procs) if (v.ppid === pid && !out.has(p)) walk(p);
  };
  if (procs.has(root)) walk(root);
  return out;
}
// Cores used by the tree over `seconds` (processes that start meanwhile count
// from zero; those that end are lost).
async function treeCpu(root, seconds) {
  const a = treeTicks(root);
  const t0 = process.hrtime.bigint();
  await sleep(seconds * 1000);
  const b = treeTicks(root);
  const wall = Number(process.hrtime.bigint() - t0) / 1e9;
  let ticks = 0;
  for (const [pid, t] of b) ticks += t - (a.get(pid) || 0);
  return ticks / TICK / wall;
}

// One browser a way (`?frames=whole` or `boxes`, a test hook), through the
// menu, the song list and the play-along at 1024 x 768: at each, settled,
// the tree's CPU over `seconds`, and how its frames were presented.
async function framesCpuOnce(server, way, seconds) {
  const b = await h.launchBrowser();
  try {
    const { page } = await h.openGame(b.browser, server.url + '?frames=' + way);
    await h.waitFirstFrame(page);
    const out = {};
    const measure = async (label) => {
      await sleep(2000);
      const f0 = await page.evaluate(() => [Module.wimbrel.framesPresented || 0, Module.wimbrel.framesByBoxes || 0]);
      const cores = await treeCpu(b.browser.proc.pid, seconds);
      const f1 = await page.evaluate(() => [Module.wimbrel.framesPresented || 0, Module.wimbrel.framesByBoxes || 0]);
      out[label] = { cores, presented: f1[0] - f0[0], byBoxes: f1[1] - f0[1] };
    };
    await measure('menu');
    await songListAndPlayAlong(page, measure, 3000);
    return out;
  } finally {
    await b.close();
  }
}

async function framesCpu(runs, seconds) {
  const server = await h.startServer(WEB);
  const got = { whole: [], boxes: [] };
  try {
    for (let i = 0; i < runs; i++) {
      // Interleaved, the first way taking turns, so a change of load meets both.
      const ways = i % 2 ? ['boxes', 'whole'] : ['whole', 'boxes'];
      for (const way of ways) {
        const r = await framesCpuOnce(server, way, seconds);
        got[way].push(r);
        console.log(`run ${i + 1} ${way}: ` + Object.entries(r).map(([k, v]) =>
          `${k} ${(v.cores * 100).toFixed(1)} % (${v.presented} presented, ${v.byBoxes} by boxes)`).join(', '));
      }
    }
  } finally {
    await server.close();
  }
  const range = (a) => `${(Math.min(...a) * 100).toFixed(1)}-${(Math.max(...a) * 100).toFixed(1)}`;
  console.log(`\n| screen | drawn whole (% of a core) | drawn by boxes | boxes / whole (medians) | per run |`);
  console.log('|---|---|---|---|---|');
  for (const screen of ['menu', 'song list', 'play-along']) {
    const w = got.whole.map((r) => r[screen].cores), bx = got.boxes.map((r) => r[screen].cores);
    const per = w.map((x, i) => (bx[i] / x).toFixed(2)).join(', ');
    console.log(`| ${screen} | ${(median(w) * 100).toFixed(1)} (${range(w)}) | ${(median(bx) * 100).toFixed(1)} ` +
                `(${range(bx)}) | **${(median(bx) / median(w)).toFixed(2)}** | ${per} |`);
  }
}

// The headless gallery script, replayed in real time in the browser. The
// parents' question is random here: its answer is read from the journal.
async function gallery(outDir) {
  fs.mkdirSync(outDir, { recursive: true });
  const lines = fs.readFileSync(path.join(ROOT, 'docs', 'gallery', 'gallery.script'), 'utf8').split('\n');
  const server = await h.startServer(WEB);
  const b = await h.launchBrowser();
  try {
    const page = await b.browser.newPage();
    await page.setViewport({ width: 1024, height: 768, deviceScaleFactor: 0.5, hasTouch: true, isLandscape: true });
    await page.goto(server.url);
    await h.waitFirstFrame(page);
    const at = (x, y) => h.pagePoint(page, Number(x), Number(y));
    let inGate = false;
    for (const raw of lines) {
      const [cmd, ...a] = raw.trim().split(/\s+/);
      if (!cmd || cmd.startsWith('#') || cmd === 'frame' || cmd === 'seed') continue;
      if (cmd === 'wait') await sleep(Number(a[0]) * 1000);
      else if (cmd === 'down') await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [at(a[1], a[2])] });
      else if (cmd === 'up') await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      else if (cmd === 'tap') {
        if (inGate) continue;
        await h.touch(page, Number(a[0]), Number(a[1]), { holdMs: 17 });
      } else if (cmd === 'shot') {
        await page.screenshot({ path: path.join(outDir, a[0]) });
        console.log('  ' + a[0] + ' (' + (await h.sceneNow(page)) + ')');
        if (/parents-gate/.test(a[0])) {
          inGate = true;
          const asked = await h.waitJournal(page, (e) => e.ev === 'log' && /^CorrctAns = \d+$/.test(e.text));
          for (const d of [...asked.text.split('= ')[1], 'check']) {
            await h.touch(page, h.squeezed(h.PAD[d][0]), h.PAD[d][1]);
            await sleep(300);
          }
        }
      } else if (cmd === 'dump') continue;
      if (inGate && cmd === 'wait' && a[0] === '1.5') inGate = false;
    }
  } finally {
    await b.close();
    await server.close();
  }
}

(async () => {
  const [mode, arg, n] = process.argv.slice(2);
  if (mode === 'figures') {
    sizes();
    await firstFrames(arg === '--runs' ? Number(n) : 5);
    await restAndTouch();
  } else if (mode === 'frames-cpu') {
    const opt = (name, fallback) => {
      const i = process.argv.indexOf(name);
      return i >= 0 ? Number(process.argv[i + 1]) : fallback;
    };
    await framesCpu(opt('--runs', 3), opt('--seconds', 10));
  } else if (mode === 'gallery') {
    await gallery(path.resolve(arg || path.join(ROOT, 'docs', 'gallery', 'web')));
  } else {
    console.error('usage: node bench.js figures [--runs N] | frames-cpu [--runs N] [--seconds S] | gallery OUTDIR');
    process.exitCode = 2;
  }
})().catch((e) => {
  console.error(e);
  process.exitCode = 1;
});
