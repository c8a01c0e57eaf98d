// The browser tests of the network: a slow first visit, downloads that fail
// or arrive damaged, a damaged offline copy, an update over a host with old
// caching headers, the pictures' density, the test hook, the manifest and
// the notices. Their server (below) can slow, hold back, cut short, damage
// or refuse any file, sends the headers a case asks for, and logs every
// request. Some cases build a page of their own with make_page.py.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const h = require('./harness');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
function check(cond, what) {
  if (!cond) throw new Error('check failed: ' + what);
}

// A static server of `root` (which set() can switch). `behave(rel, n)` is
// asked for the n-th request (from 1) of each path and may answer
// {status}, {bytes: fn(bytes)}, {hold: promise}, {slowMs} (the body in
// small pieces over that time); `headers(rel)` adds or replaces headers
// (null: Cache-Control: no-cache). `log` holds every path asked for.
async function netServer(root, { behave = () => ({}), headers = null } = {}) {
  const port = await h.freePort();
  const sockets = new Set();
  const counts = {};
  const state = { root, log: [] };
  const server = http.createServer(async (req, res) => {
    let rel = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (rel.endsWith('/')) rel += 'index.html';
    state.log.push(rel);
    counts[rel] = (counts[rel] || 0) + 1;
    const how = behave(rel, counts[rel]) || {};
    if (how.hold) await how.hold;
    if (how.status) {
      res.writeHead(how.status).end();
      return;
    }
    const file = path.join(state.root, path.normalize(rel).replace(/^(\.\.[/\\])+/, ''));
    let data;
    try {
      data = fs.readFileSync(file);
    } catch (e) {
      res.writeHead(404).end();
      return;
    }
    if (how.bytes) data = how.bytes(Buffer.from(data));
    const type = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                   '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.png': 'image/png',
                   '.txt': 'text/plain; charset=utf-8' }[path.extname(file)] || 'application/octet-stream';
    const head = Object.assign({ 'Content-Type': type, 'Content-Length': data.length },
                               headers ? headers(rel, file) : { 'Cache-Control': 'no-cache' });
    const since = req.headers['if-modified-since'];
    if (since && head['Last-Modified'] && new Date(since) >= new Date(head['Last-Modified'])) {
      res.writeHead(304).end();
      return;
    }
    res.writeHead(200, head);
    if (!how.slowMs) {
      res.end(data);
      return;
    }
    const pieces = 20;
    for (let i = 0; i < pieces; i++) {
      res.write(data.subarray(Math.floor((i * data.length) / pieces), Math.floor(((i + 1) * data.length) / pieces)));
      await sleep(how.slowMs / pieces);
    }
    res.end();
  });
  server.on('connection', (s) => {
    sockets.add(s);
    s.on('close', () => sockets.delete(s));
  });
  await new Promise((resolve) => server.listen(port, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${port}/`,
    state,
    asked: (re) => state.log.filter((p) => re.test(p)),
    close: () => new Promise((resolve) => {
      for (const s of sockets) s.destroy();
      server.close(() => resolve());
    }),
  };
}

// A page of its own: the web build's game, with make_page.py over a copy of
// the desktop's resources that `change(dir)` may alter.
function buildPage(ctx, change = null) {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'wimbrel-page-'));
  const res = path.join(tmp, 'resources'), out = path.join(tmp, 'out');
  fs.mkdirSync(res);
  fs.mkdirSync(out);
  const from = path.join(ctx.BUILD, 'resources');
  for (const n of fs.readdirSync(from)) {
    if (fs.statSync(path.join(from, n)).isFile()) fs.symlinkSync(path.join(from, n), path.join(res, n));
  }
  if (change) change(res, from);
  for (const f of ['wimbrel.js', 'wimbrel.wasm']) fs.copyFileSync(path.join(ctx.WEB, f), path.join(out, f));
  // The icons from the desktop's resources as they are, whatever the case did to its copy.
  const appicon = path.join(tmp, 'appicon');
  fs.writeFileSync(appicon, `#!/bin/sh\nm=; [ "$1" = --maskable ] && m=$1 && shift\n` +
                            `exec '${path.join(ctx.BUILD, 'tools', 'appicon', 'appicon')}' $m '${from}' "$2" "$3"\n`, { mode: 0o755 });
  execFileSync('/usr/bin/python3', [path.join(ctx.ROOT, 'platform', 'web', 'make_page.py'), ctx.ROOT, out, res,
                                    appicon, path.join(ctx.BUILD, 'copyright')], { stdio: 'pipe' });
  return { dir: out, files: JSON.parse(fs.readFileSync(path.join(out, 'files.json'), 'utf8')),
           remove: () => fs.rmSync(tmp, { recursive: true, force: true }) };
}

