// A small DevTools-protocol client for the browser tests: Chromium is started
// with --remote-debugging-pipe and spoken to over its fds 3 and 4 (JSON
// messages ending in a NUL byte). Node's own modules only, so the tests need
// nothing from a package registry: a fresh machine may not reach one.
// It does what the tests use: pages, evaluate, waitForFunction, viewport,
// navigation (each waits for the load event), screenshots, keys, raw calls.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');

const PROTOCOL_TIMEOUT = 180000;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

class Connection {
  constructor(write, read) {
    this.write = write;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = new Map();  // sessionId ('' for the browser) -> handler
    this.closed = null;
    let buffered = Buffer.alloc(0);
    read.on('data', (chunk) => {
      buffered = Buffer.concat([buffered, chunk]);
      for (let end = buffered.indexOf(0); end >= 0; end = buffered.indexOf(0)) {
        const text = buffered.subarray(0, end).toString('utf8');
        buffered = buffered.subarray(end + 1);
        this.dispatch(JSON.parse(text));
      }
    });
    read.on('close', () => this.fail('the browser closed its DevTools pipe'));
    write.on('error', () => this.fail('the browser closed its DevTools pipe'));
  }

  dispatch(msg) {
    if (msg.id !== undefined) {
      const p = this.pending.get(msg.id);
      if (!p) return;
      this.pending.delete(msg.id);
      clearTimeout(p.timer);
      if (msg.error) p.reject(new Error(`${p.method}: ${msg.error.message}${msg.error.data ? ' (' + msg.error.data + ')' : ''}`));
      else p.resolve(msg.result);
      return;
    }
    const handler = this.listeners.get(msg.sessionId || '');
    if (handler) handler(msg.method, msg.params || {});
  }

  fail(why) {
    if (this.closed) return;
    this.closed = why;
    for (const p of this.pending.values()) {
      clearTimeout(p.timer);
      p.reject(new Error(`${p.method}: ${why}`));
    }
    this.pending.clear();
  }

  send(method, params = {}, sessionId = undefined) {
    if (this.closed) return Promise.reject(new Error(`${method}: ${this.closed}`));
    const id = this.nextId++;
    const msg = { id, method, params };
    if (sessionId) msg.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new Error(`${method}: no answer in ${PROTOCOL_TIMEOUT / 1000} s`));
      }, PROTOCOL_TIMEOUT);
      this.pending.set(id, { resolve, reject, method, timer });
      this.write.write(JSON.stringify(msg) + '\0');
    });
  }
}

// The text a console message shows, from its arguments.
function consoleText(args) {
  return args.map((a) => (a.value !== undefined ? String(a.value) : a.description || a.unserializableValue || a.type)).join(' ');
}

// An expression that calls `fn` (a function or its source) with JSON arguments.
function callExpression(fn, args) {
  return `(${typeof fn === 'function' ? fn.toString() : fn})(...${JSON.stringify(args)})`;
}

function isContextLost(e) {
  return /context was destroyed|Cannot find default execution context|Cannot find context|Inspected target navigated/.test(e.message);
}

class Page {
  constructor(conn, targetId, sessionId) {
    this.conn = conn;
    this.targetId = targetId;
    this.sessionId = sessionId;
    this.handlers = { console: [], pageerror: [], requestfailed: [] };
    this.loadWaiters = [];
    this.requests = new Map();
    this.current = { width: 800, height: 600, deviceScaleFactor: 1 };
    this.keyboard = {
      down: (key) => this.key('keyDown', key),
      up: (key) => this.key('keyUp', key),
    };
    conn.listeners.set(sessionId, (method, p) => this.onEvent(method, p));
  }

  async init() {
    await Promise.all(['Page.enable', 'Runtime.enable', 'Network.enable'].map((m) => this.send(m)));
    await this.setViewport(this.current);
  }

  // A raw protocol call to this page (Input.dispatchTouchEvent and the like).
  send(method, params) {
    return this.conn.send(method, params, this.sessionId);
  }

  onEvent(method, p) {
    const emit = (name, value) => this.handlers[name].forEach((f) => f(value));
    if (method === 'Page.loadEventFired') {
      const waiters = this.loadWaiters;
      this.loadWaiters = [];
      waiters.forEach((w) => w());
    } else if (method === 'Runtime.consoleAPICalled') {
      const type = p.type === 'warning' ? 'warn' : p.type;
      const text = consoleText(p.args || []);
      emit('console', { type: () => type, text: () => text });
    } else if (method === 'Runtime.exceptionThrown') {
      const d = p.exceptionDetails || {};
      emit('pageerror', { message: (d.exception && d.exception.description) || d.text || 'exception' });
    } else if (method === 'Network.requestWillBeSent') {
      this.requests.set(p.requestId, p.request.url);
    } else if (method === 'Network.loadingFinished') {
      this.requests.delete(p.requestId);
    } else if (method === 'Network.loadingFailed') {
      const url = this.requests.get(p.requestId) || '';
      this.requests.delete(p.requestId);
      emit('requestfailed', { url: () => url, failure: () => ({ errorText: p.errorText }) });
    }
  }

  on(name, fn) {
    if (!this.handlers[name]) throw new Error(`no page event ${name}`);
    this.handlers[name].push(fn);
  }

