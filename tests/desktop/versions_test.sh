#!/usr/bin/env bash
# Every program of ours answers --version with its name and the project's
# version on the first line of stdout, and exit status 0; the game and the
# server also say whose they are and under which licence.
#   versions_test.sh VERSION PROGRAM...
set -euo pipefail
version=$1
shift
for program in "$@"; do
  name=$(basename "$program")
  out=$("$program" --version) || { echo "$name --version exited with $?" >&2; exit 1; }
  [[ $(head -n1 <<<"$out") == "$name $version" ]] || { echo "$name --version said: $out" >&2; exit 1; }
  if [[ $name == kelo || $name == kelo-score-server ]]; then
    for line in "Copyright (c) 2026 the kelo developers" "License: MIT"; do
      grep -qxF "$line" <<<"$out" || { echo "$name --version lacks \"$line\": $out" >&2; exit 1; }
    done
  fi
done
echo "versions_test: ok ($#)"
