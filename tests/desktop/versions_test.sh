#!/usr/bin/env bash
# Every program of ours answers --version with its name and the project's
# version on stdout, and exit status 0.
#   versions_test.sh VERSION PROGRAM...
set -euo pipefail
version=$1
shift
for program in "$@"; do
  name=$(basename "$program")
  out=$("$program" --version) || { echo "$name --version exited with $?" >&2; exit 1; }
  [[ $out == "$name $version" ]] || { echo "$name --version said: $out" >&2; exit 1; }
done
echo "versions_test: ok ($#)"
