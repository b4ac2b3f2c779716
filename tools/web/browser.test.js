#!/usr/bin/env node
// Plays the built page in Debian's chromium (headless, WebGL 2 on its software renderer): a
// phone with touch and a desktop with a mouse strike, undo, orbit and zoom; the quality is kept
// across a reload; a hidden page pauses; the page draws what the desktop build draws; a replay
// fetched by address plays with the browser's storage refused, and a full quota is reported;
// bad addresses and a browser without WebGL 2 are explained on the page. Exit status 0 when it passes.
//   node tools/web/browser.test.js [build-web folder]
// The picture comparison runs the desktop build ($ORBICLAST_DESKTOP, else build/orbiclast) on
// $DISPLAY; without either it is skipped.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { spawnSync } = require('child_process');
const puppeteer = require('puppeteer-core');
const { serve } = require('./serve.js');

const kFolder = path.resolve(process.argv[2] || path.join(__dirname, '..', '..', 'build-web'));
const kBrowser = process.env.ORBICLAST_CHROMIUM || '/usr/bin/chromium';
const kFirstFramesTimeoutMs = 180000;
// India in the default view of a 390x844 phone, in CSS pixels.
const kIndiaOnPhone = { x: 120, y: 313 };
// Mean absolute difference per channel allowed between the page's picture and the desktop's:
// measured 0.12 (SwiftShader against llvmpipe); the page's notice bar alone makes 1.7, and the
// same scene 30 frames later 0.3.
const kPictureTolerance = 0.5;

// RGBA rows of an 8-bit RGB or RGBA PNG, as the browser's screenshots are.
function decodePng(png) {
  let width = 0, height = 0, channels = 0;
  const data = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0) {
        throw new Error('unexpected PNG format');
      }
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 4);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0;
      const b = previous[i];
      const c = i >= channels ? previous[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + add) & 255;
    }
    for (let x = 0; x < width; ++x) {
      for (let k = 0; k < 3; ++k) out[(y * width + x) * 4 + k] = line[x * channels + k];
      out[(y * width + x) * 4 + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    previous = line;
  }
  return { width, height, pixels: out };
}

// Share of pixels brighter than the night sky at distances [from, to) from the centre and rows
// at most `rows` from the middle one (all fractions of the picture's shorter side).
function litShare(image, from, to, rows = 1) {
  const { width, height, pixels } = image;
  const side = Math.min(width, height);
  let lit = 0, all = 0;
  for (let y = 0; y < height; y += 2) {
    for (let x = 0; x < width; x += 2) {
      const r = Math.hypot(x - width / 2, y - height / 2) / side;
      if (r < from || r >= to || Math.abs(y - height / 2) > rows * side) continue;
      const i = (y * width + x) * 4;
      ++all;
      if (pixels[i] + pixels[i + 1] + pixels[i + 2] > 60) ++lit;
    }
  }
  return all ? lit / all : 0;
}

// Mean absolute difference per channel (0..255) of two pictures of one size, over the RGB
// channels, and the share of pixels that differ by more than 32 in any channel.
function pictureDifference(a, b) {
  let sum = 0, far = 0;
  for (let i = 0; i < a.pixels.length; i += 4) {
    let most = 0;
    for (let k = 0; k < 3; ++k) {
      const d = Math.abs(a.pixels[i + k] - b.pixels[i + k]);
      sum += d;
      most = Math.max(most, d);
    }
    if (most > 32) ++far;
  }
  const count = a.pixels.length / 4;
  return { mean: sum / (count * 3), far: far / count };
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// One page of the game in its own browser context (its own storage), with its problems
// collected: errors in the console, uncaught exceptions.
async function openPage(browser, url, { viewport, query = '', before, expectErrors = false }) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  // The service worker (page.test.js tests it) would answer requests that these tests answer
  // themselves, such as the replay scripts.
  await page.setBypassServiceWorker(true);
  const problems = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error' && !expectErrors) problems.push(`console: ${message.text()}`);
    if (process.env.ORBICLAST_WEB_VERBOSE) console.log(`[page] ${message.text()}`);
  });
  await page.setViewport(viewport);
  if (before) await before(page);
  const started = Date.now();
  await page.goto(url + query);
  return { context, page, problems, started };
}

async function waitForFrames(page, frames) {
  await page.waitForFunction((n) => window.Module && Module.orbiclastFrames >= n,
                             { timeout: kFirstFramesTimeoutMs, polling: 100 }, frames);
}

