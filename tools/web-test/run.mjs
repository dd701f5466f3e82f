// Drives the browser build in Chromium as a phone held sideways, as a player would, and checks
// the page as an app:
//
//  1. a first visit: the bytes downloaded before the main menu shows (compressed), the menus
//     without the levels' content, and the loading screen waiting for it at a full bar;
//  2. a new player on a 19.5:9 phone with a notch (safe-area insets): sound only from the first
//     touch (autoplay policy on), the game inside the safe area, taps through the menus to level
//     1-1, full screen and the screen kept awake from the first touch in the level, the tutorial,
//     a held jump, the frame rate, the back button (the game's back key, which a level ignores),
//     a hidden page (the settings pause, silence, the progress stored);
//  3. the page installable (Chromium's own check) with its manifest's name and icon;
//  4. a reload keeps the progress; the back button on the main menu opens the quit confirmation
//     and never leaves the page;
//  5. the network off (the server stopped): the page reloads and plays level 1-1;
//  6. the stored progress when IndexedDB fails: once (read on the next try) and always (the game
//     says progress will not be kept, and the stored folder stays as it was);
//  7. a new build: a page open during the update keeps the old version; the next start takes the
//     new one and the old cache goes;
//  8. a 4:3 tablet with rounded corners, an upright phone, and the frame rate on level 2-10.
//
// Screenshots and a summary go to the output folder.
//
//   node run.mjs BUILD_FOLDER OUTPUT_FOLDER
import { spawn } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const [, , buildDir, outDir] = process.argv;
if (!buildDir || !outDir) {
  console.error('usage: node run.mjs BUILD_FOLDER OUTPUT_FOLDER');
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });
const here = path.dirname(fileURLToPath(import.meta.url));
const serveScript = path.resolve(here, '../../scripts/web-serve.py');

// Waits are for conditions, with generous limits: a slow machine only takes longer.
const LONG = 180_000;
// The most the first visit may download (compressed) before the main menu shows.
const FIRST_SCREEN_BUDGET = 5 * 1024 * 1024;
const LEVEL_SCENE = '4. Vizar Ezev Level Scene';

function findChromium() {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch {}
    }
  }
  throw new Error('chromium is not on PATH');
}

const summary = { steps: [] };
const log = [];
function step(text) {
  console.log('web-test: ' + text);
  summary.steps.push(text);
}
const sleepInPage = (page, ms) => page.evaluate((t) => new Promise((done) => setTimeout(done, t)), ms);

// --- The server: this script starts and stops it (the network going off), always on one port ---
let server = null;
let port = 0;
let baseUrl = '';
async function startServer(folder) {
  server = spawn('python3', [serveScript, folder, String(port)], { stdio: ['ignore', 'pipe', 'inherit'] });
  const line = await new Promise((done, fail) => {
    const rl = readline.createInterface({ input: server.stdout });
    rl.once('line', done);
    server.once('exit', (code) => fail(new Error(`the server stopped (${code})`)));
  });
  baseUrl = line.trim();
  port = Number(new URL(baseUrl).port);
}
async function stopServer() {
  if (!server) return;
  const s = server;
  server = null;
  await new Promise((done) => {
    s.once('exit', done);
    s.kill();
  });
}

// --- The browser ----------------------------------------------------------------------------------
const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'bramble-dash-chromium-'));
const args = [
  '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--enable-unsafe-swiftshader',
  '--autoplay-policy=user-gesture-required',
];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({
  executablePath: findChromium(), headless: true, userDataDir, args,
  defaultViewport: null,
});

const userAgent = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Mobile Safari/537.36';
// A 19.5:9 phone held sideways, its notch on the left, the home bar at the bottom.
const phone = {
  viewport: { width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true },
  insets: { top: 0, left: 47, bottom: 21, right: 47 },
};
// A 4:3 tablet held sideways, with rounded corners.
const tablet = {
  viewport: { width: 1024, height: 768, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true },
  insets: { top: 24, left: 24, bottom: 24, right: 24 },
};