  viewport() {
    return { ...this.current };
  }

  async setViewport({ width, height, deviceScaleFactor = 1, hasTouch = false, isLandscape = false }) {
    this.current = { width, height, deviceScaleFactor, hasTouch, isLandscape };
    const screenOrientation = isLandscape ? { angle: 90, type: 'landscapePrimary' } : { angle: 0, type: 'portraitPrimary' };
    await this.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor, mobile: false, screenOrientation });
    await this.send('Emulation.setTouchEmulationEnabled', { enabled: hasTouch, maxTouchPoints: hasTouch ? 5 : 1 });
  }

  evaluateOnNewDocument(fn, ...args) {
    return this.send('Page.addScriptToEvaluateOnNewDocument', { source: callExpression(fn, args) });
  }

  // Runs `fn(...args)` in the page and answers its value (awaited, as JSON).
  async evaluate(fn, ...args) {
    const r = await this.send('Runtime.evaluate', { expression: callExpression(fn, args), awaitPromise: true,
                                                    returnByValue: true, userGesture: false });
    if (r.exceptionDetails) {
      const d = r.exceptionDetails;
      throw new Error('in the page: ' + ((d.exception && d.exception.description) || d.text));
    }
    return r.result.value;
  }

  // Polls `fn(...args)` until it is truthy. A navigation in between is
  // waited out; any other error ends the wait, as a failure of the test.
  async waitForFunction(fn, { timeout = 30000, polling = 100 } = {}, ...args) {
    const until = Date.now() + timeout;
    for (;;) {
      try {
        const v = await this.evaluate(fn, ...args);
        if (v) return v;
      } catch (e) {
        if (!isContextLost(e)) throw e;
      }
      if (Date.now() > until) throw new Error(`timed out after ${timeout} ms waiting for ${String(fn).slice(0, 120)}`);
      await sleep(polling);
    }
  }

  loadEvent(timeout) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no load event in ${timeout} ms`)), timeout);
      this.loadWaiters.push(() => {
        clearTimeout(timer);
        resolve();
      });
    });
  }

  async goto(url, { timeout = 30000 } = {}) {
    const loaded = this.loadEvent(timeout);
    const r = await this.send('Page.navigate', { url });
    if (r.errorText) {
      loaded.catch(() => {});
      throw new Error(`cannot open ${url}: ${r.errorText}`);
    }
    await loaded;
  }

  async reload({ timeout = 30000 } = {}) {
    const loaded = this.loadEvent(timeout);
    await this.send('Page.reload', {});
    await loaded;
  }

  async screenshot({ path = null, clip = null } = {}) {
    const params = { format: 'png' };
    if (clip) params.clip = { ...clip, scale: 1 };
    const r = await this.send('Page.captureScreenshot', params);
    const png = Buffer.from(r.data, 'base64');
    if (path) fs.writeFileSync(path, png);
    return png;
  }

  // A printable key, as a keyboard sends it.
  key(type, key) {
    if (key.length !== 1) throw new Error(`only printable keys: ${key}`);
    const upper = key.toUpperCase();
    const code = /[0-9]/.test(key) ? 'Digit' + key : /[A-Z]/.test(upper) ? 'Key' + upper : '';
    const params = { type, key, code, windowsVirtualKeyCode: upper.charCodeAt(0), nativeVirtualKeyCode: upper.charCodeAt(0) };
    if (type === 'keyDown') params.text = key;
    return this.send('Input.dispatchKeyEvent', params);
  }

  bringToFront() {
    return this.send('Page.bringToFront');
  }

  async close() {
    this.conn.listeners.delete(this.sessionId);
    await this.conn.send('Target.closeTarget', { targetId: this.targetId });
  }
}

class Browser {
  constructor(proc, conn) {
    this.proc = proc;
    this.conn = conn;
  }

  async newPage() {
    const { targetId } = await this.conn.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.conn.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this.conn, targetId, sessionId);
    await page.init();
    return page;
  }

  async close() {
    if (this.proc.exitCode !== null || this.proc.signalCode !== null) return;
    const exited = new Promise((r) => this.proc.once('exit', r));
    this.conn.send('Browser.close').catch(() => {});
    const timer = setTimeout(() => this.proc.kill('SIGKILL'), 10000);
    await exited;
    clearTimeout(timer);
  }
}

// Starts `executable` with `args` and answers once its DevTools pipe answers.
async function launch(executable, args) {
  const proc = spawn(executable, [...args, '--remote-debugging-pipe', 'about:blank'],
                     { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
  let stderr = '';
  proc.stderr.on('data', (d) => {
    stderr = (stderr + d).slice(-4000);
  });
  const failed = new Promise((_, reject) => {
    proc.once('error', (e) => reject(new Error(`cannot start ${executable}: ${e.message}`)));
    proc.once('exit', (code, signal) => reject(new Error(`${executable} exited (${code || signal}) at start:\n${stderr}`)));
  });
  failed.catch(() => {});
  const conn = new Connection(proc.stdio[3], proc.stdio[4]);
  await Promise.race([conn.send('Browser.getVersion'), failed]);
  return new Browser(proc, conn);
}

module.exports = { launch };