async function dumpOf(page) {
  return JSON.parse(await page.evaluate(() => window.orbiclastDump()));
}

// Polls the dump until `test` holds; the last dump either way.
async function waitForDump(page, test, timeoutMs = 30000) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const dump = await dumpOf(page);
    if (test(dump) || Date.now() > until) return dump;
    await sleep(100);
  }
}

// The middle of a control the dump lists, in the page's CSS pixels (the dump's are the
// canvas's, top left origin).
function controlAt(dump, name, viewport) {
  const item = dump.ui.items.find((i) => i.name === name && i.kind === 'button');
  if (!item) throw new Error(`no button ${name} on the screen`);
  const scale = dump.ui.window[0] / viewport.width;
  const [x, y, w, h] = item.rect;
  return { x: (x + w / 2) / scale, y: (y + h / 2) / scale };
}

// Touches through the browser's input, as a phone's screen sends them: each finger moves from
// `from` to `to` in `steps` moves.
async function touchPath(page, paths, steps = 8) {
  const client = await page.target().createCDPSession();
  const at = (k) => paths.map((p, id) => ({ id, x: p.from.x + (p.to.x - p.from.x) * k / steps,
                                            y: p.from.y + (p.to.y - p.from.y) * k / steps }));
  await client.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(0) });
  for (let k = 1; k <= steps; ++k) {
    await sleep(50);
    await client.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(k) });
  }
  await sleep(50);
  await client.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await client.detach();
  await sleep(300);
}

// The page has written everything back to the browser's storage.
async function waitForStorage(page) {
  await page.waitForFunction(() => {
    const s = Module.webStorage;
    return s && !s.dirty && !s.busy && !s.timer;
  }, { timeout: 10000, polling: 100 });
}

function near(value, expected, within) {
  return typeof value === 'number' && Math.abs(value - expected) <= within;
}

const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

function check(problems, label, ok, detail = '') {
  if (!ok) problems.push(`${label}${detail ? `: ${detail}` : ''}`);
}

// A rocket on India, then undo; the screenshot shows the disc. `press` and `strike` are the
// viewport's own way of pressing (a tap or a click).
async function strikeAndUndo(page, viewport, india, press, problems) {
  let dump = await dumpOf(page);
  const rocket = controlAt(dump, 'Rocket', viewport);
  await press(rocket);
  dump = await waitForDump(page, (d) => d.selectedTool === 'ROCKET', 5000);
  check(problems, 'the Rocket button selects the rocket', dump.selectedTool === 'ROCKET',
        dump.selectedTool);
  await press(india);
  dump = await waitForDump(page, (d) => d.mesh.maxDisplacement > 0 && d.board.length > 0);
  check(problems, 'the rocket digs its crater 0.288 deep', near(dump.mesh.maxDisplacement, 0.288, 1e-3),
        String(dump.mesh.maxDisplacement));
  check(problems, 'the rocket leaves a marker', dump.markers.length >= 1, JSON.stringify(dump.markers));
  check(problems, 'the board has a row for the country struck',
        dump.board.length >= 1 && dump.board[0].name === 'India', JSON.stringify(dump.board));
  const actions = dump.history.position;
  await press(controlAt(dump, 'Undo', viewport));
  dump = await waitForDump(page, (d) => d.history.position < actions, 10000);
  check(problems, 'Undo takes the strike back',
        dump.history.position === actions - 1 && dump.mesh.maxDisplacement === 0,
        `position ${dump.history.position}, depth ${dump.mesh.maxDisplacement}`);
  return dump;
}

function checkDisc(problems, shot, viewport) {
  if (shot.width !== viewport.width * (viewport.deviceScaleFactor || 1)) {
    problems.push(`screenshot ${shot.width}x${shot.height}`);
  }
  // The planet's disc reaches about a third of the shorter side from the centre; the sky
  // beside it (clear of the moon and the tool bar) is dark. The sun stands to one side, so
  // the night edge of the disc may be darker than the sky's threshold.
  const landscape = shot.width > shot.height;
  const disc = litShare(shot, 0, landscape ? 0.25 : 0.2);
  const sky = landscape ? litShare(shot, 0.36, 0.42, 0.15) : litShare(shot, 0.62, 0.75, 0.05);
  console.log(`${viewport.width}x${viewport.height}: lit share: disc ${disc.toFixed(2)}, sky ${sky.toFixed(2)}`);
  check(problems, "the planet's disc is drawn", disc >= 0.8, `lit share ${disc.toFixed(2)}`);
  check(problems, 'the sky around the planet is dark', sky <= 0.2, `lit share ${sky.toFixed(2)}`);
}