// Counts the samples the game's sound makes (SDL plays through a ScriptProcessorNode): how many
// blocks were asked for and the loudest sample.
// The browser's autoplay policy as Chromium's flag states it (--autoplay-policy=
// user-gesture-required): this Chromium build lets Web Audio start without a touch in spite of
// the flag, so the page gets the policy here: a sound context made before the player touched the
// page starts held, and only starts once the page has had a touch.
function soundProbe() {
  window.__sound = { blocks: 0, peak: 0 };
  const Native = window.AudioContext;
  window.AudioContext = class extends Native {
    constructor(...a) {
      super(...a);
      if (!navigator.userActivation.hasBeenActive) {
        this.__held = true;
        super.suspend();
      }
    }
    resume() {
      if (this.__held && !navigator.userActivation.hasBeenActive)
        return Promise.reject(new DOMException('the page has not been touched', 'NotAllowedError'));
      this.__held = false;
      return super.resume();
    }
  };
  const make = Native.prototype.createScriptProcessor;
  Native.prototype.createScriptProcessor = function (...a) {
    const node = make.apply(this, a);
    let handler = null;
    const native = Object.getOwnPropertyDescriptor(ScriptProcessorNode.prototype, 'onaudioprocess');
    Object.defineProperty(node, 'onaudioprocess', {
      get: () => handler,
      set: (fn) => {
        handler = fn;
        native.set.call(node, fn && function (e) {
          fn.call(this, e);
          window.__sound.blocks++;
          for (let c = 0; c < e.outputBuffer.numberOfChannels; ++c) {
            const d = e.outputBuffer.getChannelData(c);
            for (let i = 0; i < d.length; i += 4) window.__sound.peak = Math.max(window.__sound.peak, Math.abs(d[i]));
          }
        });
      },
    });
    return node;
  };
}

async function openPage(query, { device = phone, context = browser, before = null, wait = true } = {}) {
  const page = await context.newPage();
  const tag = `[page ${summary.pages = (summary.pages || 0) + 1}]`;
  page.tag = tag;
  page.lines = [];
  page.on('console', (m) => {
    log.push(`${tag} [${m.type()}] ${m.text()}`);
    page.lines.push(m.text());
  });
  page.on('pageerror', (e) => log.push(`[pageerror] ${tag} ${e.message}`));
  await page.setUserAgent(userAgent);
  await page.setViewport(device.viewport);
  const cdp = await page.createCDPSession();
  page.cdp = cdp;
  await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: device.insets });
  await page.evaluateOnNewDocument(soundProbe);
  if (before) await before(page);
  if (wait) await page.goto(baseUrl + 'index.html' + query, { waitUntil: 'load', timeout: LONG });
  return page;
}

// Reads from the page without counting as the player's touch (puppeteer's evaluate does count
// as one, which would let sound start by itself).
async function look(page, expression) {
  const r = await page.cdp.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true, userGesture: false });
  if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
  return r.result.value;
}
const report = (page) => look(page, '(window.Module && Module.report ? Module.report() : {})');

async function waitForReport(page, what, test) {
  const deadline = Date.now() + LONG;
  for (;;) {
    const r = await report(page);
    if (r.error) throw new Error(`the game stopped: ${r.error}`);
    if (test(r)) return r;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}; last report ${JSON.stringify(r)}`);
    await new Promise((done) => setTimeout(done, 100));
  }
}
async function waitInPage(page, what, fn, arg) {
  try {
    return await page.waitForFunction(fn, { timeout: LONG, polling: 100 }, arg);
  } catch (e) {
    throw new Error(`timed out waiting for ${what}`);
  }
}

// Waits until the game has run `n` more frames.
async function frames(page, n) {
  const start = (await report(page)).frames || 0;
  return waitForReport(page, `${n} frames`, (r) => r.frames >= start + n);
}

// A point of the game's 1700 x 960 screen as a point of the page.
async function gamePoint(page, x, y) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { x: r.x, y: r.y, w: r.width, h: r.height };
  });
  return { x: box.x + (x / 1700) * box.w, y: box.y + (y / 960) * box.h, box };
}
const tapGame = async (page, x, y) => {
  const p = await gamePoint(page, x, y);
  await page.touchscreen.tap(p.x, p.y);
};

async function waitForLine(page, text) {
  const deadline = Date.now() + LONG;
  while (!page.lines.some((l) => l.includes(text))) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for "${text}" in the page's log`);
    await new Promise((done) => setTimeout(done, 100));
  }
}

