#!/usr/bin/env bash
# Measures the game's CPU and memory in a real window under Xvfb against
# sdl-floor, the bare SDL program that presents the same picture the same
# way every 11 ms. Each runs alone for the same time after a settling pause.
#   scripts/measure.sh [SECONDS] [-- extra arguments for kelo]
# Needs a release build (cmake --preset release && cmake --build --preset release).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
shift || true
[[ "${1:-}" == "--" ]] && shift
build=build/release
[[ -x $build/kelo && -x $build/sdl-floor ]] || { echo "measure: build the release preset first" >&2; exit 1; }

work=$(mktemp -d)
trap 'kill "${xvfb:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
# The game runs from a folder of its own so a running copy elsewhere is no
# obstacle; it takes the build's kelo.dat and sounds along when there are any.
cp "$build/kelo" "$work/kelo"
[[ -f $build/kelo.dat ]] && cp "$build/kelo.dat" "$work/"
[[ -d $build/sound ]] && cp -r "$build/sound" "$work/"
if [[ ! -f $work/kelo.dat ]]; then
  # No generated data yet: a background picture alone, so no message box waits.
  python3 - "$work/kelo.dat" <<'PY'
import struct, sys, zlib
w, h = 240, 320
raw = struct.pack('<HH', w, h) + b''.join(struct.pack('<H', (x * 37 + y * 11) & 0xffff) for y in range(h) for x in range(w))
z = zlib.compress(raw, 9)
open(sys.argv[1], 'wb').write(struct.pack('<HIIII', 1, 101, 18, len(z), len(raw) // 2) + z)
PY
fi

display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
export DISPLAY=$display

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_kib() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
hwm_kib() { awk '/^VmHWM/ {print $2}' "/proc/$1/status"; }

# measure NAME SETTLE COMMAND...: CPU % of one core over $seconds, RSS and peak.
measure() {
  local name=$1 settle=$2
  shift 2
  "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep "$settle"
  local before rss hwm after
  before=$(cpu_ticks $pid)
  sleep "$seconds"
  after=$(cpu_ticks $pid)
  rss=$(rss_kib $pid)
  hwm=$(hwm_kib $pid)
  kill -TERM $pid
  local status=0
  wait $pid || status=$?
  awk -v n="$name" -v d=$((after - before)) -v t="$ticks" -v s="$seconds" -v r="$rss" -v h="$hwm" -v st="$status" \
    'BEGIN { printf "%-22s cpu %6.2f %%   rss %7.1f MiB   peak %7.1f MiB   exit %d\n", n, 100 * d / t / s, r / 1024, h / 1024, st }'
}

echo "measure: $seconds s each, scale 2, $DISPLAY"
measure "sdl-floor (same)" 2 "$build/sdl-floor" --scale 2 --seconds $((seconds + 10))
measure "sdl-floor (animate)" 2 "$build/sdl-floor" --scale 2 --animate --seconds $((seconds + 10))
measure "kelo" 8 "$work/kelo" --scale 2 "$@"
[[ -x $build/loop-probe ]] && measure "loop-probe (animate)" 2 "$build/loop-probe" --scale 2