// A phone: touch only. A strike and its undo; the quality changed in the settings and a
// strike on it, both there again after a reload (the strike through Continue); orbit, pinch
// and a hidden page.
async function phone(browser, url, problems) {
  const viewport = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
  const { context, page, problems: own, started } = await openPage(browser, url, { viewport });
  try {
    await waitForFrames(page, 10);
    console.log(`phone: first game frames after ${((Date.now() - started) / 1000).toFixed(1)} s`);
    checkDisc(problems, decodePng(await page.screenshot({ type: 'png' })), viewport);
    check(problems, 'no sound before the first touch',
          await page.evaluate(() => Module.webAudio && Module.webAudio.context === null));

    const tap = (p) => page.touchscreen.tap(p.x, p.y);
    await strikeAndUndo(page, viewport, kIndiaOnPhone, tap, problems);
    const audio = await page.evaluate(() => ({ state: Module.webAudio.context && Module.webAudio.context.state,
                                               started: Module.webAudio.started }));
    check(problems, 'the first touch starts the sound and the strike is heard',
          audio.state === 'running' && audio.started > 0, JSON.stringify(audio));

    let dump = await dumpOf(page);
    await tap(controlAt(dump, 'Settings', viewport));
    dump = await waitForDump(page, (d) => d.menu.settingsVisible, 5000);
    check(problems, 'Settings opens', dump.menu.settingsVisible);
    await tap(controlAt(dump, 'Quality', viewport));
    dump = await waitForDump(page, (d) => d.quality === 'low', 5000);
    check(problems, 'the Quality button switches to low', dump.quality === 'low', dump.quality);
    await tap(controlAt(dump, 'Close', viewport));
    dump = await waitForDump(page, (d) => !d.menu.settingsVisible, 5000);
    // On "low" a rocket's crater is 0.072 deep.
    await tap(kIndiaOnPhone);
    dump = await waitForDump(page, (d) => d.board.length > 0);
    check(problems, 'a rocket on low quality digs 0.072 deep',
          near(dump.mesh.maxDisplacement, 0.072, 1e-3) && dump.board[0].name === 'India',
          `${dump.mesh.maxDisplacement}, ${JSON.stringify(dump.board)}`);

    // One finger orbits, two pinch, both begun on the sky above the planet (a finger that
    // lands on the planet strikes it).
    const before = dump.camera;
    await touchPath(page, [{ from: { x: 80, y: 180 }, to: { x: 200, y: 220 } }]);
    dump = await waitForDump(page, (d) => !same(d.camera.pivotEulerAngles, before.pivotEulerAngles), 5000);
    check(problems, 'a one-finger drag orbits the camera',
          !same(dump.camera.pivotEulerAngles, before.pivotEulerAngles), JSON.stringify(dump.camera));
    const orbited = dump.camera;
    await touchPath(page, [
      { from: { x: 150, y: 180 }, to: { x: 90, y: 130 } },
      { from: { x: 240, y: 180 }, to: { x: 300, y: 130 } },
    ]);
    dump = await waitForDump(page, (d) => !same(d.camera.position, orbited.position), 5000);
    check(problems, 'a two-finger pinch zooms the camera', !same(dump.camera.position, orbited.position),
          JSON.stringify(dump.camera));
    check(problems, 'no drag struck the planet', dump.history.actions === 1 && dump.history.position === 1,
          JSON.stringify(dump.history));

    // A hidden page stops its frames and its sound; both go on when it shows.
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    await sleep(300);
    const hiddenAt = await page.evaluate(() => Module.orbiclastFrames);
    await sleep(700);
    const hidden = await page.evaluate(() => ({ frames: Module.orbiclastFrames, state: Module.webAudio.context.state }));
    check(problems, 'a hidden page pauses the game and its sound',
          hidden.frames === hiddenAt && hidden.state === 'suspended', JSON.stringify(hidden));
    await setHidden(false);
    await sleep(700);
    const shown = await page.evaluate(() => ({ frames: Module.orbiclastFrames, state: Module.webAudio.context.state }));
    check(problems, 'the game and its sound go on when the page shows',
          shown.frames > hidden.frames && shown.state === 'running', JSON.stringify(shown));

    // The history is saved within a few seconds of play, then written to the browser.
    await sleep(2500);
    await waitForStorage(page);
    const reloaded = Date.now();
    await page.reload();
    await waitForFrames(page, 10);
    console.log(`phone: first game frames after a reload ${((Date.now() - reloaded) / 1000).toFixed(1)} s`);
    dump = await dumpOf(page);
    check(problems, 'the quality is kept across a reload',
          dump.quality === 'low' && dump.menu.qualityText === 'Quality: LOW',
          `${dump.quality}, ${dump.menu.qualityText}`);
    await tap(controlAt(dump, 'Continue', viewport));
    dump = await waitForDump(page, (d) => d.board.length > 0, 10000);
    check(problems, 'Continue brings back the strike saved before the reload',
          near(dump.mesh.maxDisplacement, 0.072, 1e-3) && dump.board.length === 1 &&
          dump.board[0].name === 'India', `${dump.mesh.maxDisplacement}, ${JSON.stringify(dump.board)}`);
    check(problems, 'no storage problem is reported',
          await page.$eval('#orbiclast-notice', (e) => e.style.display !== 'block'));
  } catch (error) {
    problems.push(`phone: ${error.stack || error}`);
  } finally {
    problems.push(...own);
    await context.close();
  }
}

