#!/usr/bin/env bash
# Every program of ours answers --version with its name and the project's
# version on stdout (its first line), and exit status 0; the game and the
# server add their copyright and licence.
#   versions_test.sh VERSION PROGRAM...
set -euo pipefail
version=$1
shift
for program in "$@"; do
  name=$(basename "$program")
  out=$("$program" --version) || { echo "$name --version exited with $?" >&2; exit 1; }
  [[ $(head -n 1 <<<"$out") == "$name $version" ]] || { echo "$name --version said: $out" >&2; exit 1; }
  if [[ $name == kelo || $name == kelo-score-server ]]; then
    grep -q '^Copyright (C) ' <<<"$out" && grep -q '^Licence: ' <<<"$out" ||
      { echo "$name --version carries no copyright or licence: $out" >&2; exit 1; }
  fi
done
echo "versions_test: ok ($#)"
