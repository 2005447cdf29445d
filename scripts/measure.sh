#!/usr/bin/env bash
# Measures the game's CPU, wake-ups, presents and memory in a real window
# under Xvfb against sdl-floor, the bare SDL program that shows the same
# picture the same way, and prints each goal as a ratio (min / median / max
# over the repeats). Every program runs with an audio device on SDL's dummy
# driver, for SECONDS after a settling pause, REPEATS times, interleaved
# (floor, game, floor, ...) so that a busy machine weighs on all alike.
#   scripts/measure.sh [SECONDS] [REPEATS] [HEADLESS_FRAMES]
# Builds the release preset's game, floor and data first. HEADLESS_FRAMES
# (default 200000) runs the headless autoplay for it, twice it and five
# times it (0: none); the time to the first present is taken as well.
#
# What runs:
#   strict    sdl-floor --strict: wakes every 11 ms, takes events, presents nothing
#   same      sdl-floor: presents the same canvas every 11 ms
#   animate   sdl-floor --animate: presents a changing canvas every 11 ms
#   rest      kelo on its main menu, at rest
#   round     kelo --autoplay: rounds being played
# CPU is the whole process (all its threads, from the scheduler's counts);
# the X server's share is Xvfb's CPU over the same seconds; wake-ups are context
# switches of the game's own thread (main) and of all its threads (all).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
repeats=${2:-3}
headlessFrames=${3:-200000}
(( repeats >= 1 )) || { echo "measure: REPEATS must be at least 1" >&2; exit 2; }

build=build/release
export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-$(command -v ccache || true)}
cmake --preset release >/dev/null
cmake --build --preset release -j2 --target kelo sdl-floor kelo_assets kelo_sounds >/dev/null

work=$(mktemp -d)
trap 'kill "${xvfb:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

# Xvfb picks a free display itself and tells which: runs of other people on
# the same machine never share (or steal) ours.
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
read -r -t 10 -u "$displayfd" number || { echo "measure: Xvfb did not start" >&2; exit 1; }
display=:$number
kill -0 "$xvfb" || { echo "measure: Xvfb did not start" >&2; exit 1; }
export DISPLAY=$display
export SDL_AUDIODRIVER=dummy

# CPU time in ns of every thread of a process (the scheduler's own count,
# finer than the clock ticks of /proc/PID/stat).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{n += $1} END {printf "%.0f\n", n}'; }
rss_kib() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
# Context switches of one thread, and of all threads of the process.
switches_main() { awk '/ctxt_switches/ {n += $2} END {print n}' "/proc/$1/task/$1/status"; }
switches_all() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ {n += $2} END {print n}'; }

# A fresh folder of the game's own (a running copy elsewhere is no obstacle).
game_folder() {
  local dir=$work/game-$1
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "$build/kelo" "$build/kelo.dat" "$dir/"
  cp -r "$build/sound" "$dir/"
  echo "$dir"
}

results=$work/results
: >"$results"
# measure NAME REPEAT SETTLE COMMAND...: one line of figures into $results.
measure() {
  local name=$1 repeat=$2 settle=$3
  shift 3
  local log=$work/$name-$repeat.log
  KELO_COUNT_PRESENTS_FROM=$((settle * 1000)) "$@" >"$log" 2>&1 &
  local pid=$!
  sleep "$settle"
  local c0 x0 m0 a0 c1 x1 m1 a1 rss
  c0=$(cpu_ns $pid); x0=$(cpu_ns $xvfb); m0=$(switches_main $pid); a0=$(switches_all $pid)
  sleep "$seconds"
  c1=$(cpu_ns $pid); x1=$(cpu_ns $xvfb); m1=$(switches_main $pid); a1=$(switches_all $pid)
  rss=$(rss_kib $pid)
  kill -TERM $pid
  wait $pid || true
  local presents
  presents=$(awk '/^presents/ {print $2}' "$log" | tail -1)
  echo "$name $repeat $(awk -v c=$((c1 - c0)) -v x=$((x1 - x0)) -v m=$((m1 - m0)) -v a=$((a1 - a0)) \
    -v p="${presents:-0}" -v r="$rss" -v s="$seconds" \
    'BEGIN { printf "%.4f %.4f %.2f %.2f %.2f %.1f", 100 * c / 1e9 / s, 100 * x / 1e9 / s, m / s, a / s, p / s, r / 1024 }')" \
    >>"$results"
}