// A desktop browser: the mouse strikes and undoes, drags to orbit, the wheel zooms.
async function desktop(browser, url, problems) {
  const viewport = { width: 1280, height: 720, deviceScaleFactor: 1 };
  const { context, page, problems: own, started } = await openPage(browser, url, { viewport });
  try {
    await waitForFrames(page, 10);
    console.log(`desktop: first game frames after ${((Date.now() - started) / 1000).toFixed(1)} s`);
    checkDisc(problems, decodePng(await page.screenshot({ type: 'png' })), viewport);
    const click = (p) => page.mouse.click(p.x, p.y);
    await strikeAndUndo(page, viewport, { x: 535, y: 245 }, click, problems);
    let dump = await dumpOf(page);
    const before = dump.camera;
    // Begun on the sky beside the planet: a press on the planet strikes it.
    await page.mouse.move(200, 360);
    await page.mouse.down();
    for (let k = 1; k <= 8; ++k) {
      await page.mouse.move(200 + 15 * k, 360 + 5 * k);
      await sleep(40);
    }
    await page.mouse.up();
    dump = await waitForDump(page, (d) => !same(d.camera.pivotEulerAngles, before.pivotEulerAngles), 5000);
    check(problems, 'a mouse drag orbits the camera',
          !same(dump.camera.pivotEulerAngles, before.pivotEulerAngles), JSON.stringify(dump.camera));
    const orbited = dump.camera;
    await page.mouse.wheel({ deltaY: -300 });
    dump = await waitForDump(page, (d) => !same(d.camera.position, orbited.position), 5000);
    check(problems, 'the wheel zooms the camera', !same(dump.camera.position, orbited.position),
          JSON.stringify(dump.camera));
  } catch (error) {
    problems.push(`desktop: ${error.stack || error}`);
  } finally {
    problems.push(...own);
    await context.close();
  }
}

