// The browser game's figures, printed as a table of figures and ratios (a
// benchmark, never a test: nothing here fails on a slow figure):
//   download     what the page fetches before its first frame, compressed
//                as the score server sends it, against 2 MB; the music after
//   first frame  kelo's page and the blank page of the same link settings
//                (bench/web/blank.html), each from navigation to its first
//                presented frame, median of N loads in fresh browser contexts
//                with the cache off, and their ratio (at most 1.5 wanted)
//   frame        the heaviest game frame (bench/HeaviestFrameScene) in the
//                browser (bench/web/frame.html) and natively (kelo_bench's
//                BM_HeaviestGameFrame, release build), their ratio (at most
//                3 wanted) and the browser's share of the 11 ms frame budget
//                (at most 5 % wanted)
// Both pages come from the real kelo-score-server on loopback.
//   node bench/web/run.mjs [--loads N] [--rounds N]
// (N loads of each page; N short rounds of the heaviest frame each way)
// KELO_WEB_BUILD, KELO_NATIVE_BUILD (the server, and bench/kelo_bench) as
// for the browser tests; scripts/bench-web.sh builds everything and runs it.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { nativeBuild, startBrowser, startScoreServer, webBuild } from '../../tests/web/harness.mjs';

const DOWNLOAD_LIMIT = 2e6;        // bytes before the first frame
const FIRST_FRAME_LIMIT = 1.5;     // kelo's first frame over the blank page's
const FRAME_RATIO_LIMIT = 3;       // the browser's heaviest frame over the native one's
const FRAME_BUDGET_NS = 11e6;      // one game frame
const FRAME_BUDGET_LIMIT = 0.05;   // share of it the browser's heaviest frame may take
const ROUND_SECONDS = 0.03;        // one timed round of the heaviest frame, either way
const BATCHES = 4;                 // turns of native and browser rounds

const options = { loads: 9, rounds: 40 };
for (let i = 2; i < process.argv.length; i += 2) {
  const name = process.argv[i].replace(/^--/, '');
  const value = Number(process.argv[i + 1]);
  if (!(name in options) || !(value > 0)) {
    console.error('usage: node bench/web/run.mjs [--loads N] [--rounds N]');
    process.exit(2);
  }
  options[name] = Math.floor(value);
}
const benchPages = path.join(webBuild, 'bench-pages');
const nativeBench = path.join(nativeBuild, 'bench/kelo_bench');
for (const needed of [path.join(webBuild, 'kelo.js'), path.join(benchPages, 'blank.js'),
  path.join(benchPages, 'frame.js'), nativeBench]) {
  if (!fs.existsSync(needed)) {
    console.error(`bench-web: ${needed} is missing (scripts/bench-web.sh builds it)`);
    process.exit(1);
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const verdict = (ratio, limit) => (ratio <= limit ? 'met' : 'MISSED');
const bytes = (count) => count.toLocaleString('en-US').padStart(11);
const row = (...cells) => console.log('  ' + cells.join('  '));

// A file as the server sends it to a browser taking gzip: the body's bytes
// on the wire, and whether it came compressed.
function served(url) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers: { 'Accept-Encoding': 'gzip, deflate, br' } }, (answer) => {
      let size = 0;
      answer.on('data', (chunk) => { size += chunk.length; });
      answer.on('end', () => resolve({
        status: answer.statusCode, size, gzip: answer.headers['content-encoding'] === 'gzip',
      }));
    }).on('error', reject);
  });
}

// Notes when the page's runtime is ready, just before main runs
// (Module.keloRuntimeReadyMs), without changing what the page does: the
// page's Module gets an onRuntimeInitialized that calls the page's own.
function noteRuntimeReady() {
  let module;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get: () => module,
    set: (value) => {
      module = value;
      if (!value || value.keloNotesReady) return;
      value.keloNotesReady = true;
      const own = value.onRuntimeInitialized;
      value.onRuntimeInitialized = function ready(...args) {
        value.keloRuntimeReadyMs = performance.now();
        if (own) own.apply(this, args);
      };
    },
  });
}