floor=$build/sdl-floor
long=$((seconds + 30))
echo "measure: $repeats x $seconds s each, interleaved, scale 2, audio on (dummy), $DISPLAY"
for ((r = 1; r <= repeats; ++r)); do
  measure strict $r 2 "$floor" --strict --audio --scale 2 --seconds $long --count-from 2000
  measure rest $r 8 "$(game_folder rest-$r)/kelo" --scale 2
  measure same $r 2 "$floor" --audio --scale 2 --seconds $long --count-from 2000
  measure round $r 8 "$(game_folder round-$r)/kelo" --scale 2 --autoplay
  measure animate $r 2 "$floor" --animate --audio --scale 2 --seconds $long --count-from 2000
done

echo
printf '%-8s %s\n' "" "cpu %      X server %   wake-ups/s (main)  wake-ups/s (all)  presents/s   RSS MiB   (median of $repeats)"
for name in strict same animate rest round; do
  awk -v n=$name '$1 == n' "$results" | sort -k3 -n | awk -v n=$name '
    { cpu[NR] = $3; x[NR] = $4; m[NR] = $5; a[NR] = $6; p[NR] = $7; r[NR] = $8 }
    END { k = int((NR + 1) / 2); printf "%-8s %8.3f %12.3f %16.2f %17.2f %12.2f %9.1f\n", n, cpu[k], x[k], m[k], a[k], p[k], r[k] }'
done

# ratio LABEL GOAL A FIELD_A B FIELD_B [difference|absolute]: per repeat A/B (or A-B,
# or A alone), min/median/max.
ratio() {
  local label=$1 goal=$2 a=$3 fa=$4 b=$5 fb=$6 how=${7:-ratio}
  awk -v a=$a -v b=$b -v fa=$fa -v fb=$fb -v how=$how -v label="$label" -v goal="$goal" '
    $1 == a { va[$2] = $fa } $1 == b { vb[$2] = $fb }
    END {
      n = 0
      for (r in va) if (r in vb) {
        if (how == "ratio") v = vb[r] > 0 ? va[r] / vb[r] : -1
        else if (how == "absolute") v = va[r]
        else v = va[r] - vb[r]
        vals[++n] = v
      }
      for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (vals[j] < vals[i]) { t = vals[i]; vals[i] = vals[j]; vals[j] = t }
      printf "%-58s min %7.3f  median %7.3f  max %7.3f   goal %s%s\n", label, vals[1], vals[int((n + 1) / 2)], vals[n], goal,
        vals[1] < 0 ? "   (-1: the floor measured nothing)" : ""
    }' "$results"
}

echo
echo "ratios (each repeat against the floor run beside it):"
ratio "at rest: kelo CPU / strict floor CPU" "<= 0.3" rest 3 strict 3
ratio "at rest: kelo CPU / floor presenting the same canvas" "-" rest 3 same 3
ratio "at rest: X server CPU with kelo / with the strict floor" "-" rest 4 strict 4
ratio "at rest: kelo wake-ups/s of its own thread (absolute)" "<= 2" rest 5 rest 5 absolute
ratio "at rest: kelo wake-ups/s, all threads / strict floor's" "-" rest 6 strict 6
ratio "at rest: kelo presents/s (absolute)" "0" rest 7 rest 7 absolute
ratio "round: kelo CPU / floor presenting a changing canvas" "<= 1.1" round 3 animate 3
ratio "round: X server CPU with kelo / with the changing floor" "-" round 4 animate 4
ratio "round: kelo presents/s / the changing floor's" "-" round 7 animate 7
ratio "memory: kelo RSS at rest - strict floor's RSS (MiB)" "<= 8" rest 8 strict 8 difference
ratio "memory: kelo RSS in a round - changing floor's RSS (MiB)" "<= 8" round 8 animate 8 difference

# Start-up: kelo --version against the floor's --version (SDL linked, not
# started), interleaved, 21 runs each; the median times.
startup=$work/startup
for ((i = 0; i < 21; ++i)); do
  for prog in floor kelo; do
    if [[ $prog == floor ]]; then cmd=("$floor" --version); else cmd=("$build/kelo" --version); fi
    t0=$(date +%s%N)
    "${cmd[@]}" >/dev/null
    t1=$(date +%s%N)
    echo "$prog $(((t1 - t0) / 1000))" >>"$startup"
  done
