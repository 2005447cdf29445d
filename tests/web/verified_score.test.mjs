// A round played to its end in the browser (the game's own autoplay pen,
// from the first deal) makes the table; the player then shares the table
// from the high scores: the exchange, loaded with the page from the real
// score server, posts the round's replay there, the server plays it again
// and its leaderboard shows the score as verified.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  SCREEN, eventually, firstFrame, startGamePage, tapCanvas, waitForSavesKept, waitForScreenAtRest, waitFrames,
} from './harness.mjs';

test('a qualifying round in the browser reaches the server as a verified score', async (t) => {
  const { server, page, errors } = await startGamePage(t);

  // The round: autoplay plays it to its end and names it AUTO.
  await page.goto(`${server.url}/play/?portrait&autoplay`, { waitUntil: 'domcontentloaded' });
  await firstFrame(page);
  const started = Date.now();
  await page.waitForFunction(() => Module._kelo_web_screen() === 3, { polling: 50, timeout: 240000 });
  await page.waitForFunction(() => Module._kelo_web_screen() === 4, { polling: 50, timeout: 60000 });
  t.diagnostic(`the autoplayed round took ${((Date.now() - started) / 1000).toFixed(0)} s to the table`);
  await waitFrames(page, 60);
  await waitForSavesKept(page);

  // The player's visit: the high scores from the main menu, SHARE ONLINE.
  await page.goto(`${server.url}/play/?portrait`, { waitUntil: 'domcontentloaded' });
  await firstFrame(page);
  await waitForScreenAtRest(page, SCREEN.MAIN_MENU);
  await tapCanvas(page, 190, 80);
  await waitForScreenAtRest(page, SCREEN.HIGH_SCORES);
  await tapCanvas(page, 215, 120);

  const row = await eventually('the round verified on the leaderboard', 30000, async () => {
    const html = await (await fetch(`${server.url}/?verified`)).text();
    return /<td class="name">AUTO<\/td><td class="score">(\d+)<\/td><td class="verified"><a href="(\/api\/rounds\/\d+)"/
      .exec(html);
  });
  const replay = await fetch(`${server.url}${row[2]}`);
  assert.equal(replay.status, 200);
  assert.ok((await replay.arrayBuffer()).byteLength > 0, 'the verified row links an empty replay');
  assert.ok(Number(row[1]) > 0);
  assert.deepEqual(errors, []);
});
