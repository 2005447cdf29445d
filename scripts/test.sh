#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test; then the browser game and its tests in headless Chromium;
# then builds the fuzzers and runs each for a bounded time.
# CI runs exactly this.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test

cmake --preset asan
cmake --build --preset asan
# One private PostgreSQL (in a temporary folder) for the score server's tests.
bash server/tools/with_postgres.sh ctest --preset asan

# The browser game: built with emscripten from the asan build's kelo.dat,
# then tested in headless Chromium against the real score server.
bash scripts/setup.sh web
cmake --preset web
cmake --build --preset web
(cd tests/web && npm ci --no-audit --no-fund && node --test)

bash scripts/fuzz.sh "${KELO_FUZZ_SECONDS:-30}"
