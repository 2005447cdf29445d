// The page's view follows its shape, as a phone turned: a wide page shows
// the canvas turned on its side, an upright one unturned, and the turn
// happens at once, while the game rests, without losing the picture; the
// pen lands where the player points in the new view. A query that names
// the view keeps it. A finger on a phone's screen is the pen.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  CANVAS_HEIGHT, CANVAS_WIDTH, SCREEN, firstFrame, startGamePage, tapCanvas, waitForScreen, waitForScreenAtRest,
} from './harness.mjs';

// The page's <canvas> as shown: its size, and whether its pixels are the
// game's last canvas unturned (RGB565 widened as the page draws it).
function shown() {
  const canvas = document.getElementById('canvas');
  const rect = canvas.getBoundingClientRect();
  const pointer = Module._kelo_web_pixels(0);
  const game = Module.HEAPU16.subarray(pointer >> 1, (pointer >> 1) + 240 * 320);
  let unturned = canvas.width === 240;
  if (unturned) {
    const rgba = canvas.getContext('2d').getImageData(0, 0, 240, 320).data;
    for (let i = 0; i < game.length && unturned; ++i) {
      const p = game[i], r = p >> 11, g = (p >> 5) & 63, b = p & 31;
      unturned = rgba[i * 4] === ((r << 3) | (r >> 2)) && rgba[i * 4 + 1] === ((g << 2) | (g >> 4)) &&
                 rgba[i * 4 + 2] === ((b << 3) | (b >> 2));
    }
  }
  return { width: canvas.width, height: canvas.height, cssWidth: rect.width, cssHeight: rect.height, unturned };
}

test('the view turns with the page and the pen follows it', async (t) => {
  const { server, page, errors } = await startGamePage(t, null);

  await page.setViewport({ width: 800, height: 600 });
  await page.goto(`${server.url}/play/`, { waitUntil: 'domcontentloaded' });
  await firstFrame(page);
  await waitForScreenAtRest(page, SCREEN.MAIN_MENU);
  const wide = await page.evaluate(shown);
  assert.deepEqual([wide.width, wide.height], [CANVAS_HEIGHT, CANVAS_WIDTH]);
  // The largest whole scale: 2 in 800 x 600.
  assert.deepEqual([wide.cssWidth, wide.cssHeight], [640, 480]);

  // Turned upright while the menu rests: the canvas turns at once.
  await page.setViewport({ width: 600, height: 800 });
  await page.waitForFunction(() => document.getElementById('canvas').width === 240, { polling: 50, timeout: 10000 });
  const upright = await page.evaluate(shown);
  assert.deepEqual([upright.width, upright.height], [CANVAS_WIDTH, CANVAS_HEIGHT]);
  assert.deepEqual([upright.cssWidth, upright.cssHeight], [480, 640]);
  assert.ok(upright.unturned, 'the upright page does not show the game\'s canvas as it stands');

  // Taps in the upright view reach the buttons under them: into a round.
  await tapCanvas(page, 70, 50);
  await waitForScreenAtRest(page, SCREEN.MAIN_MENU);
  await tapCanvas(page, 100, 170);
  await waitForScreen(page, SCREEN.GAME);

  // Wide again: turned back.
  await page.setViewport({ width: 1000, height: 700 });
  await page.waitForFunction(() => document.getElementById('canvas').width === 320, { polling: 50, timeout: 10000 });
  assert.deepEqual(errors, []);
});

test('a view named by the query stays as the page turns', async (t) => {
  const { server, page } = await startGamePage(t, { width: 800, height: 600 });
  await page.goto(`${server.url}/play/?portrait`, { waitUntil: 'domcontentloaded' });
  await firstFrame(page);
  await waitForScreenAtRest(page, SCREEN.MAIN_MENU);
  await page.setViewport({ width: 600, height: 800 });
  await page.setViewport({ width: 900, height: 500 });
  // Enough for a turn to have come, had one been taken.
  await new Promise((resolve) => setTimeout(resolve, 500));
  const view = await page.evaluate(shown);
  assert.deepEqual([view.width, view.height], [CANVAS_WIDTH, CANVAS_HEIGHT]);
  assert.ok(view.unturned);
  // 500 high holds one whole step of 320.
  assert.deepEqual([view.cssWidth, view.cssHeight], [240, 320]);
});

test('on a phone held upright a finger plays as the mouse does', async (t) => {
  const { server, page, errors } =
    await startGamePage(t, { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await page.goto(`${server.url}/play/`, { waitUntil: 'domcontentloaded' });
  await firstFrame(page);
  await waitForScreenAtRest(page, SCREEN.MAIN_MENU);
  const view = await page.evaluate(shown);
  // Upright: the handheld's own view, at the largest whole scale in device
  // pixels (4: 960 x 1280 of the phone's 1170 x 2532).
  assert.deepEqual([view.width, view.height], [CANVAS_WIDTH, CANVAS_HEIGHT]);
  assert.deepEqual([Math.round(view.cssWidth * 3), Math.round(view.cssHeight * 3)], [960, 1280]);
  const touch = async (x, y) => {
    const at = await page.evaluate((cx, cy) => {
      const rect = document.getElementById('canvas').getBoundingClientRect();
      return { x: rect.left + (cx + 0.5) * rect.width / 240, y: rect.top + (cy + 0.5) * rect.height / 320 };
    }, x, y);
    await page.touchscreen.tap(at.x, at.y);
  };
  await touch(70, 50);
  await waitForScreenAtRest(page, SCREEN.MAIN_MENU);
  await touch(100, 170);
  await waitForScreen(page, SCREEN.GAME);
  assert.deepEqual(errors, []);
});