// The same fixed scene drawn by the desktop build and by the page, at 1280x720.
async function samePicture(browser, url, problems) {
  // A rocket on India, seen a moment after its impact (crater, marker, board, smoke).
  const scene = { frames: 90, fixedDt: 0.04, seed: 5 };
  const binary = process.env.ORBICLAST_DESKTOP || path.join(__dirname, '..', '..', 'build', 'orbiclast');
  const display = process.env.DISPLAY;
  if (!fs.existsSync(binary) || !display) {
    console.log(`picture comparison skipped: needs the desktop build (${binary}) and an X display`);
    return;
  }
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'orbiclast-picture-'));
  try {
    const desktopPng = path.join(folder, 'desktop.png');
    const script = path.join(folder, 'india.txt');
    fs.writeFileSync(script, kIndiaScript);
    const run = spawnSync(binary, ['--script', script, '--frames', String(scene.frames), '--fixed-dt', String(scene.fixedDt),
                                   '--seed', String(scene.seed), '--width', '1280', '--height', '720',
                                   '--data-dir', path.join(folder, 'data'), '--screenshot', desktopPng],
                          { env: { ...process.env, DISPLAY: display }, encoding: 'utf8', timeout: 120000 });
    if (run.status !== 0) {
      problems.push(`the desktop build could not draw the scene: ${run.stderr || run.error}`);
      return;
    }
    const viewport = { width: 1280, height: 720, deviceScaleFactor: 1 };
    const query = `?script=replays/india.txt&frames=${scene.frames}&fixed-dt=${scene.fixedDt}&seed=${scene.seed}&dump=1`;
    const { context, page, problems: own } = await openPage(browser, url, { viewport, query, before: answerScripts });
    try {
      await page.waitForFunction(() => window.Module && Module.orbiclastStopped,
                                 { timeout: kFirstFramesTimeoutMs, polling: 100 });
      const written = JSON.parse(await page.$eval('#orbiclast-dump', (e) => e.textContent));
      check(problems, 'dump=1 writes the state dump when the run stops',
            written.planet.name === 'Earth' && written.board.length === 1 && written.board[0].name === 'India',
            JSON.stringify(written.board));
      check(problems, 'the run stops after frames=N', (await page.evaluate(() => Module.orbiclastFrames)) === scene.frames);
      const web = decodePng(await page.screenshot({ type: 'png' }));
      const desktop = decodePng(fs.readFileSync(desktopPng));
      if (process.env.ORBICLAST_WEB_SCREENSHOT) {
        fs.writeFileSync(process.env.ORBICLAST_WEB_SCREENSHOT, await page.screenshot({ type: 'png' }));
        fs.copyFileSync(desktopPng, process.env.ORBICLAST_WEB_SCREENSHOT.replace(/\.png$/, '-desktop.png'));
      }
      if (web.width !== desktop.width || web.height !== desktop.height) {
        problems.push(`pictures of different sizes: page ${web.width}x${web.height}, desktop ${desktop.width}x${desktop.height}`);
      } else {
        const d = pictureDifference(web, desktop);
        console.log(`page against desktop: mean difference ${d.mean.toFixed(2)} per channel, ` +
                    `${(d.far * 100).toFixed(2)} % of pixels off by more than 32`);
        check(problems, 'the page draws the picture the desktop draws',
              d.mean <= kPictureTolerance, `mean difference ${d.mean.toFixed(2)} > ${kPictureTolerance}`);
      }
    } finally {
      problems.push(...own);
      await context.close();
    }
  } catch (error) {
    problems.push(`picture: ${error.stack || error}`);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// A replay script fetched by the page, with the browser's storage refused: the game plays it,
// says once that nothing is kept, and writes the dump.
const kIndiaScript = '0 key 3\n5 press 535 245\n6 release 535 245\n';
// Not a replay: a verb the format does not have.
const kBrokenScript = '0 key 3\n5 jump 535 245\n';

async function answerScripts(page) {
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    const name = new URL(request.url()).pathname;
    const body = name === '/replays/india.txt' ? kIndiaScript : name === '/replays/broken.txt' ? kBrokenScript : null;
    if (body === null) request.continue();
    else request.respond({ status: 200, contentType: 'text/plain', body });
  });
}

async function refuseStorage(page) {
  await page.evaluateOnNewDocument(() => {
    IDBFactory.prototype.open = function () {
      throw new DOMException('access to the Indexed Database API is denied in this context', 'SecurityError');
    };
  });
}

async function withoutWebGl2(page) {
  await page.evaluateOnNewDocument(() => {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
      return type === 'webgl2' ? null : getContext.call(this, type, ...rest);
    };
  });
}

async function scriptWithoutStorage(browser, url, problems) {
  const viewport = { width: 1280, height: 720, deviceScaleFactor: 1 };
  const query = '?script=replays/india.txt&frames=100&fixed-dt=0.04&dump=1';
  const { context, page, problems: own } = await openPage(browser, url, {
    viewport, query, before: async (p) => { await answerScripts(p); await refuseStorage(p); },
  });
  try {
    await page.waitForFunction(() => window.Module && Module.orbiclastStopped,
                               { timeout: kFirstFramesTimeoutMs, polling: 100 });
    const written = JSON.parse(await page.$eval('#orbiclast-dump', (e) => e.textContent));
    check(problems, 'a fetched replay strikes India',
          written.board.length === 1 && written.board[0].name === 'India' &&
          near(written.mesh.maxDisplacement, 0.288, 1e-3), JSON.stringify(written.board));
    const notice = await page.$eval('#orbiclast-notice', (e) => (e.style.display === 'block' ? e.textContent : ''));
    check(problems, 'refused storage is reported on the page', /no storage/.test(notice), notice);
  } catch (error) {
    problems.push(`script without storage: ${error.stack || error}`);
  } finally {
    problems.push(...own);
    await context.close();
  }
}