done
median_of() { awk -v p="$1" '$1 == p {print $2}' "$startup" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
min_of() { awk -v p="$1" '$1 == p {print $2}' "$startup" | sort -n | head -1; }
max_of() { awk -v p="$1" '$1 == p {print $2}' "$startup" | sort -n | tail -1; }
awk -v kmin="$(min_of kelo)" -v kmed="$(median_of kelo)" -v kmax="$(max_of kelo)" \
    -v fmin="$(min_of floor)" -v fmed="$(median_of floor)" -v fmax="$(max_of floor)" 'BEGIN {
  printf "%-58s min %7.3f  median %7.3f  max %7.3f   goal <= 1.2\n", "start: kelo --version / sdl-floor --version (time)",
    kmin / fmin, kmed / fmed, kmax / fmax
  printf "%-58s kelo %d us, floor %d us (medians)\n", "", kmed, fmed
}'

# First present: from the moment a program is started to its first present
# in the window (both say when on the monotonic clock, asked by
# KELO_REPORT_FIRST_PRESENT), the game and the floor interleaved, 21 runs
# each, at the same scale under the same Xvfb; the ratio of each pair. The
# pairs take turns at which program starts first, so that neither always
# follows the other's exit.
first=$work/first
presentDir=$(game_folder first-present)
for ((i = 0; i < 21; ++i)); do
  order=(floor kelo)
  (( i % 2 )) && order=(kelo floor)
  for prog in "${order[@]}"; do
    if [[ $prog == floor ]]; then cmd=("$floor" --audio --scale 2 --seconds 30); else cmd=("$presentDir/kelo" --scale 2); fi
    python3 -c 'import os, signal, subprocess, sys, time
env = dict(os.environ, KELO_REPORT_FIRST_PRESENT="1")
start = time.monotonic_ns()
p = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env, text=True)
took = -1
deadline = time.monotonic() + 30
for line in p.stderr:
    if line.startswith("first-present "):
        took = int(line.split()[1]) - start
        break
    if time.monotonic() > deadline:
        break
p.send_signal(signal.SIGTERM)
p.communicate()
print(took // 1000)' "${cmd[@]}" | awk -v p=$prog '{print p, $1}' >>"$first"
  done
done
paste <(awk '$1 == "kelo" {print $2}' "$first") <(awk '$1 == "floor" {print $2}' "$first") | sort -n -k1 | awk '
  { r = $2 > 0 && $1 > 0 ? $1 / $2 : -1; v[NR] = r; k[NR] = $1; f[NR] = $2 }
  END {
    n = NR
    for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (f[j] < f[i]) { t = f[i]; f[i] = f[j]; f[j] = t }
    m = int((n + 1) / 2)
    printf "%-58s min %7.3f  median %7.3f  max %7.3f   goal <= 1\n", "start: kelo first present / sdl-floor first present", v[1], v[m], v[n]
    printf "%-58s kelo %d us, floor %d us (medians)\n", "", k[m], f[m]
  }'

# Headless autoplay: peak memory after N, 2 N and 5 N game frames (flat
# when the later ones are no larger than the first), each run REPEATS times.
if (( headlessFrames > 0 )); then
  for frames in "$headlessFrames" $((2 * headlessFrames)) $((5 * headlessFrames)); do
    dir=$(game_folder headless-$frames)
    echo "wait $frames" >"$dir/script.txt"
    peaks=()
    for ((r = 1; r <= repeats; ++r)); do
      rm -f "$dir"/*.sav
      peaks+=("$(python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$dir/kelo" --headless --autoplay --script "$dir/script.txt" --home "$dir")")
    done
    printf '%s\n' "${peaks[@]}" | sort -n | awk -v label="headless autoplay peak over $frames frames (MiB)" '
      { v[NR] = $1 / 1024 }
      END { printf "%-58s min %7.1f  median %7.1f  max %7.1f   goal <= 24, flat\n", label, v[1], v[int((NR + 1) / 2)], v[NR] }'
  done
fi