// Replaces a symlinked resource by a file of its own.
function rewrite(dir, name, fn) {
  const p = path.join(dir, name);
  const data = fs.readFileSync(p);
  fs.unlinkSync(p);
  fs.writeFileSync(p, fn(data));
}

async function gameErrors(page) {
  return (await h.journal(page)).filter((e) => e.ev === 'log' && e.level === 'error').map((e) => e.text);
}

const allIn = (page, timeout = 90000) =>
  page.waitForFunction(() => window.wimbrelLoaded && window.wimbrelLoaded.done, { timeout, polling: 50 });

// Every file the service worker keeps, against what the build (its
// files.json, `l`) says it is: the names of those that differ or are
// missing. Read from the cache itself: a fetch would go through the worker.
async function badCachedFiles(page, l) {
  return page.evaluate(async (l) => {
    await navigator.serviceWorker.ready;
    const d = String(window.wimbrelDensity);
    const want = { };
    for (const s of l.stages) {
      want[s.pack] = s;
      want[s.density[d].pack] = s.density[d];
    }
    const hex = (b) => Array.from(new Uint8Array(b), (x) => x.toString(16).padStart(2, '0')).join('');
    const names = await caches.keys();
    if (names.length !== 1) return ['caches: ' + names.join(' ')];
    const cache = await caches.open(names[0]);
    const bad = [];
    for (const name of Object.keys(want).concat(['files.json'])) {
      const hit = await cache.match(name);
      if (!hit) {
        bad.push(name + ' missing');
        continue;
      }
      const bytes = await hit.arrayBuffer();
      if (name === 'files.json') {
        if (new TextDecoder().decode(bytes) !== JSON.stringify(l)) bad.push('files.json differs');
      } else if (hex(await crypto.subtle.digest('SHA-256', bytes)) !== want[name].sha256) {
        bad.push(name + ' damaged');
      }
    }
    return bad;
  }, l);
}

