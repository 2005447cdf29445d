// The browser tests' parts: the real score server serving the web build,
// Debian's Chromium driven through the DevTools protocol, the native game
// run headless under a script, and a reader for the PNG shots it writes.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../..');
// The web build, and the desktop build whose kelo.dat it packs.
export const webBuild = process.env.KELO_WEB_BUILD || path.join(root, 'build/web');
export const nativeBuild = process.env.KELO_NATIVE_BUILD || path.join(root, 'build/asan');
export const CANVAS_WIDTH = 240;
export const CANVAS_HEIGHT = 320;

export function tempFolder(tag) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `kelo-web-${tag}-`));
}

// kelo-score-server on a free loopback port with the web build (or another
// folder of pages: the benchmark's) at /play/.
export async function startScoreServer(playFolder = webBuild) {
  const folder = tempFolder('server');
  const server = spawn(path.join(nativeBuild, 'kelo-score-server'),
    ['--listen', '127.0.0.1:0', '--db', path.join(folder, 'scores.db'), '--play', playFolder],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  const port = await new Promise((resolve, reject) => {
    let seen = '';
    server.stdout.on('data', (chunk) => {
      seen += chunk;
      const found = /listening on [0-9.]+:(\d+)/.exec(seen);
      if (found) resolve(Number(found[1]));
    });
    server.on('exit', (code) => reject(new Error(`kelo-score-server ended (${code}) before listening`)));
  });
  return {
    port,
    url: `http://127.0.0.1:${port}`,
    stop: () => new Promise((resolve) => {
      server.once('exit', () => { fs.rmSync(folder, { recursive: true, force: true }); resolve(); });
      server.kill('SIGTERM');
    }),
  };
}

// Headless Chromium from Debian, with nothing that reaches beyond loopback.
export async function startBrowser() {
  const profile = tempFolder('chromium');
  const browser = await puppeteer.launch({
    executablePath: process.env.KELO_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--autoplay-policy=no-user-gesture-required'],
  });
  return {
    browser,
    close: async () => { await browser.close(); fs.rmSync(profile, { recursive: true, force: true }); },
  };
}

// What most tests start from: a score server of their own serving the
// game, headless Chromium, and one page (of `viewport` size, none: the
// browser's own) whose uncaught errors gather in `errors`. The server and
// the browser go when test `t` ends.
export async function startGamePage(t, viewport = { width: 480, height: 640 }) {
  const server = await startScoreServer();
  t.after(server.stop);
  const chromium = await startBrowser();
  t.after(chromium.close);
  const page = await chromium.browser.newPage();
  if (viewport) await page.setViewport(viewport);
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  return { server, chromium, page, errors };
}

// Waits for the game's first presented canvas and reads it, with the
// page's own timings.
export async function firstFrame(page) {
  await page.waitForFunction(() => window.Module && Module.keloFirstFrameMs > 0, { timeout: 60000 });
  return page.evaluate((width, height) => {
    const pointer = Module._kelo_web_pixels(1);
    const pixels = Array.from(Module.HEAPU16.subarray(pointer >> 1, (pointer >> 1) + width * height));
    const resources = performance.getEntriesByType('resource').map((entry) => ({
      name: entry.name, transferred: entry.transferSize, encoded: entry.encodedBodySize, decoded: entry.decodedBodySize,
    }));
    return { pixels, firstFrameMs: Module.keloFirstFrameMs, resources };
  }, CANVAS_WIDTH, CANVAS_HEIGHT);
}

// The native game run headless in a fresh program folder (kelo.dat and the
// sounds linked in) under a script; answers the folder.
export function runNative(scriptLines) {
  const home = tempFolder('native');
  fs.symlinkSync(path.join(nativeBuild, 'kelo.dat'), path.join(home, 'kelo.dat'));
  fs.symlinkSync(path.join(nativeBuild, 'sound'), path.join(home, 'sound'));
  fs.writeFileSync(path.join(home, 'script.txt'), scriptLines.join('\n') + '\n');
  const run = spawnSync(path.join(nativeBuild, 'kelo'),
    ['--headless', '--home', home, '--script', path.join(home, 'script.txt')],
    { cwd: home, encoding: 'utf8', timeout: 120000 });
  if (run.status !== 0) throw new Error(`native kelo ended ${run.status}: ${run.stderr}`);
  return home;
}

// A PNG of 8-bit RGB (as the headless driver writes them) as RGB565
// pixels: each 8-bit value widened from 5 or 6 bits, so the narrowing is
// exact.
export function readPng565(file) {
  const bytes = fs.readFileSync(file);
  if (bytes.readUInt32BE(0) !== 0x89504e47) throw new Error(`${file}: not a PNG`);
  let offset = 8, width = 0, height = 0, colourType = -1, depth = 0;
  const data = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('latin1', offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4); depth = body[8]; colourType = body[9];
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  if (depth !== 8 || (colourType !== 2 && colourType !== 6)) throw new Error(`${file}: not 8-bit RGB`);
  const channels = colourType === 6 ? 4 : 3;
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const left = x >= channels ? rows[y * stride + x - channels] : 0;
      const up = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const upLeft = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      let value = line[x];
      if (filter === 1) value += left;
      else if (filter === 2) value += up;
      else if (filter === 3) value += (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft, pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
        value += pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      rows[y * stride + x] = value & 0xff;
    }
  }
  const pixels = new Array(width * height);
  for (let i = 0; i < width * height; ++i) {
    const r = rows[i * channels], g = rows[i * channels + 1], b = rows[i * channels + 2];
    pixels[i] = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
  }
  return { width, height, pixels };
}

