// One scripted path (the menus, a round with taps on the board, the hint,
// pause and resume) played by the native game headless and by the game in
// the page (?script=, on the same virtual clock): at every shot, the same
// game frame, the two canvases are the same, pixel for pixel.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {
  CANVAS_HEIGHT, CANVAS_WIDTH, firstDifference, readPng565, runNative, startBrowser, startScoreServer,
} from './harness.mjs';

const SHOTS = ['menu', 'choice', 'round', 'taps', 'hint', 'paused', 'resumed'];
const SCRIPT = [
  'wait 60', 'shot menu.png',
  'tap 70 50', 'wait 50', 'shot choice.png',
  'tap 100 170', 'wait 150', 'shot round.png',
  'tap 70 110', 'wait 3', 'tap 90 110', 'wait 3', 'tap 110 150', 'wait 3', 'tap 70 190', 'wait 30', 'shot taps.png',
  'key h', 'wait 20', 'shot hint.png',
  'tap 227 129', 'wait 60', 'shot paused.png',
  'tap 227 129', 'wait 60', 'shot resumed.png',
  'close',
];

test('a scripted path gives the native canvas in the browser at every shot', async (t) => {
  const home = runNative(SCRIPT);
  t.after(() => fs.rmSync(home, { recursive: true, force: true }));
  const native = Object.fromEntries(SHOTS.map((name) => [name, readPng565(path.join(home, `${name}.png`))]));

  const server = await startScoreServer();
  t.after(server.stop);
  const chromium = await startBrowser();
  t.after(chromium.close);
  const page = await chromium.browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(`${server.url}/play/?portrait&script=${encodeURIComponent(SCRIPT.join('\n'))}`,
    { waitUntil: 'domcontentloaded' });
  await page.waitForFunction(() => window.Module && Module.keloEnded, { polling: 100, timeout: 120000 });
  const browser = await page.evaluate((names, count) => {
    const shots = {};
    for (const name of names) {
      const file = name + '.png';
      const bytes = Module.lengthBytesUTF8(file) + 1;
      const text = Module._malloc(bytes);
      Module.stringToUTF8(file, text, bytes);
      const pointer = Module._kelo_web_shot(text);
      Module._free(text);
      shots[name] = pointer ? Array.from(Module.HEAPU16.subarray(pointer >> 1, (pointer >> 1) + count)) : null;
    }
    return { shots, ended: Module.keloEnded.status };
  }, SHOTS, CANVAS_WIDTH * CANVAS_HEIGHT);

  assert.deepEqual(errors, []);
  assert.equal(browser.ended, 0);
  for (const name of SHOTS) {
    assert.ok(browser.shots[name], `the page kept no shot ${name}`);
    assert.equal(firstDifference(browser.shots[name], native[name].pixels), null, `shot ${name}`);
  }
  // The path went somewhere: each shot differs from the one before it (a
  // pair left the board by the taps, the hint showed, the cover came and went).
  for (let i = 1; i < SHOTS.length; ++i) {
    assert.notDeepEqual(native[SHOTS[i]].pixels, native[SHOTS[i - 1]].pixels, `${SHOTS[i]} is ${SHOTS[i - 1]} again`);
  }
});
