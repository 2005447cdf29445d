// The sounds in the browser: the effects and the music fetched once the
// first frame is shown, not before it, each into the data folder with the
// build's bytes; the music silent on the menus; sounding from its first sample when a
// round starts (the page's sound is the file's own PCM); paused with the
// round where it stands and going on from there.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {
  SCREEN, eventually, firstFrame, startGamePage, tapCanvas, waitForScreen, waitForScreenAtRest, waitFrames, webBuild,
} from './harness.mjs';

const music = () => Module.keloMusic();

const EFFECTS = ['blast.wav', 'btnup.wav', 'clickcard.wav', 'gamefail.wav', 'hint.wav', 'pass.wav', 'shuffle.wav'];

test('the sounds come after the first frame; the music sounds with the round, paused where it stands', async (t) => {
  const file = fs.readFileSync(path.join(webBuild, 'music.wav'));
  const channels = file.readUInt16LE(22);
  const rate = file.readUInt32LE(24);
  assert.equal(file.readUInt16LE(34), 16);

  const { server, page, errors } = await startGamePage(t);
  await page.goto(`${server.url}/play/?portrait`, { waitUntil: 'domcontentloaded' });
  await firstFrame(page);
  await eventually('the music in the data folder', 20000, () => page.evaluate(() =>
    FS.analyzePath('/kelo/sound/music.wav').exists));
  const fetched = await page.evaluate(() => {
    const entry = performance.getEntriesByType('resource').find((e) => e.name.endsWith('/music.wav'));
    return { startMs: entry ? entry.startTime : null, firstFrameMs: Module.keloFirstFrameMs };
  });
  assert.ok(fetched.startMs !== null, 'the music was never asked for');
  assert.ok(fetched.startMs >= fetched.firstFrameMs, 'the music was asked for before the first frame');
  // The effects come as the game loads them, after the first frame too,
  // and none rides in the data package before it.
  for (const name of EFFECTS) {
    const where = `/kelo/sound/${name}`;
    await eventually(`${name} in the data folder`, 20000, () => page.evaluate((p) => FS.analyzePath(p).exists, where));
    const seen = await page.evaluate((p, n) => {
      const entry = performance.getEntriesByType('resource').find((e) => e.name.endsWith('/' + n));
      return { bytes: Array.from(FS.readFile(p)), startMs: entry ? entry.startTime : null };
    }, where, name);
    assert.ok(seen.startMs !== null && seen.startMs >= fetched.firstFrameMs, `${name} before the first frame`);
    assert.deepEqual(Buffer.from(seen.bytes), fs.readFileSync(path.join(webBuild, name)), `${name} differs`);
  }

  await waitForScreenAtRest(page, SCREEN.MAIN_MENU);
  await tapCanvas(page, 70, 50);
  await waitForScreenAtRest(page, SCREEN.MAIN_MENU);
  assert.equal((await page.evaluate(music)).sounding, false, 'music on the menus');
  await tapCanvas(page, 100, 170);
  await waitForScreen(page, SCREEN.GAME);
  await waitFrames(page, 10);

  const started = await page.evaluate(music);
  assert.equal(started.sounding, true, 'no music in the round');
  assert.equal(started.channels, channels);
  assert.equal(started.rate, rate);
  assert.equal(started.frames, (file.length - 44) / (2 * channels));
  // The page's first samples are the file's first left samples.
  const left = started.head.map((_, i) => file.readInt16LE(44 + i * 2 * channels) / 32768);
  assert.deepEqual(started.head.map((v) => v.toFixed(6)), left.map((v) => v.toFixed(6)));
  // It plays on (the page's audio clock runs).
  await eventually('the music going on', 5000, async () => (await page.evaluate(music)).seconds > 0.3);

  // The round paused: the music stops where it stood and stays there.
  await tapCanvas(page, 227, 129);
  await waitFrames(page, 10);
  const paused = await page.evaluate(music);
  assert.equal(paused.sounding, false, 'music through the pause');
  await new Promise((resolve) => setTimeout(resolve, 400));
  assert.equal((await page.evaluate(music)).seconds, paused.seconds);

  // Resumed: on from there, not from the top.
  await tapCanvas(page, 227, 129);
  await waitFrames(page, 10);
  const resumed = await page.evaluate(music);
  assert.equal(resumed.sounding, true, 'no music after the pause');
  assert.ok(resumed.seconds >= paused.seconds && resumed.seconds < paused.seconds + 1,
    `resumed at ${resumed.seconds} s, paused at ${paused.seconds} s`);
  assert.deepEqual(errors, []);
});
