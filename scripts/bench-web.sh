#!/usr/bin/env bash
# The browser game's benchmark: builds what it measures and prints its
# figures and ratios (bench/web/run.mjs): the download before the first
# frame against 2 MB, the first frame against a blank page of the same link
# settings, and the heaviest game frame in the browser against the native
# one and the 11 ms frame budget. A benchmark, not a test: it fails only
# when something cannot be built or run. Arguments go to run.mjs, e.g.
#   scripts/bench-web.sh --loads 15 --rounds 80
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh web
# Native, in release: the pictures and sounds the page packs, the score
# server that serves both pages, and kelo_bench's heaviest frame.
cmake --preset release >/dev/null
cmake --build --preset release --target kelo_assets kelo_sounds kelo-score-server kelo_bench
# The browser game as players get it, and the two benchmark pages beside it.
cmake --preset web -DKELO_WEB_DATA_DIR="$PWD/build/release" >/dev/null
cmake --build --preset web --target kelo kelo_web_bench
# run.mjs drives Chromium with the browser tests' helpers and their puppeteer-core.
[[ -d tests/web/node_modules/puppeteer-core ]] || (cd tests/web && npm ci --no-audit --no-fund >/dev/null)
KELO_NATIVE_BUILD="$PWD/build/release" KELO_WEB_BUILD="$PWD/build/web" node bench/web/run.mjs "$@"
