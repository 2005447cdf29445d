#!/usr/bin/env bash
# Builds the fuzzers (clang, ASan + UBSan) and runs each of them for SECONDS
# on one core, growing a kept corpus: build/fuzz/corpus/NAME holds what the
# fuzzer found so far, fuzz/corpus/NAME the hand-made seeds. A crash leaves
# its input as build/fuzz/NAME-crash-… and fails the script.
#   scripts/fuzz.sh [SECONDS]     (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || (( seconds < 1 )); then
  echo "usage: scripts/fuzz.sh [SECONDS]" >&2
  exit 2
fi

# clang and its fuzzing runtime come from the project's set-up.
bash scripts/setup.sh test
cmake --preset fuzz
cmake --build --preset fuzz

mapfile -t fuzzers < <(find build/fuzz/fuzz -maxdepth 1 -type f -executable -name '*_fuzz' 2>/dev/null | sort)
if (( ${#fuzzers[@]} == 0 )); then
  echo "fuzz: no fuzzers were built" >&2
  exit 1
fi
summary=()
for fuzzer in "${fuzzers[@]}"; do
  name=$(basename "$fuzzer")
  corpus="build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [[ -d "fuzz/corpus/$name" ]] && seeds=("fuzz/corpus/$name")
  log="build/fuzz/$name.log"
  echo "fuzz: $name for ${seconds}s"
  status=0
  "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="build/fuzz/$name-" \
    "$corpus" "${seeds[@]}" < /dev/null 2>&1 | tee "$log" | grep -v '^#[0-9]' || status=${PIPESTATUS[0]}
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  took=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  summary+=("$(printf '%-24s %10s runs %8s exec/s' "$name" "${runs:-?}" "${took:-?}")")
  if (( status != 0 )); then
    echo "fuzz: $name failed (status $status); see $log" >&2
    printf '%s\n' "${summary[@]}"
    exit 1
  fi
done
echo "fuzz: ${#fuzzers[@]} fuzzers ran for ${seconds}s each"
printf '%s\n' "${summary[@]}"
