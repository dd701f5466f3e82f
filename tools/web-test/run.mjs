// Drives the browser build in Chromium as a phone held sideways: taps from the main menu to level
// 1-1, closes the tutorial with taps on its button, holds a touch to jump, hides the page, reloads
// and checks that the stored preference (the tutorial was seen) survived, in a new tab too, and
// that an upright phone is asked to turn. Screenshots and a summary go
// to the output folder.
//
//   node run.mjs URL OUTPUT_FOLDER
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [, , baseUrl, outDir] = process.argv;
if (!baseUrl || !outDir) {
  console.error('usage: node run.mjs URL OUTPUT_FOLDER');
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });

// Waits are for conditions, with generous limits: a slow machine only takes longer.
const LONG = 180_000;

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

// A phone held sideways.
const phone = {
  viewport: { width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true },
  userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Mobile Safari/537.36',
};

async function openPage(query) {
  const page = await browser.newPage();
  await page.emulate(phone);
  page.on('console', (m) => log.push(`[${m.type()}] ${m.text()}`));
  page.on('pageerror', (e) => log.push(`[pageerror] ${e.message}`));
  await page.goto(baseUrl + query, { waitUntil: 'load', timeout: LONG });
  return page;
}

const report = (page) => page.evaluate(() => (window.Module && Module._bramble_report ? Module.report() : {}));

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

async function waitForLog(text) {
  const deadline = Date.now() + LONG;
  while (!log.some((l) => l.includes(text))) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for "${text}" in the page's log`);
    await new Promise((done) => setTimeout(done, 100));
  }
}