// One load of `url` in a fresh browser context with the cache off: the
// first frame's time from navigation, when the runtime was ready (main
// about to run), and what the page had fetched, with when each fetch
// started (ms from navigation).
// `settled`: the page is also given until the music has come (or 20 s),
// so that what it fetches after its first frame is seen too.
async function load(browser, url, settled = false) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setCacheEnabled(false);
    await page.evaluateOnNewDocument(noteRuntimeReady);
    const errors = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    await page.goto(url, { waitUntil: 'domcontentloaded' });
    await page.waitForFunction(() => window.Module && Module.keloFirstFrameMs > 0, { polling: 10, timeout: 120000 });
    if (settled) {
      await page.waitForFunction(() => FS.analyzePath('/kelo/sound/music.wav').exists, { polling: 50, timeout: 20000 })
        .catch(() => {});
    }
    if (errors.length) throw new Error(`${url}: ${errors.join('; ')}`);
    return await page.evaluate(() => ({
      firstFrameMs: Module.keloFirstFrameMs,
      readyMs: Module.keloRuntimeReadyMs,
      fetched: performance.getEntriesByType('resource').map((entry) => ({ name: entry.name, startMs: entry.startTime })),
    }));
  } finally {
    await context.close();
  }
}

async function download(browser, game) {
  // The files the page fetched before its first frame (the thread pool's
  // worker script among them), and the page itself.
  const seen = await load(browser, `${game.url}/play/`, true);
  const before = new Set(['kelo.html']);
  const after = new Set();
  for (const entry of seen.fetched) {
    // (The browser's own fetches, such as its icon, are not the game's.)
    const where = new URL(entry.name).pathname;
    if (!where.startsWith('/play/')) continue;
    const name = path.basename(where);
    (entry.startMs < seen.firstFrameMs ? before : after).add(name);
  }
  console.log('\nDownload before the first frame (as kelo-score-server sends it to a browser taking gzip)');
  row('file'.padEnd(16), '       sent', '   unpacked');
  let total = 0;
  for (const name of [...before].sort()) {
    const file = await served(`${game.url}/play/${name === 'kelo.html' ? '' : name}`);
    if (file.status !== 200) throw new Error(`${name}: the server answered ${file.status}`);
    total += file.size;
    row(name.padEnd(16), bytes(file.size), bytes(fs.statSync(path.join(webBuild, name)).size), file.gzip ? '' : '(not compressed)');
  }
  row('total'.padEnd(16), bytes(total), ' '.repeat(11),
    `${(total / DOWNLOAD_LIMIT).toFixed(2)} of 2 MB (target <= 1: ${verdict(total / DOWNLOAD_LIMIT, 1)})`);
  const music = await served(`${game.url}/play/music.wav`);
  const musicWhen = before.has('music.wav') ? 'fetched BEFORE the first frame'
    : after.has('music.wav') ? 'fetched after the first frame' : 'not fetched by the page within 20 s';
  if (music.status === 200) row('music.wav'.padEnd(16), bytes(music.size), ' '.repeat(11), musicWhen);
  return { total, ratio: total / DOWNLOAD_LIMIT };
}

async function firstFrames(browser, game, bench) {
  const times = { blank: [], kelo: [] };
  const ready = { blank: [], kelo: [] };
  const urls = { blank: `${bench.url}/play/blank.html`, kelo: `${game.url}/play/` };
  // One load of each, not counted: the system's own caches warm up.
  for (const kind of ['blank', 'kelo']) await load(browser, urls[kind]);
  for (let i = 0; i < options.loads; ++i) {
    // Turn about, so neither page always follows the other.
    for (const kind of i % 2 ? ['kelo', 'blank'] : ['blank', 'kelo']) {
      const seen = await load(browser, urls[kind]);
      times[kind].push(seen.firstFrameMs);
      ready[kind].push(seen.readyMs);
    }
  }
  const blank = median(times.blank), kelo = median(times.kelo);
  const ms = (value) => value.toFixed(1).padStart(8);
  console.log(`\nFirst frame from navigation (${options.loads} loads each, fresh context, cache off; ms)`);
  row(''.padEnd(16), '  median', '    best', '   worst', '  of which main to first frame (median)');
  const since = (kind) => median(times[kind].map((t, i) => t - ready[kind][i]));
  row('blank page'.padEnd(16), ms(blank), ms(Math.min(...times.blank)), ms(Math.max(...times.blank)), ms(since('blank')));
  row('kelo'.padEnd(16), ms(kelo), ms(Math.min(...times.kelo)), ms(Math.max(...times.kelo)), ms(since('kelo')));
  row('ratio'.padEnd(16), (kelo / blank).toFixed(2).padStart(8),
    (Math.min(...times.kelo) / Math.min(...times.blank)).toFixed(2).padStart(8), ' '.repeat(8),
    `(target <= ${FIRST_FRAME_LIMIT} on the medians: ${verdict(kelo / blank, FIRST_FRAME_LIMIT)})`);
  return { blank, kelo, ratio: kelo / blank };
}

