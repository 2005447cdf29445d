#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test; then builds the fuzzers and runs each for a bounded time.
# CI runs exactly this.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test

cmake --preset asan
cmake --build --preset asan
# One private PostgreSQL (in a temporary folder) for the score server's tests.
bash server/tools/with_postgres.sh ctest --preset asan

bash scripts/fuzz.sh "${KELO_FUZZ_SECONDS:-30}"