const inScene = (page, name) => waitForReport(page, `the scene "${name}"`, (x) => x.scene === name && x.frames > 0);
// From the main menu to the loading screen of level 1-1 by taps; a new player first answers the
// consent panel.
async function menusToLevelLoading(page, newPlayer, shots = {}) {
  await inScene(page, '1. Main Menu Scene');
  await frames(page, 40);
  if (newPlayer) {
    if (shots.consent) await page.screenshot({ path: path.join(outDir, shots.consent) });
    if (shots.beforeConsent) await shots.beforeConsent();
    await tapGame(page, 1040, 695);  // the consent panel's answer
    await frames(page, 60);
    if (shots.menu) await page.screenshot({ path: path.join(outDir, shots.menu) });
  } else {
    await frames(page, 60);
  }
  await tapGame(page, 850, 600);  // Play
  await inScene(page, '2. Main Selection Scene');
  await frames(page, 60);
  await tapGame(page, 550, 470);  // the first stage
  await inScene(page, '3. Vizar Ezev Level Scene Selection Scene');
  await frames(page, 60);
  await tapGame(page, 330, 320);  // level 1
}
async function menusToLevel(page, newPlayer, shots) {
  await menusToLevelLoading(page, newPlayer, shots);
  return waitForReport(page, 'level 1-1 to start', (x) => x.sections?.level?.outcome === 'running');
}

// The game's box must lie inside the safe part of the screen and fill it as a letterbox does.
async function checkFit(page, device, name) {
  const fit = await page.evaluate(() => {
    const c = document.getElementById('canvas').getBoundingClientRect();
    const s = document.getElementById('safe').getBoundingClientRect();
    return { canvas: { x: c.x, y: c.y, w: c.width, h: c.height }, safe: { x: s.x, y: s.y, w: s.width, h: s.height } };
  });
  const { canvas: c, safe: s } = fit;
  const { insets: i, viewport: v } = device;
  if (Math.abs(s.x - i.left) > 0.5 || Math.abs(s.w - (v.width - i.left - i.right)) > 0.5 ||
      Math.abs(s.h - (v.height - i.top - i.bottom)) > 0.5)
    throw new Error(`${name}: the safe area ${JSON.stringify(s)} does not follow the insets ${JSON.stringify(i)}`);
  if (Math.abs(c.w / c.h - 1700 / 960) > 0.01) throw new Error(`${name}: the game is ${c.w} x ${c.h}, not at its aspect`);
  if (c.x < s.x - 0.5 || c.y < s.y - 0.5 || c.x + c.w > s.x + s.w + 0.5 || c.y + c.h > s.y + s.h + 0.5)
    throw new Error(`${name}: the game ${JSON.stringify(c)} reaches outside the safe area ${JSON.stringify(s)}`);
  if (c.w < s.w - 2 && c.h < s.h - 2) throw new Error(`${name}: the game ${JSON.stringify(c)} does not fill the safe area`);
  summary[name] = fit;
  return fit;
}

// The stored folder once it has stopped changing: a tab just closed may still be storing its
// last lines of the log.
async function settledFolder(page) {
  let last = await storedFolder(page);
  for (let i = 0; i < 20; ++i) {
    await sleepInPage(page, 400);
    const now = await storedFolder(page);
    if (JSON.stringify(now) === JSON.stringify(last)) return now;
    last = now;
  }
  return last;
}

// Every record of the game's stored folder (IndexedDB), as a hash of its contents and time.
async function storedFolder(page) {
  return page.evaluate(() => new Promise((done, fail) => {
    const req = indexedDB.open('/data');
    req.onerror = () => fail(req.error);
    req.onsuccess = () => {
      const db = req.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); return done({}); }
      const out = {};
      const cursor = db.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
      cursor.onsuccess = async () => {
        const c = cursor.result;
        if (!c) { db.close(); return done(out); }
        const v = c.value;
        let hash = '';
        if (v.contents) {
          const digest = await crypto.subtle.digest('SHA-256', v.contents);
          hash = Array.from(new Uint8Array(digest)).map((b) => b.toString(16).padStart(2, '0')).join('');
        }
        out[c.key] = `${v.mode} ${+v.timestamp} ${hash}`;
        c.continue();
      };
    };
  }));
}

// IndexedDB failing to open the game's folder: `failures` times (Infinity: always).
function failingStorage(failures) {
  return (page) => page.evaluateOnNewDocument((n) => {
    const open = IDBFactory.prototype.open;
    let left = n === null ? Infinity : n;
    IDBFactory.prototype.open = function (name, ...rest) {
      if (name === '/data' && left > 0) {
        left--;
        throw new DOMException('the database is being upgraded by another tab', 'UnknownError');
      }
      return open.call(this, name, ...rest);
    };
  }, Number.isFinite(failures) ? failures : null);
}

