// One scripted path (the menus, a round on hard with taps on the board, the
// hint, pause and resume, the time running out, the name typed on the
// keyboard, the table) played by the native game headless and by the game
// in the page (?script=, on the same virtual clock): at every shot, the
// same game frame, the two canvases are the same, pixel for pixel.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {
  CANVAS_HEIGHT, CANVAS_WIDTH, firstDifference, readPng565, runNative, startGamePage,
} from './harness.mjs';

const SHOTS = ['menu', 'choice', 'round', 'taps', 'hint', 'paused', 'resumed', 'asked', 'name', 'table'];
// Eight pairs of the first deal on hard, each two tiles side by side
// (canvas pixels of their centres): 15 points each, enough for the table.
const PAIRS = [
  [130, 70, 150, 70], [170, 130, 190, 130], [110, 110, 110, 130], [70, 150, 90, 150],
  [50, 170, 70, 170], [170, 170, 170, 190], [50, 230, 70, 230], [90, 270, 90, 290],
];
// The name keyboard's keys (canvas pixels).
const KEY = { K: [150, 259], E: [128, 171], L: [150, 237], O: [150, 171], BACK: [171, 84], OK: [171, 62] };
const tap = ([x, y]) => `tap ${x} ${y}`;
const SCRIPT = [
  'wait 60', 'shot menu.png',
  'tap 70 50', 'wait 50', 'shot choice.png',
  'tap 134 190', 'wait 150', 'shot round.png',
  ...PAIRS.flatMap(([ax, ay, bx, by]) => [`tap ${ax} ${ay}`, 'wait 3', `tap ${bx} ${by}`, 'wait 12']),
  'wait 20', 'shot taps.png',
  'key h', 'wait 20', 'shot hint.png',
  'tap 227 129', 'wait 60', 'shot paused.png',
  'tap 227 129', 'wait 60', 'shot resumed.png',
  // The time runs out: the score made the table, the name is asked for.
  // The name offered (the desktop's login name; none in a page) cleared,
  // another typed on the keyboard, and OK: the table.
  'wait 15000',
  ...Array(8).fill([tap(KEY.BACK), 'wait 3']).flat(),
  'wait 20', 'shot asked.png',
  ...['K', 'E', 'L', 'O'].flatMap((letter) => [tap(KEY[letter]), 'wait 3']),
  'wait 20', 'shot name.png',
  tap(KEY.OK), 'wait 120', 'shot table.png',
  'close',
];

test('a scripted path gives the native canvas in the browser at every shot', async (t) => {
  const home = runNative(SCRIPT);
  t.after(() => fs.rmSync(home, { recursive: true, force: true }));
  const native = Object.fromEntries(SHOTS.map((name) => [name, readPng565(path.join(home, `${name}.png`))]));

  const { server, page, errors } = await startGamePage(t, null);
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
  // The path went somewhere: each shot differs from the one before it (the
  // pairs left the board, the hint showed, the cover came and went, the
  // name was asked for and typed, the table came).
  for (let i = 1; i < SHOTS.length; ++i) {
    assert.notDeepEqual(native[SHOTS[i]].pixels, native[SHOTS[i - 1]].pixels, `${SHOTS[i]} is ${SHOTS[i - 1]} again`);
  }
});
