#!/usr/bin/env node
// Loads the built page in Debian's chromium (headless, WebGL 2 on its software renderer), waits
// for the game's first frames and checks the screenshot: a planet's disc in the middle of a
// dark sky. Exit status 0 when it passes.
//   node tools/web/browser.test.js [build-web folder]
'use strict';
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');
const { serve } = require('./serve.js');

const kFolder = path.resolve(process.argv[2] || path.join(__dirname, '..', '..', 'build-web'));
const kBrowser = process.env.ORBICLAST_CHROMIUM || '/usr/bin/chromium';
const kFirstFramesTimeoutMs = 180000;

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
// at most `rows` from the middle one (all fractions of the picture's height).
function litShare(image, from, to, rows = 1) {
  const { width, height, pixels } = image;
  let lit = 0, all = 0;
  for (let y = 0; y < height; y += 2) {
    for (let x = 0; x < width; x += 2) {
      const r = Math.hypot(x - width / 2, y - height / 2) / height;
      if (r < from || r >= to || Math.abs(y - height / 2) > rows * height) continue;
      const i = (y * width + x) * 4;
      ++all;
      if (pixels[i] + pixels[i + 1] + pixels[i + 2] > 60) ++lit;
    }
  }
  return all ? lit / all : 0;
}

async function main() {
  const server = await serve(kFolder, 0);
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: kBrowser, headless: true, args });
  const problems = [];
  try {
    const page = await browser.newPage();
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    page.on('console', (message) => {
      if (message.type() === 'error') problems.push(`console: ${message.text()}`);
      if (process.env.ORBICLAST_WEB_VERBOSE) console.log(`[page] ${message.text()}`);
    });
    await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1 });
    const started = Date.now();
    await page.goto(url);
    await page.waitForFunction(() => window.Module && Module.orbiclastFrames >= 10,
                               { timeout: kFirstFramesTimeoutMs, polling: 100 });
    console.log(`first game frames after ${((Date.now() - started) / 1000).toFixed(1)} s`);
    const shot = decodePng(await page.screenshot({ type: 'png' }));
    if (process.env.ORBICLAST_WEB_SCREENSHOT) {
      require('fs').writeFileSync(process.env.ORBICLAST_WEB_SCREENSHOT,
                                  await page.screenshot({ type: 'png' }));
    }
    // At 1280x720 the planet's disc reaches about a third of the height from the centre; the
    // sky beside it (left and right, clear of the moon and the tool bar) is dark.
    const disc = litShare(shot, 0, 0.25);
    const sky = litShare(shot, 0.36, 0.42, 0.15);
    console.log(`lit share: disc ${disc.toFixed(2)}, sky ${sky.toFixed(2)}`);
    if (shot.width !== 1280 || shot.height !== 720) problems.push(`screenshot ${shot.width}x${shot.height}`);
    // The sun stands to one side: the night edge of the disc may be darker than the sky's
    // threshold.
    if (disc < 0.8) problems.push(`the planet's disc is not drawn (lit share ${disc.toFixed(2)})`);
    if (sky > 0.2) problems.push(`the sky around the planet is not dark (lit share ${sky.toFixed(2)})`);
  } catch (error) {
    problems.push(String(error));
  } finally {
    await browser.close();
    server.close();
  }
  for (const p of problems) console.error(p);
  console.log(problems.length ? 'FAIL' : 'PASS');
  process.exit(problems.length ? 1 : 0);
}

main();
