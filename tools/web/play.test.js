#!/usr/bin/env node
// Plays every tool and opens every panel of the built page as a phone does (390x844, touch
// only), in Debian's headless chromium: each tool is picked by a tap on its button in the tool
// bar and used on the planet (taps, or beams held and dragged), its effect read from the state
// dump; each panel of the top bar (behind More where the row is too short) opens on the screen
// and its own Close button shuts it. The page must never stall the browser for long (long
// tasks), and must log no error. Exit status 0 when it passes.
//   node tools/web/play.test.js [build-web folder]
'use strict';
const path = require('path');
const puppeteer = require('puppeteer-core');
const { serve } = require('./serve.js');

const kFolder = path.resolve(process.argv[2] || path.join(__dirname, '..', '..', 'build-web'));
const kBrowser = process.env.ORBICLAST_CHROMIUM || '/usr/bin/chromium';
const kViewport = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
// India in the default view, in CSS pixels; the drags stay on the planet's disc.
const kIndia = { x: 120, y: 313 };
const kAcross = { from: { x: 150, y: 360 }, to: { x: 250, y: 460 } };
// The longest the page may keep the browser busy at once (ms), from load through play: the
// first frames on the software renderer and the skull's morph measured up to 130. Opening
// Share takes the screenshot and writes its PNG in one frame: measured 160.
const kLongestTaskMs = 250;
const kLongestShareTaskMs = 400;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function check(problems, label, ok, detail = '') {
  if (!ok) problems.push(`${label}${detail ? `: ${detail}` : ''}`);
}

class Phone {
  constructor(page) {
    this.page = page;
  }

  // What the player does now, as the long tasks say it.
  async doing(what) {
    await this.page.evaluate((w) => { window.orbiclastDoing = w; }, what);
  }

  async dump() {
    return JSON.parse(await this.page.evaluate(() => window.orbiclastDump()));
  }

  // Polls the dump until `test` holds; the last dump either way.
  async waitFor(test, timeoutMs = 20000) {
    const until = Date.now() + timeoutMs;
    for (;;) {
      const dump = await this.dump();
      if (test(dump) || Date.now() > until) return dump;
      await sleep(100);
    }
  }

  // A button the dump lists (at the canvas's pixels), in CSS pixels: its box and its middle.
  static button(dump, name) {
    const item = dump.ui.items.find((i) => i.kind === 'button' && i.name === name);
    if (!item) return null;
    const scale = dump.ui.window[0] / kViewport.width;
    const [x, y, w, h] = item.rect.map((v) => v / scale);
    return { x: x + w / 2, y: y + h / 2, box: { x, y, w, h } };
  }

  async tap(point) {
    await this.page.touchscreen.tap(point.x, point.y);
    await sleep(150);
  }

  // Taps a button where the screen shows it; false when it is not on the screen.
  async press(name) {
    const at = Phone.button(await this.dump(), name);
    if (!at) return false;
    await this.tap(at);
    return true;
  }

  // One finger down at `from`, dragged to `to` over `ms`; `during` reads the page before the
  // finger lifts.
  async hold({ from, to }, ms, during) {
    const client = await this.page.target().createCDPSession();
    const steps = Math.max(1, Math.round(ms / 60));
    const at = (k) => [{ id: 0, x: from.x + ((to.x - from.x) * k) / steps, y: from.y + ((to.y - from.y) * k) / steps }];
    await client.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(0) });
    for (let k = 1; k <= steps; ++k) {
      await sleep(60);
      await client.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(k) });
    }
    const seen = during ? await during() : null;
    await client.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await client.detach();
    await sleep(200);
    return seen;
  }
}

const kinds = (dump, kind) => dump.markers.filter((m) => m.kind === kind).length;
const depth = (dump) => dump.mesh.maxDisplacement;

// Selects a tool by its button in the tool bar.
async function pick(phone, label, name, problems) {
  await phone.doing(label);
  const pressed = await phone.press(label);
  const dump = await phone.waitFor((d) => d.selectedTool === name, 5000);
  check(problems, `a tap on ${label} selects ${name}`, pressed && dump.selectedTool === name,
        pressed ? dump.selectedTool : 'no such button on the screen');
  return dump;
}

// A beam held on the planet and dragged: it shows while held, then lays its markers.
async function beam(phone, label, name, kind, problems, across = kAcross) {
  const before = await pick(phone, label, name, problems);
  const held = await phone.hold(across, 1200, () => phone.dump());
  check(problems, `the ${label} shows while held`,
        held.beams.length === 1 && held.beams[0].kind === kind, JSON.stringify(held.beams));
  const after = await phone.waitFor((d) => d.beams.length === 0, 5000);
  check(problems, `the ${label} ends when the finger lifts`, after.beams.length === 0);
  return { before, after };
}

