#!/usr/bin/env node
// The browser version's figures, on the cores in ORBICLAST_BENCH_CORES (default 6,7: two
// cores), in Debian's headless chromium (WebGL 2 on its software renderer):
//   transfer size: what a static host sends of the page, gzip and brotli
//   first game frame: a first visit (empty cache), median of 3 loads
//   start from cache: later visits (the service worker's cache), median of 3 loads
//   fps web WxH high earth: N (desktop M, ratio R), at 1280x720 and 390x844; the desktop is
//     build/orbiclast in the X display $DISPLAY (default :77) on the same cores
//   beam laser wasm/native: ratio R, the held beam's frame on a 320k-triangle planet
//     (bench/web/BeamCase.cpp, built natively as build/bench/beam_case and to WebAssembly as
//     build-web/beam_case.js)
// Run by tools/build.sh bench after the native benchmarks, or alone:
//   node bench/web/bench.js [build-web folder] [build folder]
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');

const kRoot = path.join(__dirname, '..', '..');
const kPage = path.resolve(process.argv[2] || path.join(kRoot, 'build-web'));
const kBuild = path.resolve(process.argv[3] || path.join(kRoot, 'build'));
const kCores = process.env.ORBICLAST_BENCH_CORES || '6,7';
const kBrowser = process.env.ORBICLAST_CHROMIUM || '/usr/bin/chromium';
const kDisplay = process.env.DISPLAY || ':77';
const kLoads = 3;
const kFpsSeconds = 8;
const kSizes = [[1280, 720], [390, 844]];

const puppeteer = require(path.join(kRoot, 'tools', 'web', 'node_modules', 'puppeteer-core'));
const { serve } = require(path.join(kRoot, 'tools', 'web', 'serve.js'));

const mb = (bytes) => (bytes / 1e6).toFixed(2);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function transferSize() {
  let raw = 0, gzip = 0, brotli = 0;
  for (const file of ['index.wasm', 'index.data', 'index.js', 'index.worker.js', 'index.html', 'sw.js']) {
    const bytes = fs.readFileSync(path.join(kPage, file));
    raw += bytes.length;
    gzip += zlib.gzipSync(bytes, { level: 9 }).length;
    brotli += zlib.brotliCompressSync(bytes, {
      params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
    }).length;
  }
  console.log(`transfer size (wasm + data + js + html): gzip ${mb(gzip)} MB, brotli ${mb(brotli)} MB, ` +
              `uncompressed ${mb(raw)} MB (target <= 10 MB)`);
}

// chromium on the bench's cores: puppeteer puts its own arguments first, so through a wrapper.
function pinnedBrowser() {
  const wrapper = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'orbiclast-bench-')), 'chromium');
  fs.writeFileSync(wrapper, `#!/bin/sh\nexec taskset -c ${kCores} ${kBrowser} "$@"\n`, { mode: 0o755 });
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: wrapper, headless: true, args });
}

// Seconds from the start of navigation to the game's first frame, and to the moment the page's
// runtime had started (the rest is the game's own start: its assets and scene).
async function firstFrame(page, url) {
  await page.evaluateOnNewDocument(() => {
    const poll = setInterval(() => {
      if (window.Module && Module.calledRun && !window.orbiclastRunAt) window.orbiclastRunAt = performance.now();
      if (window.orbiclastRunAt) clearInterval(poll);
    }, 5);
  });
  await page.goto(url);
  await page.waitForFunction(() => window.Module && Module.orbiclastFrames >= 1,
                             { timeout: 120000, polling: 'raf' });
  return page.evaluate(() => ({ frame: performance.now() / 1000, runtime: (window.orbiclastRunAt || 0) / 1000 }));
}