let failed = null;
try {
  await startServer(buildDir);
  step(`serving ${buildDir} on ${baseUrl}`);

  // 1. A first visit in a browser that has never seen the page: what comes down before the main
  //    menu, and the menus with the levels' content held back.
  {
    const fresh = await browser.createBrowserContext();
    let holdLevels = true;
    const held = [];
    const page = await openPage('', {
      context: fresh, wait: false,
      before: async (p) => {
        await p.setRequestInterception(true);
        p.on('request', (req) => {
          if (holdLevels && req.url().includes('bramble-dash-level.data')) held.push(req);
          else req.continue();
        });
      },
    });
    const transfers = new Map();
    page.cdp.on('Network.loadingFinished', (e) => transfers.set(e.requestId, e.encodedDataLength));
    const urls = new Map();
    const sentAt = new Map();  // file -> when it was asked for (ms since the epoch)
    page.cdp.on('Network.requestWillBeSent', (e) => {
      urls.set(e.requestId, e.request.url);
      sentAt.set(path.basename(new URL(e.request.url).pathname), e.wallTime * 1000);
    });
    await page.cdp.send('Network.enable');
    await page.goto(baseUrl + 'index.html', { waitUntil: 'load', timeout: LONG });
    await inScene(page, '1. Main Menu Scene');
    const bytes = [...transfers.values()].reduce((a, b) => a + b, 0);
    const files = [...transfers.keys()].map((id) => path.basename(new URL(urls.get(id) || baseUrl).pathname));
    summary.firstScreen = { bytes, files, firstFrameMs: Math.round(await page.evaluate(() => Module.firstFrameAt)) };
    step(`first visit: the main menu showed after ${(bytes / 1048576).toFixed(2)} MB downloaded (${files.join(', ')}), ` +
         `its first frame ${summary.firstScreen.firstFrameMs} ms after the page opened`);
    if (bytes > FIRST_SCREEN_BUDGET) throw new Error(`${bytes} bytes came down before the main menu, more than ${FIRST_SCREEN_BUDGET}`);
    if (files.some((f) => f.includes('level'))) throw new Error('the levels\' content came down before the main menu');
    await waitInPage(page, 'the levels\' content to be asked for', () => !!Module.contentPackages.level);
    const firstFrameAt = await page.evaluate(() => performance.timeOrigin + Module.firstFrameAt);
    if (!(sentAt.get('bramble-dash-level.data') >= firstFrameAt - 5))
      throw new Error(`the levels' content was asked for ${firstFrameAt - sentAt.get('bramble-dash-level.data')} ms before the main menu's first frame`);

    // The menus play without the levels' content; the loading screen waits at a full bar.
    await menusToLevelLoading(page, true);
    await inScene(page, 'LoadingScene');
    const asked = page.lines.filter((l) => l.includes('Loading The Desired Scene')).length;
    const loadingFrom = (await report(page)).realTime;
    const r = await waitForReport(page, 'the full bar and a second more', (x) => x.realTime > loadingFrom + 6);
    if (r.scene !== 'LoadingScene') throw new Error(`the level opened without its content (${r.scene})`);
    if (page.lines.filter((l) => l.includes('Loading The Desired Scene')).length !== asked)
      throw new Error('the loading screen asked for the level before its content came');
    if (await page.evaluate(() => Module.contentPackages.level.ready)) throw new Error('the levels\' content was not held back');
    await page.screenshot({ path: path.join(outDir, 'loading-waits-for-download.png') });
    step('without the levels\' content the menus play and the loading screen waits at its full bar, saying so');
    holdLevels = false;
    held.forEach((req) => req.continue());
    await waitForReport(page, 'level 1-1 to start once its content came', (x) => x.sections?.level?.outcome === 'running');
    step('once the content came, level 1-1 opened');
    await page.close();
    await fresh.close();
  }

  // 2. A new player on a 19.5:9 phone.
  let page = await openPage('');
  await inScene(page, '1. Main Menu Scene');
  await frames(page, 30);
  const silent = await look(page, '({ state: Module.SDL2?.audioContext?.state, active: navigator.userActivation.hasBeenActive, ...window.__sound })');
  if (silent.active || silent.state !== 'suspended' || silent.blocks !== 0) throw new Error(`sound before the first touch: ${JSON.stringify(silent)}`);
  let r = await menusToLevel(page, true, {
    consent: 'phone-19.5x9-consent.png', menu: 'phone-19.5x9-main-menu.png',
    beforeConsent: () => checkFit(page, phone, 'phone19_5x9'),
  });
  const sound = await page.evaluate(() => ({ state: Module.SDL2?.audioContext?.state, ...window.__sound }));
  if (sound.state !== 'running' || !(sound.blocks > 0) || !(sound.peak > 0.001))
    throw new Error(`no sound after the first touch: ${JSON.stringify(sound)}`);
  step(`silent until the first touch (autoplay policy on), then sound (peak ${sound.peak.toFixed(3)})`);
  step(`on a 19.5:9 phone with a notch the game sits inside the safe area: ${JSON.stringify(summary.phone19_5x9.canvas)}`);
  r = await frames(page, 30);
  if ((r.sections.level.distance || 0) > 0.5) throw new Error('the run started before the tutorial was closed');
  const beforeTouch = await page.evaluate(() => ({ full: !!document.fullscreenElement, lock: Module.app.wakeLock }));
  if (beforeTouch.full || beforeTouch.lock) throw new Error(`full screen or a wake lock before a touch in the level: ${JSON.stringify(beforeTouch)}`);
  await page.screenshot({ path: path.join(outDir, 'level-1-1-tutorial.png') });

  // Buttons answer touches: three taps on the tutorial's "next" button close it and the run
  // starts; the first touch in the level asks for full screen and keeps the screen awake.
  for (let i = 0; i < 3; ++i) {
    await tapGame(page, 1150, 810);
    await frames(page, 10);
  }
  r = await waitForReport(page, 'the run to start after the tutorial', (x) => x.sections?.level?.distance > 2);
  step(`tutorial closed by taps; the character runs (distance ${r.sections.level.distance.toFixed(1)})`);
  await waitInPage(page, 'full screen and a wake lock', () => !!document.fullscreenElement && Module.app.wakeLock);
  step('the first touch in the level made the page full screen and keeps the screen awake');

  // A held touch jumps.
  const jumpsBefore = r.sections.level.jumps || 0;
  const centre = await gamePoint(page, 850, 480);
  await page.touchscreen.touchStart(centre.x, centre.y);
  r = await waitForReport(page, 'a jump', (x) => (x.sections?.level?.jumps || 0) > jumpsBefore);
  await page.screenshot({ path: path.join(outDir, 'level-1-1-jump.png') });
  r = await frames(page, 12);  // held a while: the higher jump
  await page.touchscreen.touchEnd();
  step(`held touch jumped (jumps ${r.sections.level.jumps})`);

  // Frame rate over two seconds of the page's own time.
  const fpsOver = async (p) => {
    const a = await report(p);
    const b = await waitForReport(p, 'two seconds of play', (x) => x.realTime >= a.realTime + 2);
    return Math.round(((b.frames - a.frames) / (b.realTime - a.realTime)) * 10) / 10;
  };
  summary.fps = await fpsOver(page);
  step(`frame rate ${summary.fps} fps on level 1-1`);
  await frames(page, 60);
  await page.screenshot({ path: path.join(outDir, 'level-1-1-running.png') });

  // The back button in a level is the game's back key, which a level ignores: the page stays,
  // the run goes on.
  const urlInLevel = page.url();
  const distanceBefore = (await report(page)).sections.level.distance;
  await page.goBack({ timeout: LONG });
  await waitInPage(page, 'the back button to reach the game', () => Module.app.backPresses === 1);
  r = await waitForReport(page, 'the run to go on', (x) => x.sections.level.distance > distanceBefore + 1);
  if (page.url() !== urlInLevel || r.scene !== LEVEL_SCENE) throw new Error(`the back button left the level (${page.url()}, ${r.scene})`);
  step('the back button in the level reached the game as its back key; the page and the run stayed');

  // A hidden page stands still and is silent, and stores the progress at once; shown again, it
  // opens the level's settings pause, as the desktop build does when it loses the focus.
  const other = await browser.newPage();
  await other.bringToFront();
  await page.waitForFunction(() => document.visibilityState === 'hidden', { timeout: LONG });
  await waitForLine(page, '[web] progress stored (page hidden)');
  const hiddenAt = await report(page);
  const audioHidden = await page.evaluate(() => Module.SDL2?.audioContext?.state);
  await sleepInPage(other, 3000);
  const stillHidden = await report(page);
  if (stillHidden.frames > hiddenAt.frames + 1) throw new Error(`the hidden page ran ${stillHidden.frames - hiddenAt.frames} frames`);
  if (audioHidden !== 'suspended') throw new Error(`sound is ${audioHidden} while the page is hidden`);
  await page.bringToFront();
  await other.close();
  await frames(page, 10);
  const pausedAt = await report(page);
  r = await frames(page, 30);
  if (r.gameTime !== pausedAt.gameTime) throw new Error(`the game went on after the page came back (${pausedAt.gameTime} -> ${r.gameTime})`);
  const audioShown = await page.evaluate(() => Module.SDL2?.audioContext?.state);
  if (audioShown !== 'running') throw new Error(`sound is ${audioShown} after the page came back`);
  await page.screenshot({ path: path.join(outDir, 'level-1-1-paused-after-hidden.png') });
  step('hidden, the page stood still, stored the progress and was silent; shown again it is in the settings pause');
  await page.waitForFunction(
    () => Module.storedProgress.changes > 0 && Module.storedProgress.stored === Module.storedProgress.changes,
    { timeout: LONG, polling: 100 });
  step(`progress stored (${await page.evaluate(() => Module.storedProgress.changes)} changes)`);

  // 3. Installable: the levels' content came, the service worker holds every file.
  await waitInPage(page, 'the service worker', () => Module.contentPackages.level?.ready && Module.app.worker === 'ready');
  const installable = await page.cdp.send('Page.getInstallabilityErrors');
  if (installable.installabilityErrors.length)
    throw new Error(`not installable: ${JSON.stringify(installable.installabilityErrors)}`);
  const manifest = await page.cdp.send('Page.getAppManifest');
  if (manifest.errors.length) throw new Error(`the manifest has errors: ${JSON.stringify(manifest.errors)}`);
  const m = JSON.parse(manifest.data);
  const icon = m.icons.find((i) => i.sizes === '512x512' && (i.purpose || 'any').includes('any'));
  if (m.display !== 'fullscreen' || m.orientation !== 'landscape' || !icon || !m.icons.some((i) => i.sizes === '192x192'))
    throw new Error(`the manifest lacks what phones ask for: ${manifest.data}`);
  summary.manifest = { name: m.name, display: m.display, orientation: m.orientation, theme: m.theme_color, icons: m.icons.map((i) => `${i.sizes} ${i.purpose || 'any'}`) };
  {
    const prompt = await browser.newPage();
    await prompt.setViewport({ width: 420, height: 260 });
    const iconUrl = new URL(icon.src, manifest.url).href;
    await prompt.setContent(`<body style="margin:0;font-family:sans-serif;background:#333">
      <div style="margin:24px;padding:20px;border-radius:16px;background:#fff;display:flex;gap:16px;align-items:center">
      <img src="${iconUrl}" width="96" height="96" style="border-radius:20px">
      <div><div style="font-size:22px;font-weight:bold">Install app</div>
      <div style="font-size:18px;margin-top:6px">${m.name}</div>
      <div style="font-size:13px;color:#555;margin-top:4px">${new URL(manifest.url).host} · ${m.display}, ${m.orientation}</div>
      <div style="margin-top:8px;width:60px;height:12px;border-radius:6px;background:${m.theme_color}"></div></div></div></body>`,
    { waitUntil: 'load' });
    await prompt.screenshot({ path: path.join(outDir, 'install-prompt.png') });
    await prompt.close();
  }
  step(`Chromium finds the page installable: "${m.name}", ${m.display}, ${m.orientation}, icons ${summary.manifest.icons.join(', ')}`);

  // 4. Progress survives a reload: the tutorial, seen once, is not shown again; the consent
  //    answer is kept too. The back button on the main menu opens the quit confirmation.
  //    (Opened from another page, so that quitting has somewhere to go back to.)
  await page.goto('data:text/html,<title>the page before</title>', { waitUntil: 'load' });
  await page.goto(baseUrl + 'index.html', { waitUntil: 'load', timeout: LONG });
  await inScene(page, '1. Main Menu Scene');
  await frames(page, 60);
  await tapGame(page, 850, 300);  // a touch on the menu's backdrop: the page may now add its history entry
  await frames(page, 5);
  const menuUrl = page.url();
  await page.goBack({ timeout: LONG });
  await waitForLine(page, 'Exit Button Pressed');
  await frames(page, 20);
  await page.screenshot({ path: path.join(outDir, 'main-menu-back-button.png') });
  await page.goBack({ timeout: LONG });
  await waitInPage(page, 'the second back press', () => Module.app.backPresses === 2);
  await frames(page, 10);
  if (page.url() !== menuUrl || (await report(page)).scene !== '1. Main Menu Scene') throw new Error('the back button left the game');
  step('on the main menu the back button opened the quit confirmation; pressed again, the page stayed');
  //    Yes on the confirmation quits, as on the desktop: the page goes back to where it came from.
  await tapGame(page, 720, 549);
  await waitInPage(page, 'the page before', () => document.title === 'the page before');
  step(`yes on the quit confirmation left the page for the one before it (${page.url()})`);
  await page.goto(baseUrl + 'index.html', { waitUntil: 'load', timeout: LONG });
  await menusToLevel(page, false);
  r = await waitForReport(page, 'the run to start by itself', (x) => x.sections?.level?.distance > 2);
  step(`after the reload, through the menus again, the run starts without the tutorial (distance ${r.sections.level.distance.toFixed(1)})`);

  // 5. The network off: the server stops, the page reloads from the service worker and plays.
  await stopServer();
  await page.setOfflineMode(true);
  await page.goto(baseUrl + 'index.html?level=1-1', { waitUntil: 'load', timeout: LONG });
  r = await waitForReport(page, 'the run to start offline', (x) => x.sections?.level?.distance > 2);
  await frames(page, 30);
  await page.screenshot({ path: path.join(outDir, 'offline-level-1-1.png') });
  step(`with the network off the page reloaded and level 1-1 runs (distance ${r.sections.level.distance.toFixed(1)})`);
  await page.setOfflineMode(false);
  await startServer(buildDir);
  await page.close();

  // 6. IndexedDB fails at start. Once: the next try reads the stored progress (a new tab opening
  //    the level straight away starts without the tutorial).
  page = await openPage('?level=1-1', { before: failingStorage(1) });
  r = await waitForReport(page, 'the run to start in a new tab', (x) => x.sections?.level?.distance > 2);
  let stored = await page.evaluate(() => Module.storedProgress);
  if (stored.kept !== true || stored.reads !== 2) throw new Error(`the second read did not keep the progress: ${JSON.stringify(stored)}`);
  step('IndexedDB failed once: the second try read the stored progress; a new tab starts the run without the tutorial');
  await page.close();
  //    Always: the game starts afresh, says progress will not be kept, and stores nothing of it.
  const probe = await openPage('', { wait: false });
  await probe.goto(baseUrl + 'manifest.webmanifest');
  const before = await settledFolder(probe);
  if (!Object.keys(before).some((k) => k.endsWith('preferences.db'))) throw new Error(`no stored progress to keep: ${JSON.stringify(before)}`);
  page = await openPage('', { before: failingStorage(Infinity) });
  await inScene(page, '1. Main Menu Scene');
  await frames(page, 40);
  stored = await page.evaluate(() => Module.storedProgress);
  if (stored.kept !== false || stored.reads !== 4) throw new Error(`the failed read was not noticed: ${JSON.stringify(stored)}`);
  await waitForLine(page, 'progress will not be kept');
  await page.screenshot({ path: path.join(outDir, 'storage-unreadable-main-menu.png') });
  await tapGame(page, 1040, 695);  // the consent panel of a new player: a change to store
  await frames(page, 60);
  const other2 = await browser.newPage();  // hidden: the page would store at once
  await other2.bringToFront();
  await page.waitForFunction(() => document.visibilityState === 'hidden', { timeout: LONG });
  await sleepInPage(other2, 1500);
  await other2.close();
  stored = await page.evaluate(() => Module.storedProgress);
  if (!(stored.changes > 0) || stored.stored !== 0) throw new Error(`progress of the unread run was stored: ${JSON.stringify(stored)}`);
  await page.close();
  const after = await storedFolder(probe);
  // The progress (preferences and save file) must be as it was; the log is not progress, and the
  // tab closed before this one may still be storing its last lines.
  const progressOf = (folder) => JSON.stringify(Object.fromEntries(Object.entries(folder).filter(([k]) => !k.endsWith('.log'))));
  if (progressOf(after) !== progressOf(before)) throw new Error(`the stored folder changed: ${JSON.stringify(before)} -> ${JSON.stringify(after)}`);
  await probe.close();
  page = await openPage('?level=1-1');
  r = await waitForReport(page, 'the stored progress after the unread run', (x) => x.sections?.level?.distance > 2);
  step('IndexedDB failed every time: the game said progress will not be kept, stored nothing, and the next start has the stored progress');
  await page.close();

  // 7. A new build while a page of the old one is open.
  const oldCaches = await (async () => {
    const p = await openPage('');
    await inScene(p, '1. Main Menu Scene');
    return p;
  })();
  page = oldCaches;
  const v1 = await page.evaluate(async () => (await caches.keys()).filter((k) => k.startsWith('bramble-dash-')));
  const newBuild = fs.mkdtempSync(path.join(os.tmpdir(), 'bramble-dash-new-build-'));
  fs.cpSync(buildDir, newBuild, { recursive: true });
  const newVersion = crypto.randomBytes(8).toString('hex');
  const sw = fs.readFileSync(path.join(newBuild, 'sw.js'), 'utf8').replace(/const VERSION = "[^"]*"/, `const VERSION = "${newVersion}"`);
  fs.writeFileSync(path.join(newBuild, 'sw.js'), sw);
  const page2 = fs.readFileSync(path.join(newBuild, 'index.html'), 'utf8').replace('<title>', `<meta name="build" content="${newVersion}"><title>`);
  fs.writeFileSync(path.join(newBuild, 'index.html'), page2);
  await stopServer();
  await startServer(newBuild);
  await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
  await waitInPage(page, 'the new version to install', async () => !!(await navigator.serviceWorker.getRegistration()).waiting);
  r = await frames(page, 30);
  const second = await openPage('');
  await inScene(second, '1. Main Menu Scene');
  if ((await second.content()).includes(newVersion)) throw new Error('a second page took the new version while the old one was open');
  await second.close();
  r = await frames(page, 30);
  step('a new build installed in the background; the open page and a second one kept the old version');
  await page.close();
  page = await openPage('');
  await waitInPage(page, 'the new version', (v) => document.documentElement.outerHTML.includes(v) && window.Module?.report && Module.report().frames > 0, newVersion);
  const v2 = await page.evaluate(async () => (await caches.keys()).filter((k) => k.startsWith('bramble-dash-')));
  if (v2.length !== 1 || v2[0] !== `bramble-dash-${newVersion}`) throw new Error(`the caches after the update: ${v1} -> ${v2}`);
  step(`the next start took the new version; the old cache went (${v1} -> ${v2})`);
  await page.close();

  // 8. A 4:3 tablet with rounded corners; an upright phone; the frame rate on level 2-10.
  page = await openPage('', { device: tablet });
  await inScene(page, '1. Main Menu Scene');
  await frames(page, 60);
  await checkFit(page, tablet, 'tablet4x3');
  await page.screenshot({ path: path.join(outDir, 'tablet-4x3-main-menu.png') });
  step(`on a 4:3 tablet with rounded corners the game sits inside the safe area: ${JSON.stringify(summary.tablet4x3.canvas)}`);
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  const hint = await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display);
  if (hint === 'none') throw new Error('no hint to turn the phone when held upright');
  await page.screenshot({ path: path.join(outDir, 'upright.png') });
  step('held upright, the page asks to turn the phone');
  await page.close();

  page = await openPage('?level=2-10');
  await waitForReport(page, 'level 2-10 to run', (x) => x.sections?.level?.distance > 2);
  summary.fps2_10 = await fpsOver(page);
  await page.screenshot({ path: path.join(outDir, 'level-2-10-running.png') });
  step(`frame rate ${summary.fps2_10} fps on level 2-10`);
  await page.close();
  fs.rmSync(newBuild, { recursive: true, force: true });
} catch (e) {
  failed = e;
} finally {
  fs.writeFileSync(path.join(outDir, 'page.log'), log.join('\n') + '\n');
  summary.ok = !failed;
  if (failed) summary.error = String(failed.stack || failed);
  fs.writeFileSync(path.join(outDir, 'summary.json'), JSON.stringify(summary, null, 2) + '\n');
  await browser.close();
  await stopServer();
  fs.rmSync(userDataDir, { recursive: true, force: true });
}
const errors = log.filter((l) => l.startsWith('[pageerror]'));
if (failed) {
  console.error('web-test: FAILED: ' + (failed.message || failed));
  console.error('web-test: the page log is in ' + path.join(outDir, 'page.log'));
  process.exit(1);
}
if (errors.length) {
  console.error('web-test: FAILED: script errors in the page:\n' + errors.join('\n'));
  process.exit(1);
}
console.log('web-test: passed; screenshots in ' + outDir);