let failed = null;
try {
  // 1. A new player: the main menu with the consent panel, then Play, a stage and level 1-1.
  //    (The page reports no network, so no advert comes between the screens.)
  const tapGame = async (page, x, y) => {
    const p = await gamePoint(page, x, y);
    await page.touchscreen.tap(p.x, p.y);
  };
  const inScene = (page, name) => waitForReport(page, `the scene "${name}"`, (x) => x.scene === name);
  // From the main menu to level 1-1 by taps; a new player first answers the consent panel.
  const menusToLevel = async (page, newPlayer) => {
    await inScene(page, '1. Main Menu Scene');
    await frames(page, 40);
    if (newPlayer) {
      await page.screenshot({ path: path.join(outDir, 'main-menu-consent.png') });
      await tapGame(page, 1040, 695);  // the consent panel's answer
      await frames(page, 60);
      await page.screenshot({ path: path.join(outDir, 'main-menu.png') });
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
    return waitForReport(page, 'level 1-1 to start', (x) => x.sections?.level?.outcome === 'running');
  };
  let page = await openPage('');
  let r = await menusToLevel(page, true);
  step(`taps led from the main menu through the stage and level selections to "${r.scene}"`);
  const fit = await gamePoint(page, 0, 0);
  summary.canvas = fit.box;
  const ratio = fit.box.w / fit.box.h;
  if (Math.abs(ratio - 1700 / 960) > 0.01) throw new Error(`the canvas is ${fit.box.w} x ${fit.box.h}, not at the game's aspect`);
  if (fit.box.h < 389 && fit.box.w < 843) throw new Error('the canvas does not fill the screen');
  r = await frames(page, 30);
  if ((r.sections.level.distance || 0) > 0.5) throw new Error('the run started before the tutorial was closed');
  await page.screenshot({ path: path.join(outDir, 'level-1-1-tutorial.png') });

  // 2. Buttons answer touches: three taps on the tutorial's "next" button close it and the run starts.
  for (let i = 0; i < 3; ++i) {
    await tapGame(page, 1150, 810);
    await frames(page, 10);
  }
  r = await waitForReport(page, 'the run to start after the tutorial', (x) => x.sections?.level?.distance > 2);
  step(`tutorial closed by taps; the character runs (distance ${r.sections.level.distance.toFixed(1)})`);

  // 3. A held touch jumps.
  const jumpsBefore = r.sections.level.jumps || 0;
  const centre = await gamePoint(page, 850, 480);
  await page.touchscreen.touchStart(centre.x, centre.y);
  r = await waitForReport(page, 'a jump', (x) => (x.sections?.level?.jumps || 0) > jumpsBefore);
  await page.screenshot({ path: path.join(outDir, 'level-1-1-jump.png') });
  r = await frames(page, 12);  // held a while: the higher jump
  await page.touchscreen.touchEnd();
  step(`held touch jumped (jumps ${r.sections.level.jumps})`);

  // Frame rate over two seconds of the page's own time.
  const a = await report(page);
  r = await waitForReport(page, 'two seconds of play', (x) => x.realTime >= a.realTime + 2);
  summary.fps = Math.round(((r.frames - a.frames) / (r.realTime - a.realTime)) * 10) / 10;
  step(`frame rate ${summary.fps} fps`);
  await frames(page, 60);
  await page.screenshot({ path: path.join(outDir, 'level-1-1-running.png') });

  // A hidden page stands still and is silent, and stores the progress at once; shown again, it
  // goes on. (Hidden pages get no animation frames: three seconds would be a dozen frames or more.)
  const other = await browser.newPage();
  await other.bringToFront();
  await page.waitForFunction(() => document.visibilityState === 'hidden', { timeout: LONG });
  await waitForLog('[web] progress stored (page hidden)');
  const hiddenAt = await report(page);
  const audioHidden = await page.evaluate(() => Module.SDL2?.audioContext?.state);
  await other.evaluate(() => new Promise((done) => setTimeout(done, 3000)));
  const stillHidden = await report(page);
  if (stillHidden.frames > hiddenAt.frames + 1) throw new Error(`the hidden page ran ${stillHidden.frames - hiddenAt.frames} frames`);
  if (audioHidden !== 'suspended') throw new Error(`sound is ${audioHidden} while the page is hidden`);
  await page.bringToFront();
  await other.close();
  r = await frames(page, 10);
  const audioShown = await page.evaluate(() => Module.SDL2?.audioContext?.state);
  if (audioShown !== 'running') throw new Error(`sound is ${audioShown} after the page came back`);
  step('hidden, the page stood still, stored the progress and was silent; shown again it goes on');

  // 4. Progress survives a reload: the tutorial, seen once, is not shown again.
  await page.waitForFunction(
    () => Module.storedProgress.changes > 0 && Module.storedProgress.stored === Module.storedProgress.changes,
    { timeout: LONG, polling: 100 });
  step(`progress stored (${await page.evaluate(() => Module.storedProgress.changes)} changes)`);
  //    The consent answer is kept too: the menus take the same taps without the panel.
  await page.reload({ waitUntil: 'load', timeout: LONG });
  await menusToLevel(page, false);
  r = await waitForReport(page, 'the run to start by itself', (x) => x.sections?.level?.distance > 2);
  step(`after the reload, through the menus again, the run starts without the tutorial (distance ${r.sections.level.distance.toFixed(1)})`);
  await page.close();

  // 5. And a closed tab: a new page of the same browser profile, opening the level directly.
  page = await openPage('?level=1-1');
  r = await waitForReport(page, 'the run to start in a new tab', (x) => x.sections?.level?.distance > 2);
  step('a new tab starts the run without the tutorial too');
  await page.close();

  // 6. Held upright, the page asks to turn the phone.
  page = await openPage('');
  await waitForReport(page, 'the first scene', (x) => x.scene && x.frames > 0);
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  const hint = await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display);
  if (hint === 'none') throw new Error('no hint to turn the phone when held upright');
  await page.screenshot({ path: path.join(outDir, 'upright.png') });
  step('held upright, the page asks to turn the phone');
  await page.close();
} catch (e) {
  failed = e;
} finally {
  fs.writeFileSync(path.join(outDir, 'page.log'), log.join('\n') + '\n');
  summary.ok = !failed;
  if (failed) summary.error = String(failed.stack || failed);
  fs.writeFileSync(path.join(outDir, 'summary.json'), JSON.stringify(summary, null, 2) + '\n');
  await browser.close();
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