async function startTimes(browser, url) {
  const cold = [], warm = [];
  for (let i = 0; i < kLoads; ++i) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1 });
    cold.push(await firstFrame(page, url));
    // The service worker has the page once its cache holds every file; the game's asset cache
    // is kept once every asset is made and the browser's storage written back.
    await page.waitForFunction(async () => {
      const names = await caches.keys();
      const s = Module.webStorage;
      return names.length > 0 && (await (await caches.open(names[0])).keys()).length >= 9 &&
             Module.orbiclastAssetsComplete && s && !s.dirty && !s.busy && !s.timer;
    }, { timeout: 60000, polling: 200 });
    warm.push(await firstFrame(page, url));
    await context.close();
  }
  const report = (what, times, target) => {
    const frames = times.map((t) => t.frame);
    console.log(`${what}: ${median(frames).toFixed(2)} s (median of ${kLoads}: ` +
                `${frames.map((t) => t.toFixed(2)).join(', ')}; runtime started after ` +
                `${median(times.map((t) => t.runtime)).toFixed(2)} s; target <= ${target} s)`);
  };
  report(`first game frame after load (first visit, cores ${kCores})`, cold, 4);
  report('start from the browser\'s cache', warm, 1.5);
}

async function webFps(browser, url, width, height) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: 1 });
  await firstFrame(page, url);
  await new Promise((resolve) => setTimeout(resolve, 3000));
  const rate = await page.evaluate((seconds) => new Promise((resolve) => {
    const f0 = Module.orbiclastFrames, t0 = performance.now();
    setTimeout(() => resolve((Module.orbiclastFrames - f0) / ((performance.now() - t0) / 1000)), seconds * 1000);
  }), kFpsSeconds);
  await context.close();
  return rate;
}

// The desktop build's frame rate in a window of this size: the difference of two runs of
// different lengths, so that the start-up drops out.
function desktopFps(width, height) {
  const game = path.join(kBuild, 'orbiclast');
  if (!fs.existsSync(game)) return null;
  const run = (frames) => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orbiclast-bench-data-'));
    const started = process.hrtime.bigint();
    execFileSync('taskset', ['-c', kCores, game, '--frames', String(frames), '--width', String(width),
                             '--height', String(height), '--quality', 'high', '--seed', '1',
                             '--data-dir', dir],
                 { env: { ...process.env, DISPLAY: kDisplay }, stdio: 'ignore' });
    fs.rmSync(dir, { recursive: true, force: true });
    return Number(process.hrtime.bigint() - started) / 1e9;
  };
  const short = run(60);
  const long = run(60 + 60 * kFpsSeconds);
  return (60 * kFpsSeconds) / (long - short);
}

function beamRatio() {
  const native = path.join(kBuild, 'bench', 'beam_case');
  const wasm = path.join(kPage, 'beam_case.js');
  if (!fs.existsSync(native) || !fs.existsSync(wasm)) {
    console.log('beam laser wasm/native: not built (cmake --build build --target beam_case; ' +
                'cmake --build build-web --target beam_case)');
    return;
  }
  const time = (command, args) => {
    const out = execFileSync('taskset', ['-c', kCores, command, ...args]).toString();
    const found = /beam laser 320k: ([0-9.]+) us per frame/.exec(out);
    if (!found) throw new Error(`no figure in: ${out}`);
    return Number(found[1]);
  };
  const n = time(native, ['6000']);
  // This emscripten loads its module through fetch where node has one, which cannot read files.
  const w = time(process.execPath, ['--no-experimental-fetch', wasm, '6000']);
  console.log(`beam laser wasm/native: ratio ${(n / w).toFixed(2)} (wasm ${w.toFixed(2)} us, ` +
              `native ${n.toFixed(2)} us per frame; target >= 0.4)`);
}

// ORBICLAST_BENCH_ONLY=start measures the start times alone.
async function main() {
  const startOnly = process.env.ORBICLAST_BENCH_ONLY === 'start';
  if (!startOnly) {
    transferSize();
    beamRatio();
  }
  const server = await serve(kPage, 0);
  const url = `http://127.0.0.1:${server.address().port}/index.html?seed=1`;
  const browser = await pinnedBrowser();
  try {
    await startTimes(browser, url);
    if (startOnly) return;
    for (const [width, height] of kSizes) {
      const web = await webFps(browser, url, width, height);
      const desktop = desktopFps(width, height);
      const versus = desktop ? `desktop ${desktop.toFixed(1)}, ratio ${(web / desktop).toFixed(2)}` : 'no desktop build';
      console.log(`fps web ${width}x${height} high earth: ${web.toFixed(1)} (${versus})`);
    }
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