module.exports = (ctx) => {
  const tests = {};
  const built = () => JSON.parse(fs.readFileSync(path.join(ctx.WEB, 'files.json'), 'utf8'));
  const withBrowser = async (fn) => {
    const b = await h.launchBrowser();
    try {
      await fn(b.browser);
    } finally {
      await b.close();
    }
  };

  // A slow first visit: the loading page's keys light up as the menu's
  // bytes come; the menu's buttons wait for what they open; a level's
  // loading screen holds past its wait until the levels' files are in,
  // then opens the level whole (not one file missing).
  tests['slow-network'] = async () => {
    let releaseSoon, releaseRest;
    const soon = new Promise((r) => { releaseSoon = r; });
    const rest = new Promise((r) => { releaseRest = r; });
    const server = await netServer(ctx.WEB, {
      behave: (rel) => (/^\/(menu\.|wimbrel\.wasm)/.test(rel) ? { slowMs: 3000 } : /^\/soon\./.test(rel) ? { hold: soon }
                        : /^\/rest\./.test(rel) ? { hold: rest } : {}),
    });
    try {
      await withBrowser(async (browser) => {
        const { page, problems } = await h.openGame(browser, server.url);
        const seen = [];
        while (!(await page.evaluate(() => window.wimbrelFirstFrame !== undefined))) {
          seen.push(await page.evaluate(() => ({ p: Number(document.getElementById('loading').dataset.progress),
                                                  lit: document.querySelectorAll('#loading .key.lit').length,
                                                  shown: !document.getElementById('loading').hidden })));
          await sleep(100);
        }
        const partial = [...new Set(seen.filter((s) => s.shown && s.p > 0 && s.p < 1).map((s) => s.lit))];
        console.log(`  keys lit while the menu came: ${partial.join(', ')}`);
        check(partial.length >= 3, 'the progress picture moved on at least three times: ' + partial);
        check(partial.every((v, i) => i === 0 || v >= partial[i - 1]), 'and never back');
        check(await page.evaluate(() => document.getElementById('loading').hidden), 'the loading page goes with the first frame');

        // Nothing opens before its files are in.
        await h.touch(page, ...h.MENU.piano);
        await h.touch(page, ...h.MENU.parents, { holdMs: 3500 });
        await sleep(500);
        check((await h.sceneNow(page)) === 'MainScreen', 'the menu opens nothing before the screens it opens are in');
        releaseSoon();
        await page.waitForFunction(() => window.wimbrelLoaded.packs.length >= 2, { timeout: 30000 });
        await h.touch(page, ...h.MENU.songs);
        await sleep(500);
        check((await h.sceneNow(page)) === 'MainScreen', 'the song list (a level) waits for the levels');
        await h.touch(page, ...h.MENU.piano);
        await h.waitScene(page, 'LoadingScreen', 10000);
        await h.waitGameTime(page, 8);
        check((await h.sceneNow(page)) === 'LoadingScreen', 'the loading screen holds past its 5.5 s');
        releaseRest();
        await h.waitScene(page, 'PianoMovePlayScene', 30000);
        await h.waitGameTime(page, 1);
        const errors = await gameErrors(page);
        check(errors.length === 0, 'the level opens whole: ' + errors.join('; '));
        check(problems.length === 0, problems.join('; '));
      });
    } finally {
      releaseSoon();
      releaseRest();
      await server.close();
    }
  };

  // Downloads that fail or come damaged: each is tried again until it comes
  // whole, the retry picture shows meanwhile, nothing escapes uncaught, the
  // game ends up whole and playable, and the offline copy holds only whole
  // files (its own fetches met the same faults).
  const cut = (b) => b.subarray(0, Math.floor(b.length / 2));
  const flip = (b) => {
    for (let i = 100; i < b.length; i += 997) b[i] ^= 0x55;
    return b;
  };
  const BROKEN = [
    { name: 'files.json damaged', path: /^\/files\.json$/, times: 2, how: { bytes: (b) => b.subarray(0, b.length - 7) } },
    { name: 'menu.pack refused', path: /^\/menu\.pack$/, times: 2, how: { status: 503 } },
    { name: 'wimbrel.wasm cut short', path: /^\/wimbrel\.wasm$/, times: 2, how: { bytes: cut } },
    { name: 'wimbrel.js refused', path: /^\/wimbrel\.js$/, times: 2, how: { status: 503 } },
    { name: 'menu pictures cut short', path: /^\/menu\.1x\.pack$/, times: 2, how: { bytes: cut } },
    { name: 'soon.pack cut short', path: /^\/soon\.pack$/, times: 3, how: { bytes: cut } },
    { name: 'rest.pack damaged', path: /^\/rest\.pack$/, times: 3, how: { bytes: flip } },
    { name: 'rest.pack missing', path: /^\/rest\.pack$/, times: 3, how: { status: 404 } },
  ];
  tests['broken-downloads'] = async () => {
    for (const c of BROKEN) {
      const server = await netServer(ctx.WEB, { behave: (rel, n) => (c.path.test(rel) && n <= c.times ? c.how : {}) });
      try {
        await withBrowser(async (browser) => {
          const { page, problems } = await h.openGame(browser, server.url);
          await page.waitForFunction(() => window.wimbrelTroubleSeen > 0, { timeout: 30000 })
            .catch(() => { throw new Error(`${c.name}: the retry picture never showed`); });
          // The button tries at once, not at the next step of the backoff.
          const before = server.asked(c.path).length;
          const box = await page.evaluate(() => {
            const b = document.querySelector('#trouble button');
            if (!b || document.getElementById('trouble').hidden) return null;
            const r = b.getBoundingClientRect();
            return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
          });
          if (box) {
            await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: box.x, y: box.y }] });
            await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
            await sleep(400);
            check(server.asked(c.path).length > before, `${c.name}: the retry button asks again at once`);
          }
          await allIn(page);
          await page.waitForFunction(() => window.wimbrelFirstFrame !== undefined, { timeout: 30000 });
          check(await page.evaluate(() => document.getElementById('trouble').hidden), `${c.name}: the picture goes once all is in`);
          await h.touch(page, ...h.MENU.piano);
          await h.waitScene(page, 'PianoMovePlayScene', 30000);
          await h.waitGameTime(page, 1);
          const errors = await gameErrors(page);
          check(errors.length === 0, `${c.name}: the game is whole: ${errors.join('; ')}`);
          check(problems.length === 0, `${c.name}: ${problems.join('; ')}`);
          const bad = await badCachedFiles(page, built());
          check(bad.length === 0, `${c.name}: the offline copy holds whole files only: ${bad.join('; ')}`);
          console.log(`  ${c.name}: ${server.asked(c.path).length} requests, whole in the end`);
        });
      } finally {
        await server.close();
      }
    }
  };

  // A damaged copy in the offline cache is replaced on the next visit online.
  tests['damaged-cache'] = async () => {
    const server = await netServer(ctx.WEB);
    try {
      await withBrowser(async (browser) => {
        const { page, problems } = await h.openGame(browser, server.url);
        await allIn(page);
        check((await badCachedFiles(page, built())).length === 0, 'kept whole at first');
        await page.evaluate(async () => {
          const cache = await caches.open((await caches.keys())[0]);
          for (const name of ['soon.pack', 'files.json']) {
            const bytes = new Uint8Array(await (await cache.match(name)).arrayBuffer());
            await cache.put(name, new Response(bytes.slice(0, bytes.length >> 1)));
          }
        });
        check((await badCachedFiles(page, built())).length === 2, 'two copies damaged');
        await page.reload({ timeout: 60000 });
        await allIn(page);
        await h.touch(page, ...h.MENU.piano);
        await h.waitScene(page, 'LoadingScreen', 10000);
        const bad = await badCachedFiles(page, built());
        check(bad.length === 0, 'the damaged copies were replaced: ' + bad.join('; '));
        check((await gameErrors(page)).length === 0, (await gameErrors(page)).join('; '));
        check(problems.length === 0, problems.join('; '));
      });
    } finally {
      await server.close();
    }
  };

  // An update over a host that sends old Last-Modified dates and no
  // Cache-Control (so the HTTP cache holds version 1 for hours): the next
  // visit online keeps version 2 whole, and the visit after runs it.
  tests['update'] = async () => {
    const plist = (res) => rewrite(res, 'RightSel.plist', (b) => Buffer.concat([b, Buffer.from('<!-- v2 -->\n')]));
    const v1 = buildPage(ctx), v2 = buildPage(ctx, plist);
    // Version 1 three days old, version 2 deployed now; no Cache-Control.
    const old = new Date(Date.now() - 3 * 24 * 3600 * 1000).toUTCString(), now = new Date().toUTCString();
    const server = await netServer(v1.dir, { headers: (rel, file) => ({ 'Last-Modified': file.startsWith(v1.dir) ? old : now }) });
    try {
      const sha = (dir, f) => crypto.createHash('sha256').update(fs.readFileSync(path.join(dir, f))).digest('hex');
      check(v1.files.version !== v2.files.version, 'two versions');
      check(sha(v1.dir, 'menu.pack') !== sha(v2.dir, 'menu.pack'), 'whose menu.pack differs');
      await withBrowser(async (browser) => {
        const { page, problems } = await h.openGame(browser, server.url);
        await allIn(page);
        check((await badCachedFiles(page, v1.files)).length === 0, 'version 1 kept');
        server.state.root = v2.dir;
        await page.reload({ timeout: 60000 });
        await page.waitForFunction(async (v) => {
          const k = await caches.keys();
          return k.length === 1 && k[0] === 'wimbrel-' + v;
        }, { timeout: 60000, polling: 200 }, v2.files.version).catch(() => {
          throw new Error('the cache never became version 2');
        });
        const kept = await page.evaluate(async () => {
          const cache = await caches.open((await caches.keys())[0]);
          return { list: await (await cache.match('files.json')).text(),
                   menu: Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256',
                     await (await cache.match('menu.pack')).arrayBuffer())), (x) => x.toString(16).padStart(2, '0')).join('') };
        });
        check(JSON.parse(kept.list).version === v2.files.version, "the cache holds version 2's files.json");
        check(kept.menu === sha(v2.dir, 'menu.pack'), "and version 2's menu.pack");
        await page.reload({ timeout: 60000 });
        await allIn(page);
        check((await page.evaluate(() => window.wimbrelVersion)) === v2.files.version, 'the next visit runs version 2');
        check((await badCachedFiles(page, v2.files)).length === 0, 'nothing of version 1 mixed in');
        await h.touch(page, ...h.MENU.piano);
        await h.waitScene(page, 'LoadingScreen', 10000);
        check((await gameErrors(page)).length === 0, (await gameErrors(page)).join('; '));
        check(problems.length === 0, problems.join('; '));
      });
    } finally {
      await server.close();
      v1.remove();
      v2.remove();
    }
  };

  // A new build deployed while a page of the old one loads: the page finds
  // the host's files are not its build's, loads again as the new build,
  // once, and ends up whole.
  tests['deploy-mid-load'] = async () => {
    // Version 2 differs in the levels' pack, the one still on its way.
    const plist = (res) => rewrite(res, 'StarParticles_1.plist', (b) => Buffer.concat([b, Buffer.from('<!-- v2 -->\n')]));
    const v1 = buildPage(ctx), v2 = buildPage(ctx, plist);
    check(v1.files.stages[2].sha256 !== v2.files.stages[2].sha256, 'the versions differ in rest.pack');
    let deploy;
    const deployed = new Promise((r) => { deploy = r; });
    const server = await netServer(v1.dir, { behave: (rel) => (/^\/rest\./.test(rel) ? { hold: deployed } : {}) });
    try {
      await withBrowser(async (browser) => {
        const { page, problems } = await h.openGame(browser, server.url, { expectFailed: /./ });
        await page.waitForFunction(() => window.wimbrelLoaded && window.wimbrelLoaded.packs.length >= 2, { timeout: 60000 });
        check((await page.evaluate(() => window.wimbrelVersion)) === v1.files.version, 'version 1 loading');
        server.state.root = v2.dir;
        deploy();
        await page.waitForFunction((v) => window.wimbrelVersion === v && window.wimbrelLoaded && window.wimbrelLoaded.done,
                                   { timeout: 90000, polling: 100 }, v2.files.version);
        check((await page.evaluate(() => location.search)) === '?build=' + v2.files.version, 'loaded again as version 2');
        await h.touch(page, ...h.MENU.piano);
        await h.waitScene(page, 'PianoMovePlayScene', 30000);
        await h.waitGameTime(page, 1);
        check((await gameErrors(page)).length === 0, (await gameErrors(page)).join('; '));
        check(problems.filter((p) => !/^request failed/.test(p)).length === 0, problems.join('; '));
      });
    } finally {
      deploy();
      await server.close();
      v1.remove();
      v2.remove();
    }
  };

  // The pictures' packs of the screen's density only, by the engine's rule
  // (1024 x 768 CSS pixels: the device pixel ratio decides); a build with no
  // density folders gives its 1x set to every screen.
  const DENSITY = [
    { dpr: 1, folders: true, want: 1 },
    { dpr: 1.5, folders: true, want: 2 },
    { dpr: 2, folders: true, want: 2 },
    { dpr: 3, folders: true, want: 3 },
    { dpr: 2, folders: false, want: 1 },
  ];
  tests['density'] = async () => {
    const scaled = buildPage(ctx, (res, from) => {
      for (const d of ['2x', '3x']) {
        fs.mkdirSync(path.join(res, d));
        for (const n of fs.readdirSync(from).filter((n) => n.endsWith('.png'))) {
          fs.symlinkSync(path.join(from, n), path.join(res, d, n));
        }
      }
    });
    const plain = buildPage(ctx);
    try {
      check(JSON.stringify(scaled.files.densities) === '[1,2,3]' && JSON.stringify(plain.files.densities) === '[1]',
            'the builds have the densities of their folders');
      for (const c of DENSITY) {
        const server = await netServer((c.folders ? scaled : plain).dir);
        try {
          await withBrowser(async (browser) => {
            const { page } = await h.openGame(browser, server.url, { deviceScaleFactor: c.dpr });
            await allIn(page);
            await page.evaluate(() => navigator.serviceWorker.ready);
            const asked = [...new Set(server.asked(/\.[0-9]x\.pack$/))].sort();
            const want = ['menu', 'rest', 'soon'].map((s) => `/${s}.${c.want}x.pack`);
            check(JSON.stringify(asked) === JSON.stringify(want), `at ${c.dpr}: fetched ${asked.join(' ')}, not ${want.join(' ')}`);
            const fsState = await page.evaluate(() => ({
              root: Module.FS.analyzePath('/resources/title_1.png').exists,
              d2: Module.FS.analyzePath('/resources/2x/title_1.png').exists,
              d3: Module.FS.analyzePath('/resources/3x/title_1.png').exists,
              sound: Module.FS.analyzePath('/resources/btn_1.mp3').exists,
            }));
            check(fsState.root === (c.want === 1) && fsState.d2 === (c.want === 2) && fsState.d3 === (c.want === 3) &&
                  fsState.sound, `at ${c.dpr}: the pictures where the engine looks: ${JSON.stringify(fsState)}`);
            const kept = await page.evaluate(async () =>
              (await (await caches.open((await caches.keys())[0])).keys()).map((r) => r.url.replace(/.*\//, '')));
            check(want.every((n) => kept.includes(n.slice(1))) && !kept.some((n) => /\.[0-9]x\.pack$/.test(n) && !want.includes('/' + n)),
                  `at ${c.dpr}: the offline copy keeps that set: ${kept.filter((n) => /pack$/.test(n)).join(' ')}`);
            console.log(`  devicePixelRatio ${c.dpr}${c.folders ? '' : ' (no density folders)'}: ${asked.join(' ')}`);
          });
        } finally {
          await server.close();
        }
      }
    } finally {
      scaled.remove();
      plain.remove();
    }
  };

  // ?stopAt stills the game only under the tests: on the page a family
  // opens, whatever the address says, the game runs and takes touches.
  const HOOK = [
    { hooks: true, query: '?stopAt=5', stops: true },
    { hooks: false, query: '?stopAt=5', stops: false },
    { hooks: false, query: '?stopAt=1e999', stops: false },
  ];
  tests['test-hook'] = async () => {
    const server = await netServer(ctx.WEB);
    try {
      for (const c of HOOK) {
        await withBrowser(async (browser) => {
          const { page, problems } = await h.openGame(browser, server.url + c.query, { testHooks: c.hooks });
          await h.waitFirstFrame(page);
          await sleep(1500);
          const frame = await page.evaluate(() => Module.wimbrel.frame || 0);
          check(c.stops ? frame <= 5 : frame > 30, `${c.query}${c.hooks ? ' under the tests' : ''}: frame ${frame}`);
          if (!c.stops) {
            await h.touch(page, ...h.MENU.piano);
            await h.waitScene(page, 'LoadingScreen', 10000);
          }
          check(problems.length === 0, problems.join('; '));
        });
      }
    } finally {
      await server.close();
    }
  };

  // Installable as one app across builds (a manifest id), with an icon a
  // home screen may cut to its shape (maskable: full bleed), and the
  // licences a parent can read, linked from the page and kept offline.
  tests['manifest-notices'] = async () => {
    const server = await netServer(ctx.WEB);
    try {
      await withBrowser(async (browser) => {
        const { page, problems } = await h.openGame(browser, server.url);
        await allIn(page);
        const r = await page.evaluate(async () => {
          const m = await (await fetch('manifest.webmanifest')).json();
          const icon = (m.icons || []).find((i) => (i.purpose || '').split(' ').includes('maskable'));
          let corners = null, size = null;
          if (icon) {
            const img = new Image();
            img.src = icon.src;
            await img.decode();
            size = [img.width, img.height];
            const c = document.createElement('canvas');
            c.width = img.width;
            c.height = img.height;
            const g = c.getContext('2d');
            g.drawImage(img, 0, 0);
            corners = [[0, 0], [img.width - 1, 0], [0, img.height - 1], [img.width - 1, img.height - 1]]
              .map(([x, y]) => g.getImageData(x, y, 1, 1).data[3]);
          }
          const link = document.querySelector('a[href="notices.txt"]');
          const notices = await (await fetch('notices.txt')).text();
          await navigator.serviceWorker.ready;
          const kept = await (await caches.open((await caches.keys())[0])).match('notices.txt');
          return { id: m.id, icon: icon && icon.sizes, size, corners, link: !!link, notices, kept: !!kept };
        });
        check(typeof r.id === 'string' && r.id.length > 0, 'the manifest has an id: ' + r.id);
        check(r.icon === '512x512' && r.size && r.size[0] === 512, 'a maskable icon of 512 x 512: ' + r.icon + ' ' + r.size);
        check(r.corners.every((a) => a === 255), 'full bleed, its corners opaque: ' + r.corners);
        check(r.link, 'the page links the notices');
        check(/Flite/.test(r.notices) && /DejaVu/.test(r.notices), 'the notices carry the voice and the font licences');
        check(r.kept, 'kept offline');
        check(problems.length === 0, problems.join('; '));
      });
    } finally {
      await server.close();
    }
  };

  return tests;
};
module.exports.buildPage = buildPage;
module.exports.rewrite = rewrite;
