#!/usr/bin/env bash
# Installs the Debian packages kelo needs, but only those still missing
# (apt-get update first, as apt-get wants).
#   scripts/setup.sh play   building and running the game (scripts/play.sh)
#   scripts/setup.sh test   that, and everything the tests, benchmarks,
#                           fuzzers and the score server need (scripts/test.sh)
#   scripts/setup.sh web    that, and the browser build: Debian's emscripten,
#                           acorn for its optimiser, and zlib's Debian sources
#                           unpacked into build/web-src/ (emscripten has no
#                           zlib of its own and downloads nothing)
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

# The browser build: emscripten with its prebuilt system libraries, the
# acorn its JavaScript optimiser loads, and what `apt-get source` needs.
web_packages=(emscripten node-acorn dpkg-dev)

mode="${1:-test}"
case "$mode" in
  play) packages=("${play_packages[@]}") ;;
  test) packages=("${play_packages[@]}" "${test_packages[@]}") ;;
  web) packages=("${play_packages[@]}" "${test_packages[@]}" "${web_packages[@]}") ;;
  *) echo "usage: scripts/setup.sh play|test|web" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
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
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "setup: installing ${missing[*]}"
  "${sudo[@]}" apt-get update
  "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
[[ "$mode" == web ]] || exit 0

# zlib's sources from Debian, once: the browser build compiles them. The
# source lists are the binary ones with their type changed, so no mirror is
# named here.
src="$(cd "$(dirname "$0")/.." && pwd)/build/web-src"
if ! compgen -G "$src/zlib-*/inflate.c" >/dev/null; then
  lists=/etc/apt/sources.list.d/kelo-web-src.sources
  if [[ ! -f $lists ]] && ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
      # The main archive's entry only (the first): its release's zlib is
      # the one every mirror keeps.
      awk 'NF == 0 { exit } { print }' /etc/apt/sources.list.d/debian.sources |
        sed 's/^Types:.*/Types: deb-src/' | "${sudo[@]}" tee "$lists" >/dev/null
    else
      sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | "${sudo[@]}" tee "${lists%.sources}.list" >/dev/null
    fi
    "${sudo[@]}" apt-get update
  fi
  mkdir -p "$src"
  release=$(. /etc/os-release && echo "$VERSION_CODENAME")
  (cd "$src" && apt-get source --download-only "zlib/$release" >/dev/null && dpkg-source -x --skip-patches zlib_*.dsc >/dev/null)
  compgen -G "$src/zlib-*/inflate.c" >/dev/null || { echo "setup: zlib's sources could not be unpacked" >&2; exit 1; }
fi
