// A round played in the browser, the tab switched away (the page hidden)
// and the page reloaded: the round comes back where it stood, paused, its
// recording going on, and the table (with a setting changed in the round)
// is the one the page had. The saves live in the browser's IndexedDB.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  SCREEN, eventually, firstFrame, readKept, readSave, startGamePage, tapCanvas, waitForScreen, waitForScreenAtRest, waitFrames,
} from './harness.mjs';

const SAVE_BYTES = 677;
const TABLE_BYTES = 2310;

// From the page's first start into a round at normal difficulty, as a
// player taps; there the settings panel comes over the board and the volume
// is turned down on its track. Answers the table as that left it.
async function playIntoARound(page, server) {
  await page.goto(`${server.url}/play/?portrait`, { waitUntil: 'domcontentloaded' });
  await firstFrame(page);
  await waitForScreenAtRest(page, SCREEN.MAIN_MENU);
  await tapCanvas(page, 70, 50);
  await waitForScreenAtRest(page, SCREEN.MAIN_MENU);
  await tapCanvas(page, 100, 170);
  await waitForScreen(page, SCREEN.GAME);
  await waitFrames(page, 150);
  const tableBefore = await readSave(page, 'ScoreList.sav');
  await tapCanvas(page, 227, 152);
  await waitForScreenAtRest(page, SCREEN.GAME);
  await tapCanvas(page, 160, 170);
  await waitFrames(page, 2);
  await waitForScreenAtRest(page, SCREEN.GAME);  // (the changed settings written)
  const table = await readSave(page, 'ScoreList.sav');
  assert.equal(table?.length, TABLE_BYTES);
  assert.notDeepEqual(table, tableBefore, 'the volume did not reach the table');
  return table;
}

test('a reload after the tab was switched resumes the round and keeps the table', async (t) => {
  const { server, chromium, page, errors } = await startGamePage(t);
  const warnings = [];
  page.on('console', (message) => { if (message.type() === 'warning') warnings.push(message.text()); });
  const table = await playIntoARound(page, server);
  // The game rests under the panel; what it wrote is in IndexedDB all the same.
  await eventually('the changed table kept in IndexedDB while the page stands', 5000,
    async () => JSON.stringify(await readKept(page, 'ScoreList.sav')) === JSON.stringify(table));

  // Another tab to the front: the page is hidden, the round is written.
  const other = await chromium.browser.newPage();
  await other.bringToFront();
  await page.waitForFunction(() => {
    try { return FS.readFile('/kelo-save/kelo.sav')[0] === 1; } catch (e) { return false; }
  }, { polling: 50, timeout: 10000 }).catch(() => assert.fail('hiding the page wrote no round'));
  const round = await readSave(page, 'kelo.sav');
  assert.equal(round.length, SAVE_BYTES);
  await eventually('the written round kept in IndexedDB', 5000,
    async () => JSON.stringify(await readKept(page, 'kelo.sav')) === JSON.stringify(round));
  await page.bringToFront();
  await other.close();

  await page.reload({ waitUntil: 'domcontentloaded' });
  await firstFrame(page);
  await waitForScreenAtRest(page, SCREEN.GAME);
  const resumed = await readSave(page, 'kelo.sav');
  assert.equal(resumed?.length, SAVE_BYTES);
  assert.equal(resumed[0], 0, 'the round was not taken up');
  assert.deepEqual(resumed.slice(1), round.slice(1), 'another round came back');
  assert.deepEqual(await readSave(page, 'ScoreList.sav'), table, 'the table was not kept');
  assert.deepEqual(errors, []);
  assert.deepEqual(warnings.filter((w) => /kelo/.test(w)), []);
});

// The page reloaded while it shows the round (never hidden first): the page
// going away runs no more tasks, so the copy to IndexedDB started then never
// ends; the round and the table come back all the same.
test('a reload of a page showing the round resumes it and keeps the table', async (t) => {
  const { server, page, errors } = await startGamePage(t);
  const table = await playIntoARound(page, server);

  await page.reload({ waitUntil: 'domcontentloaded' });
  await firstFrame(page);
  await page.waitForFunction(() => Module._kelo_web_screen() >= 0, { polling: 50, timeout: 60000 });
  assert.equal(await page.evaluate(() => Module._kelo_web_screen()), SCREEN.GAME, 'the round did not come back');
  const resumed = await readSave(page, 'kelo.sav');
  assert.equal(resumed?.length, SAVE_BYTES);
  assert.equal(resumed[0], 0, 'the round was not taken up');
  assert.deepEqual(await readSave(page, 'ScoreList.sav'), table, 'the table was not kept');
  // Once IndexedDB holds the saves again, the copy made at the leave goes.
  await eventually('IndexedDB holding the resumed round', 10000,
    async () => JSON.stringify(await readKept(page, 'kelo.sav')) === JSON.stringify(resumed));
  await eventually('the copy made at the leave dropped', 10000,
    () => page.evaluate(() => localStorage.getItem('kelo-save-at-leave') === null));
  assert.deepEqual(errors, []);
});

// Away to the leaderboard and back (the page kept whole in the browser's
// back-forward cache): the game goes on, so the copy of the saves made as
// the page went away must go, or a later start that follows no leave (the
// browser killed) would bring back the older round and table.
test('a page back from the back-forward cache drops the copy made at its leave', async (t) => {
  const { server, page } = await startGamePage(t);
  await playIntoARound(page, server);
  const origin = await page.evaluate(() => performance.timeOrigin);
  await page.goto(`${server.url}/`, { waitUntil: 'load' });
  await page.goBack({ waitUntil: 'domcontentloaded' });
  assert.equal(await page.evaluate(() => performance.timeOrigin), origin, 'the page was loaded again, not kept');
  await eventually('the copy made at the leave dropped', 10000,
    () => page.evaluate(() => localStorage.getItem('kelo-save-at-leave') === null));
  // And the round goes on where it was: still the game.
  assert.equal(await page.evaluate(() => Module._kelo_web_screen()), SCREEN.GAME);
});