// A full quota: the first write back fails, the page says so once and the game goes on.
async function fullStorage(browser, url, problems) {
  const viewport = { width: 640, height: 480, deviceScaleFactor: 1 };
  const origin = new URL(url).origin;
  let client = null;
  const { context, page, problems: own } = await openPage(browser, url, {
    viewport,
    before: async (p) => {
      client = await p.target().createCDPSession();
      await client.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 4096 });
    },
  });
  try {
    await waitForFrames(page, 10);
    await page.waitForFunction(() => document.getElementById('orbiclast-notice').style.display === 'block',
                               { timeout: 30000, polling: 100 });
    const notice = await page.$eval('#orbiclast-notice', (e) => e.textContent);
    console.log(`a full quota: "${notice}"`);
    check(problems, 'a full quota is reported on the page', /storage for this page is full/.test(notice), notice);
    const at = await page.evaluate(() => Module.orbiclastFrames);
    await sleep(500);
    check(problems, 'the game goes on with its storage full',
          (await page.evaluate(() => Module.orbiclastFrames)) > at);
  } catch (error) {
    problems.push(`full storage: ${error.stack || error}`);
  } finally {
    problems.push(...own);
    await client.send('Storage.overrideQuotaForOrigin', { origin });
    await context.close();
  }
}

// Pages that cannot start say why, instead of showing a blank canvas.
async function badStarts(browser, url, problems) {
  const cases = [
    { label: 'a malformed script', query: '?script=replays/broken.txt', before: answerScripts,
      says: /replay script is wrong: replays\/broken\.txt:2: unknown command 'jump'/i },
    { label: 'a missing script', query: '?script=replays/none.txt', says: /cannot fetch the replay script replays\/none\.txt: HTTP 404/i },
    { label: 'an unknown planet', query: '?planet=99', says: /address is wrong: planet.*99/i },
    { label: 'an unknown parameter', query: '?speed=2', says: /no parameter named 'speed'/ },
    { label: 'no WebGL 2', query: '', before: withoutWebGl2, says: /needs WebGL 2/ },
  ];
  for (const c of cases) {
    const viewport = { width: 640, height: 480, deviceScaleFactor: 1 };
    const { context, page, problems: own } = await openPage(browser, url, {
      viewport, query: c.query, before: c.before, expectErrors: true,
    });
    try {
      await page.waitForFunction(() => document.getElementById('orbiclast-message').style.display === 'block',
                                 { timeout: 60000, polling: 100 });
      const message = await page.$eval('#orbiclast-message', (e) => e.textContent);
      console.log(`${c.label}: "${message}"`);
      check(problems, `${c.label} is explained on the page`, c.says.test(message), message);
      check(problems, `${c.label} starts no game`, (await page.evaluate(() => Module.orbiclastFrames)) === 0);
    } catch (error) {
      problems.push(`${c.label}: ${error.stack || error}`);
    } finally {
      problems.push(...own);
      await context.close();
    }
  }
}

async function main() {
  const server = await serve(kFolder, 0);
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: kBrowser, headless: true, args });
  const problems = [];
  try {
    const only = (process.env.ORBICLAST_WEB_ONLY || '').split(',').filter(Boolean);
    for (const [name, part] of Object.entries(kParts)) {
      if (!only.length || only.includes(name)) await part(browser, url, problems);
    }
  } catch (error) {
    problems.push(String(error.stack || error));
  } finally {
    await browser.close();
    server.close();
  }
  for (const p of problems) console.error(p);
  console.log(problems.length ? 'FAIL' : 'PASS');
  process.exit(problems.length ? 1 : 0);
}

// Each part may also run on its own: ORBICLAST_WEB_ONLY=phone,picture
const kParts = { phone, desktop, picture: samePicture, script: scriptWithoutStorage, full: fullStorage,
                 bad: badStarts };

main();