async function tools(phone, problems) {
  // Water and oxygen change nothing on the planet.
  for (const [label, name] of [['Water', 'WATER'], ['Oxygen', 'OXYGEN']]) {
    const before = await pick(phone, label, name, problems);
    await phone.tap(kIndia);
    await sleep(500);
    const after = await phone.dump();
    check(problems, `a tap with ${label} changes nothing`,
          after.markers.length === before.markers.length && depth(after) === depth(before) &&
          after.beams.length === 0 && after.attackers.length === 0 &&
          after.projectiles.missiles + after.projectiles.bombs === 0,
          JSON.stringify({ markers: after.markers.length, depth: depth(after) }));
  }

  // A bomb lands with a flash and a thud: no crater, marker or casualty.
  await pick(phone, 'Bomb', 'BOMB', problems);
  await phone.tap(kIndia);
  let dump = await phone.waitFor((d) => d.projectiles.bombs > 0, 3000);
  check(problems, 'a tap with the bomb throws one', dump.projectiles.bombs === 1, JSON.stringify(dump.projectiles));
  dump = await phone.waitFor((d) => d.projectiles.bombs === 0, 15000);
  check(problems, 'the bomb lands and leaves the planet as it was',
        dump.projectiles.bombs === 0 && depth(dump) === 0 && dump.markers.length === 0 && dump.board.length === 0,
        JSON.stringify({ projectiles: dump.projectiles, depth: depth(dump), markers: dump.markers.length }));

  await pick(phone, 'Rocket', 'ROCKET', problems);
  await phone.tap(kIndia);
  dump = await phone.waitFor((d) => d.projectiles.missileImpacts > 0 && d.board.length > 0);
  check(problems, 'the rocket digs its crater 0.288 deep on India',
        Math.abs(depth(dump) - 0.288) <= 1e-3 && kinds(dump, 'rocket') === 1 && dump.board[0]?.name === 'India',
        JSON.stringify({ depth: depth(dump), markers: dump.markers, board: dump.board }));

  // The repair beam over the crater takes the damage back, marker and all.
  const repaired = await beam(phone, 'Repair', 'REPAIR', 'repair', problems,
                              { from: kIndia, to: { x: kIndia.x + 6, y: kIndia.y + 6 } });
  check(problems, 'the repair beam fills the crater and clears its marker',
        depth(repaired.after) < 0.288 - 0.1 && kinds(repaired.after, 'rocket') === 0,
        JSON.stringify({ depth: depth(repaired.after), markers: repaired.after.markers }));

  for (const [label, name, kind] of [['Laser', 'LASER', 'laser'], ['Ice Laser', 'ICE_LASER', 'ice'],
                                     ['Water Laser', 'WATER_LASER', 'water']]) {
    const { before, after } = await beam(phone, label, name, kind, problems);
    check(problems, `the ${label} marks its track`, kinds(after, kind) >= 2,
          JSON.stringify(after.markers.map((m) => m.kind)));
    check(problems, `the ${label} burns into the planet`, depth(after) > 0 && after.mesh.maxDisplacement >= depth(before),
          String(depth(after)));
  }

  await pick(phone, 'Alien Ship', 'ALLIEN_SHIP', problems);
  await phone.tap(kIndia);
  dump = await phone.waitFor((d) => d.attackers.some((a) => a.kind === 'ship'), 3000);
  check(problems, 'the alien ship flies in', dump.attackers.some((a) => a.kind === 'ship'), JSON.stringify(dump.attackers));
  dump = await phone.waitFor((d) => kinds(d, 'ship') > 0, 20000);
  check(problems, 'the alien ship lasers its ring', kinds(dump, 'ship') > 0, JSON.stringify(dump.attackers));

  await pick(phone, 'Skull', 'SKULL', problems);
  await phone.tap(kIndia);
  dump = await phone.waitFor((d) => d.attackers.some((a) => a.kind === 'skull'), 3000);
  check(problems, 'the skull flies in', dump.attackers.some((a) => a.kind === 'skull'), JSON.stringify(dump.attackers));
  dump = await phone.waitFor((d) => d.isSkull, 90000);
  check(problems, 'the skull turns the planet into a skull', dump.isSkull,
        JSON.stringify(dump.attackers.filter((a) => a.kind === 'skull').map((a) => a.state)));
}

// Every box of `names` lies on the screen.
function onScreen(dump, names) {
  const [w, h] = dump.ui.window.map((v) => v / (dump.ui.window[0] / kViewport.width));
  return names.every((name) => {
    const at = Phone.button(dump, name);
    return at && at.box.x >= 0 && at.box.y >= 0 && at.box.x + at.box.w <= w && at.box.y + at.box.h <= h;
  });
}

