#!/usr/bin/env bash
# Builds the game (release) and starts it; arguments go to the game,
# e.g. scripts/play.sh --portrait --scale 3
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh play
# Only the game and what stands beside it (kelo.dat, sound/, the icon): the
# tests, benchmarks and score server are not even configured, so their
# packages are not needed.
cmake --preset release -DKELO_BUILD_TESTS=OFF -DKELO_BUILD_BENCH=OFF -DKELO_BUILD_SERVER=OFF >/dev/null
cmake --build --preset release --target kelo
exec build/release/kelo "$@"
