#!/usr/bin/env bash
# Installs the Debian packages kelo needs, but only those still missing
# (apt-get update first, as apt-get wants).
#   scripts/setup.sh play   building and running the game (scripts/play.sh)
#   scripts/setup.sh test   that, and everything the tests, benchmarks,
#                           fuzzers and the score server need (scripts/test.sh)
set -euo pipefail

# The game and its generated pictures and sounds.
play_packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libx11-dev libcurl4-openssl-dev zlib1g-dev libpng-dev
  libfreetype-dev fonts-dejavu-core fonts-noto-color-emoji
)
# Tests (GoogleTest, a real X server with a window manager and the tools
# that drive and read its windows, the desktop validators, the .deb's
# dependency scan), benchmarks, fuzzers (clang) and the score server.
test_packages=(
  clang libclang-rt-14-dev
  libgtest-dev libbenchmark-dev libcpp-httplib-dev libsqlite3-dev
  xvfb openbox xdotool x11-utils desktop-file-utils appstream dpkg-dev
  libboost-dev libpq-dev postgresql chromium
)

case "${1:-test}" in
  play) packages=("${play_packages[@]}") ;;
  test) packages=("${play_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: scripts/setup.sh play|test" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "setup: installing ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  if command -v sudo >/dev/null; then
    sudo=(sudo)
  else
    echo "setup: these packages are missing and this is not root: ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