// Each panel: how the dump tells it is open, the button that closes it, and the buttons it
// shows. `from` opens the panel its opener sits in first.
const kPanels = [
  { opener: 'Planets', open: (d) => d.menu.opened, close: 'Close', shows: ['Planet 0', 'Planet 12'] },
  { opener: 'Roadmap', open: (d) => d.menu.roadmapVisible, close: 'Close', shows: ['Vote 1', 'Vote 3'] },
  { opener: 'Settings', open: (d) => d.menu.settingsVisible, close: 'Close', shows: ['Quality', 'History'] },
  { opener: 'History', from: 'Settings', open: (d) => d.history.panel.open, close: 'Close', shows: [] },
  { opener: 'Share', open: (d) => d.share.dialogOpen, close: 'Cancel', shows: ['Save clip', 'Share picture', 'Copy picture'] },
  { opener: 'Lab', open: (d) => d.ui.items.some((i) => i.name === 'Lab sphere-uv'), close: 'Close',
    shows: ['Lab marching-cubes', 'Lab hit-triangles'] },
];

async function panels(phone, problems) {
  for (const panel of kPanels) {
    await phone.doing(panel.opener);
    if (panel.from) await phone.press(panel.from);
    // Behind More where the top row has no room for it.
    let dump = await phone.dump();
    if (!Phone.button(dump, panel.opener) && (await phone.press('More'))) {
      dump = await phone.waitFor((d) => Phone.button(d, panel.opener), 3000);
      check(problems, `More shows ${panel.opener} on the screen`, onScreen(dump, [panel.opener]));
    }
    const pressed = await phone.press(panel.opener);
    dump = await phone.waitFor(panel.open, 5000);
    check(problems, `${panel.opener} opens`, pressed && panel.open(dump),
          pressed ? '' : 'its button is not on the screen');
    if (!panel.open(dump)) continue;
    check(problems, `${panel.opener} shows on the screen with its ${panel.close}`,
          onScreen(dump, [panel.close, ...panel.shows]),
          JSON.stringify(dump.ui.items.filter((i) => i.kind === 'button').map((i) => [i.name, i.rect])));
    await phone.press(panel.close);
    dump = await phone.waitFor((d) => !panel.open(d), 5000);
    check(problems, `${panel.opener}'s ${panel.close} shuts it`, !panel.open(dump));
    if (panel.from) {
      await phone.press('Close');
      await phone.waitFor((d) => !d.menu.settingsVisible, 5000);
    }
  }
}

async function main() {
  const server = await serve(kFolder, 0);
  const url = `http://127.0.0.1:${server.address().port}/index.html?seed=3`;
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: kBrowser, headless: true, args });
  const problems = [];
  try {
    const page = await browser.newPage();
    await page.setBypassServiceWorker(true);
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    page.on('console', (message) => {
      if (message.type() === 'error') problems.push(`console: ${message.text()}`);
      if (process.env.ORBICLAST_WEB_VERBOSE) console.log(`[page] ${message.text()}`);
    });
    // Long tasks from the page's first script on, with the game frame each began in.
    await page.evaluateOnNewDocument(() => {
      window.orbiclastLongTasks = [];
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) {
          window.orbiclastLongTasks.push({ at: Math.round(e.startTime), ms: Math.round(e.duration),
                                           frame: window.Module ? Module.orbiclastFrames : 0,
                                           doing: window.orbiclastDoing || 'start' });
        }
      }).observe({ type: 'longtask', buffered: true });
    });
    await page.setViewport(kViewport);
    await page.goto(url);
    await page.waitForFunction(() => window.Module && Module.orbiclastFrames >= 10, { timeout: 180000, polling: 100 });
    const phone = new Phone(page);
    // Each stage may also run alone: ORBICLAST_WEB_ONLY=panels
    const only = (process.env.ORBICLAST_WEB_ONLY || '').split(',').filter(Boolean);
    const stages = [['panels', panels], ['tools', tools]];
    for (const [name, stage] of stages) {
      if (only.length && !only.includes(name)) continue;
      try {
        await stage(phone, problems);
      } catch (error) {
        problems.push(`${name}: ${error.stack || error}`);
      }
    }
    const tasks = await page.evaluate(() => window.orbiclastLongTasks);
    const longest = [...tasks].sort((a, b) => b.ms - a.ms).slice(0, 5);
    console.log(`long tasks: ${tasks.length}, longest ${longest.map((t) => `${t.ms} ms (${t.doing}, frame ${t.frame})`).join(', ') || 'none'}`);
    check(problems, `no task of the page takes over ${kLongestTaskMs} ms (${kLongestShareTaskMs} opening Share)`,
          tasks.every((t) => t.ms <= (t.doing === 'Share' ? kLongestShareTaskMs : kLongestTaskMs)),
          JSON.stringify(longest));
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

main();
