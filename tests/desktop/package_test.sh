#!/usr/bin/env bash
# What a distribution checks of an installed desktop program: the menu entry
# and the AppStream metadata pass their validators (no deprecated tag), and
# the Debian package builds, puts the game where Debian puts games
# (/usr/games), carries its copyright file and the manual pages of what it
# installs only, and depends on the libraries kelo links at run time, and on
# nothing the build, the tests or the score server need.
#   package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package_test: $*" >&2; exit 1; }

desktop-file-validate "$source/dist/io.github.kelo.Kelo.desktop" || fail "desktop-file-validate refused the entry"
appstreamcli validate --no-net "$build/dist/io.github.kelo.Kelo.metainfo.xml" || fail "appstreamcli refused the metainfo"
grep -q '<screenshot type="default">' "$build/dist/io.github.kelo.Kelo.metainfo.xml" || fail "no screenshot"
grep -q '<release version="[0-9]' "$build/dist/io.github.kelo.Kelo.metainfo.xml" || fail "no release"
grep -q '<project_license>MIT</project_license>' "$build/dist/io.github.kelo.Kelo.metainfo.xml" ||
  fail "the metainfo does not say the game is MIT-licensed"
if grep -q '<developer_name>' "$build/dist/io.github.kelo.Kelo.metainfo.xml"; then fail "the deprecated developer_name tag"; fi
grep -q '<name>Kelo</name>' "$build/dist/io.github.kelo.Kelo.metainfo.xml" || fail "the software centre's name is not Kelo"
grep -qx 'Name=Kelo' "$source/dist/io.github.kelo.Kelo.desktop" || fail "the menu name is not Kelo"

(cd "$work" && cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(find "$work/out" -maxdepth 1 -name 'kelo_*.deb' | head -n1)
[[ -n $deb ]] || fail "no .deb was made"
info=$(dpkg-deb --info "$deb")
depends=$(sed -n 's/^ Depends: //p' <<<"$info")
echo "Depends: $depends"
for library in libsdl2 libcurl libpng zlib1g libc6 libstdc++6; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library"
done
for unwanted in -dev libsqlite3 libgtest libbenchmark libfreetype libpq; do
  if grep -q -- "$unwanted" <<<"$depends"; then fail "Depends names $unwanted, which kelo does not run with"; fi
done
contents=$(dpkg-deb --contents "$deb")
for file in ./usr/games/kelo ./usr/bin/kelo-archive ./usr/share/kelo/kelo.dat \
    ./usr/share/applications/io.github.kelo.Kelo.desktop ./usr/share/icons/hicolor/16x16/apps/kelo.png \
    ./usr/share/icons/hicolor/48x48/apps/kelo.png ./usr/share/man/man6/kelo.6 ./usr/share/man/man1/kelo-archive.1 \
    ./usr/share/doc/kelo/copyright; do
  grep -q " $file\$" <<<"$contents" || fail "the package lacks $file"
done
if grep -q " ./usr/bin/kelo\$" <<<"$contents"; then fail "the game is in /usr/bin, not /usr/games"; fi
if grep -q "kelo-score-server" <<<"$contents"; then fail "the score server is in the game's package"; fi
# Every manual page is of a program the package installs.
for page in $(sed -n 's|.* ./usr/share/man/man[0-9]/\(.*\)\.[0-9]$|\1|p' <<<"$contents"); do
  case $page in
    kelo) grep -q " ./usr/games/kelo\$" <<<"$contents" ;;
    *) grep -q " ./usr/bin/$page\$" <<<"$contents" ;;
  esac || fail "the manual page $page is of a program the package does not install"
done
# The copyright file: Debian's machine-readable form, the words of LICENSE.
mkdir "$work/unpacked"
dpkg-deb -x "$deb" "$work/unpacked"
copyright=$work/unpacked/usr/share/doc/kelo/copyright
head -n 1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in Debian's machine-readable form"
grep -qx 'License: MIT' "$copyright" || fail "the copyright file names no MIT licence"
grep -qx 'Copyright: 2026 the kelo developers' "$copyright" || fail "the copyright file names no holder"
grep -q 'Permission is hereby granted, free of charge' "$copyright" || fail "the copyright file lacks the licence text"
# The game runs from /usr/games and finds its data in /usr/share/kelo.
"$work/unpacked/usr/games/kelo" --version | head -n 1 | grep -qx "kelo [0-9.]*" || fail "the packaged game does not run"
echo "package_test: ok"