// One run of kelo_bench's heaviest frame: ns a frame of each of its
// `count` short repetitions.
function nativeRounds(count) {
  const run = spawnSync(nativeBench, ['--benchmark_filter=^BM_HeaviestGameFrame$', '--benchmark_format=json',
    `--benchmark_repetitions=${count}`, `--benchmark_min_time=${ROUND_SECONDS}`],
  { encoding: 'utf8', maxBuffer: 1 << 24, timeout: 600000 });
  if (run.status !== 0) throw new Error(`kelo_bench ended ${run.status}: ${run.stderr}`);
  const scale = { ns: 1, us: 1e3, ms: 1e6, s: 1e9 };
  return JSON.parse(run.stdout).benchmarks.filter((b) => b.run_type === 'iteration')
    .map((b) => b.real_time * scale[b.time_unit]);
}

async function heaviestFrame(browser, bench) {
  const context = await browser.createBrowserContext();
  const nativeNs = [], browserNs = [];
  try {
    const page = await context.newPage();
    await page.goto(`${bench.url}/play/frame.html`, { waitUntil: 'domcontentloaded' });
    await page.waitForFunction(() => window.Module && Module.keloFrameReady, { polling: 100, timeout: 300000 });
    // Short rounds of about the same length both ways, taken turn about in
    // batches: the machine is shared, and the two meet about the same load.
    const frames = Math.max(1, Math.round(ROUND_SECONDS * 1e9 / (await page.evaluate(() => Module._kelo_frame_round(100)))));
    for (let batch = 0; batch < BATCHES; ++batch) {
      nativeNs.push(...nativeRounds(Math.ceil(options.rounds / BATCHES)));
      for (let i = 0; i < Math.ceil(options.rounds / BATCHES); ++i) {
        browserNs.push(await page.evaluate((count) => Module._kelo_frame_round(count), frames));
      }
    }
  } finally {
    await context.close();
  }
  const native = median(nativeNs), web = median(browserNs);
  const nativeBest = Math.min(...nativeNs), webBest = Math.min(...browserNs);
  const us = (ns) => (ns / 1e3).toFixed(1).padStart(8);
  console.log(`\nHeaviest game frame, update plus draw (µs a frame; ${nativeNs.length} native rounds of kelo_bench ` +
              `and ${browserNs.length} in frame.html, about ${ROUND_SECONDS * 1e3} ms each, turn about)`);
  row(''.padEnd(16), '  median', '    best', '   worst');
  row('native'.padEnd(16), us(native), us(nativeBest), us(Math.max(...nativeNs)));
  row('browser'.padEnd(16), us(web), us(webBest), us(Math.max(...browserNs)));
  const ratio = web / native, bestRatio = webBest / nativeBest;
  row('ratio'.padEnd(16), ratio.toFixed(2).padStart(8), bestRatio.toFixed(2).padStart(8), ' '.repeat(8),
    `(target <= ${FRAME_RATIO_LIMIT}: median ${verdict(ratio, FRAME_RATIO_LIMIT)}, best ${verdict(bestRatio, FRAME_RATIO_LIMIT)})`);
  const share = web / FRAME_BUDGET_NS, bestShare = webBest / FRAME_BUDGET_NS;
  row('budget share'.padEnd(16), `${(share * 100).toFixed(2)} %`.padStart(8), `${(bestShare * 100).toFixed(2)} %`.padStart(8),
    ' '.repeat(8), `of 11 ms in the browser (target <= ${FRAME_BUDGET_LIMIT * 100} %: median ` +
    `${verdict(share, FRAME_BUDGET_LIMIT)}, best ${verdict(bestShare, FRAME_BUDGET_LIMIT)}); native ` +
    `${(native / FRAME_BUDGET_NS * 100).toFixed(2)} %, best ${(nativeBest / FRAME_BUDGET_NS * 100).toFixed(2)} %`);
  return { native, web, ratio, bestRatio, share };
}

const game = await startScoreServer(webBuild);
const bench = await startScoreServer(benchPages);
const chromium = await startBrowser();
try {
  console.log(`kelo in the browser: ${webBuild}, served by ${path.join(nativeBuild, 'kelo-score-server')} on loopback`);
  await download(chromium.browser, game);
  await firstFrames(chromium.browser, game, bench);
  await heaviestFrame(chromium.browser, bench);
} finally {
  await chromium.close();
  await bench.stop();
  await game.stop();
}
