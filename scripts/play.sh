#!/usr/bin/env bash
# Builds the game (release) and starts it; arguments go to the game,
# e.g. scripts/play.sh --portrait --scale 3
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release
# Only the game and what stands beside it (kelo.dat, sound/): no tests.
cmake --build --preset release --target kelo
exec build/release/kelo "$@"
