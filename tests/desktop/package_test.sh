#!/usr/bin/env bash
# What a distribution checks of an installed desktop program: the menu entry
# and the AppStream metadata pass their validators, and the Debian package
# builds and depends on the libraries kelo links at run time, and on nothing
# the build, the tests or the score server need.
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
for file in ./usr/bin/kelo ./usr/share/kelo/kelo.dat ./usr/share/applications/io.github.kelo.Kelo.desktop \
    ./usr/share/icons/hicolor/48x48/apps/kelo.png ./usr/share/man/man6/kelo.6 ./usr/share/doc/kelo/copyright; do
  grep -q " $file\$" <<<"$contents" || fail "the package lacks $file"
done
# The package's copyright file, in Debian's machine-readable form, names the
# licence and carries its text.
dpkg-deb -x "$deb" "$work/root"
copyright=$work/root/usr/share/doc/kelo/copyright
grep -qx 'License: MIT' "$copyright" || fail "the copyright file names no MIT licence"
grep -qx 'Copyright: 2026 the kelo developers' "$copyright" || fail "the copyright file names no holder"
grep -q 'Permission is hereby granted, free of charge' "$copyright" || fail "the copyright file lacks the licence text"
if grep -q "kelo-score-server" <<<"$contents"; then fail "the score server is in the game's package"; fi
echo "package_test: ok"