// Where two canvases differ first, for a readable failure.
export function firstDifference(a, b) {
  for (let i = 0; i < Math.max(a.length, b.length); ++i) {
    if (a[i] !== b[i]) return { x: i % CANVAS_WIDTH, y: Math.floor(i / CANVAS_WIDTH), a: a[i], b: b[i] };
  }
  return null;
}

// The screens' indices, as the game numbers them.
export const SCREEN = { MAIN_MENU: 0, NAME_ENTRY: 3, HIGH_SCORES: 4, GAME: 5 };

// Page-side waits poll on a timer: a hidden page runs no animation frames.
const POLL = { polling: 50, timeout: 60000 };

// Waits until the game shows screen `index` and stands at rest there.
export async function waitForScreenAtRest(page, index) {
  await page.waitForFunction((wanted) => window.Module && Module._kelo_web_screen &&
    Module._kelo_web_screen() === wanted && Module._kelo_web_at_rest() === 1, POLL, index);
}

export async function waitForScreen(page, index) {
  await page.waitForFunction((wanted) => window.Module && Module._kelo_web_screen &&
    Module._kelo_web_screen() === wanted, POLL, index);
}

// Waits for `count` more game frames to run.
export async function waitFrames(page, count) {
  const from = await page.evaluate(() => Module._kelo_web_frames());
  await page.waitForFunction((until) => Module._kelo_web_frames() >= until, POLL, from + count);
}

// A tap of the mouse at canvas pixel (x, y) of an unturned (?portrait) view.
export async function tapCanvas(page, x, y) {
  const at = await page.evaluate((cx, cy, width, height) => {
    const rect = document.getElementById('canvas').getBoundingClientRect();
    return { x: rect.left + (cx + 0.5) * rect.width / width, y: rect.top + (cy + 0.5) * rect.height / height };
  }, x, y, CANVAS_WIDTH, CANVAS_HEIGHT);
  await page.mouse.click(at.x, at.y);
}

// A file of the page's save folder (null when it is not there).
export async function readSave(page, name) {
  return page.evaluate((file) => {
    try { return Array.from(FS.readFile('/kelo-save/' + file)); } catch (e) { return null; }
  }, name);
}

// Waits until every copy of the save folder to IndexedDB asked for so far
// has been made.
export async function waitForSavesKept(page) {
  const asked = await page.evaluate(() => Module.keloSavesAsked || 0);
  await page.waitForFunction((count) => (Module.keloSavesKept || 0) >= count, POLL, asked);
}

// A file as the page's IndexedDB keeps it (what a reload would read back);
// null when it is not there.
export async function readKept(page, name) {
  return page.evaluate((file) => new Promise((resolve) => {
    const open = indexedDB.open('/kelo-save');
    open.onerror = () => resolve(null);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); resolve(null); return; }
      const get = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').get('/kelo-save/' + file);
      get.onsuccess = () => {
        db.close();
        const kept = get.result && get.result.contents;
        // (kept as whichever typed array the file system held: read as bytes)
        resolve(kept ? Array.from(new Uint8Array(kept.buffer, kept.byteOffset, kept.byteLength)) : null);
      };
      get.onerror = () => { db.close(); resolve(null); };
    };
  }), name);
}

// Polls `check` every 100 ms until it answers something truthy; fails
// naming `what` after `limitMs`.
export async function eventually(what, limitMs, check) {
  const deadline = Date.now() + limitMs;
  for (;;) {
    const answer = await check();
    if (answer) return answer;
    if (Date.now() > deadline) throw new Error(`${what}: not within ${limitMs / 1000} s`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}
