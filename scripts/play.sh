#!/usr/bin/env bash
# Builds the game (release) and starts it; arguments go to the game,
# e.g. scripts/play.sh --portrait --scale 3
#   scripts/play.sh --web   builds the browser game and serves it with the
#                           score server on loopback (KELO_WEB_PORT, default
#                           8080), printing the address to open
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ "${1:-}" == --web ]]; then
  bash scripts/setup.sh web
  # The pictures and sounds are painted by the desktop tools; the server
  # serves the page and keeps the table.
  cmake --preset release -DKELO_BUILD_TESTS=OFF -DKELO_BUILD_BENCH=OFF >/dev/null
  cmake --build --preset release --target kelo_assets kelo_sounds kelo-score-server
  cmake --preset web -DKELO_WEB_DATA_DIR="$PWD/build/release" >/dev/null
  cmake --build --preset web
  port="${KELO_WEB_PORT:-8080}"
  echo "kelo: open http://127.0.0.1:$port/play/ (the high scores at http://127.0.0.1:$port/)"
  exec build/release/kelo-score-server --listen "127.0.0.1:$port" --db build/web/kelo-scores.db --play build/web
fi
bash scripts/setup.sh play
# Only the game and what stands beside it (kelo.dat, sound/, the icon): the
# tests, benchmarks and score server are not even configured, so their
# packages are not needed.
cmake --preset release -DKELO_BUILD_TESTS=OFF -DKELO_BUILD_BENCH=OFF -DKELO_BUILD_SERVER=OFF >/dev/null
cmake --build --preset release --target kelo
exec build/release/kelo "$@"
