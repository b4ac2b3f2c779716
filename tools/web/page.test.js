#!/usr/bin/env node
// The page around the game, in Debian's chromium: served as a plain static host serves it (no
// isolation headers), the service worker makes it cross-origin isolated with one reload; the
// manifest and its icons load; Share and Save clip fall back to downloads, Copy puts the
// picture on the clipboard; once visited, the
// page starts with the server gone. Exit status 0 when it passes.
//   node tools/web/page.test.js [build-web folder]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { serve } = require('./serve.js');

const kFolder = path.resolve(process.argv[2] || path.join(__dirname, '..', '..', 'build-web'));
const kBrowser = process.env.ORBICLAST_CHROMIUM || '/usr/bin/chromium';
const kTimeoutMs = 120000;

const problems = [];
function check(ok, what) {
  if (!ok) problems.push(what);
  return ok;
}

// Polls `test` in the page until it holds; the page may reload meanwhile.
async function until(page, test, what, timeoutMs = kTimeoutMs, ...args) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    try {
      const value = await page.evaluate(test, ...args);
      if (value) return value;
    } catch (e) {
      // The context goes away while the page reloads.
    }
    if (Date.now() > end) throw new Error(`timed out: ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

async function untilFile(folder, pattern, what, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const found = fs.readdirSync(folder).filter((f) => pattern.test(f));
    if (found.length) return path.join(folder, found[0]);
    if (Date.now() > end) throw new Error(`timed out: ${what} (folder holds ${fs.readdirSync(folder).join(', ') || 'nothing'})`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

function pngSize(bytes) {
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  if (bytes.length < 24 || !bytes.subarray(0, 8).equals(signature)) return null;
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

const press = (page, name) => page.evaluate((n) => Module.ccall('orbiclastPress', 'number', ['string'], [n]), name);
const frames = (page) => page.evaluate(() => Module.orbiclastFrames);
async function framesLater(page, count) {
  const now = await frames(page);
  await until(page, (n) => Module.orbiclastFrames >= n, `${count} more frames`, kTimeoutMs, now + count);
}
// The share part of the state dump, where the page offers it.
const shareDump = (page) => page.evaluate(() => (typeof window.orbiclastDump === 'function'
  ? JSON.parse(window.orbiclastDump()).share : null));

async function firstVisit(page, url) {
  const started = Date.now();
  await page.goto(url);
  await until(page, () => window.crossOriginIsolated && window.Module && Module.orbiclastFrames >= 3,
              'the first game frames of an isolated page');
  console.log(`isolated through the service worker, first frames after ${((Date.now() - started) / 1000).toFixed(1)} s`);
  check(await page.evaluate(() => !!navigator.serviceWorker.controller), 'the service worker does not control the page');
}

async function manifestAndIcons(page) {
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel=manifest]');
    const response = await fetch(link.href);
    const body = await response.json();
    const icons = [];
    for (const icon of body.icons || []) {
      const image = new Image();
      image.src = new URL(icon.src, link.href).href;
      await image.decode();
      icons.push({ sizes: icon.sizes, type: icon.type, width: image.naturalWidth, height: image.naturalHeight });
    }
    return { type: response.headers.get('Content-Type'), body, icons };
  });
  check(/manifest\+json/.test(manifest.type), `the manifest is served as ${manifest.type}`);
  check(manifest.body.name === 'Orbiclast' && manifest.body.display === 'standalone' &&
        manifest.body.orientation === 'any', `manifest: ${JSON.stringify(manifest.body)}`);
  for (const size of [192, 512]) {
    const icon = manifest.icons.find((i) => i.sizes === `${size}x${size}`);
    check(icon && icon.type === 'image/png' && icon.width === size && icon.height === size,
          `icon ${size}: ${JSON.stringify(icon)}`);
  }
}

async function shareDownloads(page, downloads) {
  check(await press(page, 'Share'), 'no Share button');
  await framesLater(page, 3);
  check(await press(page, 'Share picture'), 'the share dialog has no "Share picture"');
  const file = await untilFile(downloads, /^Orbiclast .*\.png$/, 'the shared picture downloaded');
  const size = pngSize(fs.readFileSync(file));
  check(size && size.width === 1280 && size.height === 720, `the download ${path.basename(file)} is ${JSON.stringify(size)}, not a 1280x720 PNG`);
  await framesLater(page, 2);
  const share = await shareDump(page);
  if (share) {
    check(share.lastResult === 'Shared' && share.lastTarget === 'download' && !share.dialogOpen,
          `share in the dump: ${JSON.stringify(share)}`);
  }
  console.log(`Share downloaded ${path.basename(file)} (${size && `${size.width}x${size.height}`})`);

  // Copy: the picture on the clipboard, read back (the test's browser grants the permission).
  check(await press(page, 'Share'), 'no Share button');
  await framesLater(page, 3);
  check(await press(page, 'Copy picture'), 'the share dialog has no "Copy picture"');
  const copied = await until(page, async () => {
    try {
      const items = await navigator.clipboard.read();
      const item = items.find((i) => i.types.includes('image/png'));
      if (!item) return null;
      const bitmap = await createImageBitmap(await item.getType('image/png'));
      return { width: bitmap.width, height: bitmap.height };
    } catch (e) {
      return null;
    }
  }, 'the picture on the clipboard', 20000);
  check(copied.width === 1280 && copied.height === 720, `the clipboard holds a ${copied.width}x${copied.height} picture`);
  console.log(`Copy put a ${copied.width}x${copied.height} picture on the clipboard`);

  // The clip: recorded for its 6 seconds with the dialog out of the way, then downloaded.
  check(await press(page, 'Share'), 'no Share button');
  await framesLater(page, 3);
  check(await press(page, 'Save clip'), 'the share dialog has no "Save clip"');
  const clip = await untilFile(downloads, /^Orbiclast .*\.webm$/, 'the clip downloaded', 30000);
  const head = fs.readFileSync(clip).subarray(0, 4);
  check(head.equals(Buffer.from([0x1a, 0x45, 0xdf, 0xa3])), `the clip ${path.basename(clip)} is not a WebM file`);
  console.log(`Save clip downloaded ${path.basename(clip)} (${fs.statSync(clip).size} bytes)`);
}

async function offlineStart(page, server, url) {
  // Every file in the worker's cache before the network goes.
  await until(page, async () => {
    const names = await caches.keys();
    const cache = names.length && await caches.open(names.find((n) => n.startsWith('orbiclast-')));
    return cache && (await cache.keys()).length >= 9;
  }, 'the page in the service worker\'s cache');
  server.closeAllConnections();
  await new Promise((resolve) => server.close(resolve));
  await page.setOfflineMode(true);
  const started = Date.now();
  await page.goto(url);
  await until(page, () => window.crossOriginIsolated && window.Module && Module.orbiclastFrames >= 3,
              'the first game frames offline');
  console.log(`offline start: first frames after ${((Date.now() - started) / 1000).toFixed(1)} s`);
}

async function main() {
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'orbiclast-downloads-'));
  const server = await serve(kFolder, 0, { isolation: false });
  const url = `http://127.0.0.1:${server.address().port}/index.html?seed=1`;
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: kBrowser, headless: true, args });
  try {
    const page = await browser.newPage();
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    page.on('console', (message) => {
      if (process.env.ORBICLAST_WEB_VERBOSE) console.log(`[page] ${message.text()}`);
    });
    await browser.defaultBrowserContext().overridePermissions(new URL(url).origin,
                                                              ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    const cdp = await page.target().createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1 });
    await firstVisit(page, url);
    await manifestAndIcons(page);
    await shareDownloads(page, downloads);
    await offlineStart(page, server, url);
  } catch (error) {
    problems.push(String(error));
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(downloads, { recursive: true, force: true });
  }
  for (const p of problems) console.error(p);
  console.log(problems.length ? 'FAIL' : 'PASS');
  process.exit(problems.length ? 1 : 0);
}

main();
