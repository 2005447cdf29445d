// The game in headless Chromium, loaded from the real score server at
// /play/: its first presented canvas is the native headless game's, pixel
// for pixel. Also prints what the page downloaded and when its first frame
// came (figures, not limits).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {
  CANVAS_HEIGHT, CANVAS_WIDTH, firstDifference, firstFrame, readPng565, runNative, startGamePage,
} from './harness.mjs';

test('the first frame in the browser is the native first frame', async (t) => {
  // Native: the script's first command runs at the first event poll, after
  // the first picture was presented.
  const home = runNative(['shot first.png']);
  t.after(() => fs.rmSync(home, { recursive: true, force: true }));
  const native = readPng565(path.join(home, 'first.png'));
  assert.equal(native.width, CANVAS_WIDTH);
  assert.equal(native.height, CANVAS_HEIGHT);

  const { server, page, errors } = await startGamePage(t, null);
  await page.goto(`${server.url}/play/`, { waitUntil: 'domcontentloaded' });
  const browser = await firstFrame(page);

  assert.deepEqual(errors, []);
  assert.equal(browser.pixels.length, CANVAS_WIDTH * CANVAS_HEIGHT);
  // A black first canvas would match a game that never drew.
  assert.ok(native.pixels.some((p) => p !== 0), 'the native first frame is not blank');
  assert.equal(firstDifference(browser.pixels, native.pixels), null);

  const bytes = browser.resources.reduce((sum, r) => sum + r.transferred, 0);
  t.diagnostic(`first frame ${browser.firstFrameMs.toFixed(0)} ms after navigation; ` +
               `${(bytes / 1024).toFixed(0)} KiB transferred before it: ` +
               browser.resources.map((r) => `${path.basename(r.name)} ${(r.transferred / 1024).toFixed(0)} KiB`).join(', '));
});
