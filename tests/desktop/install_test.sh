#!/usr/bin/env bash
# Installed kelo, played by a player who may not write the program's folder:
# install into a fresh prefix, run the installed game headless as an
# unprivileged user with a home of its own, close a round mid-play, and find
# both save files in the player's data folder and the round resumed at the
# next start. CI runs as root, which ignores permissions, so the game runs
# through setpriv as another uid.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
fail() { echo "install_test: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" --component game >/dev/null
for file in bin/kelo bin/kelo-archive share/kelo/kelo.dat share/kelo/kelo.png share/kelo/sound/music.wav \
    share/applications/io.github.kelo.Kelo.desktop share/metainfo/io.github.kelo.Kelo.metainfo.xml \
    share/man/man6/kelo.6 share/man/man1/kelo-archive.1 share/doc/kelo/LICENSE \
    share/icons/hicolor/16x16/apps/kelo.png share/icons/hicolor/256x256/apps/kelo.png; do
  [[ -e $prefix/$file ]] || fail "the install has no $file"
done
# The program folder is not the player's to write.
chmod -R go-w "$prefix"

home=$work/home
mkdir -p "$home"
as_player=()
if [[ $(id -u) -eq 0 ]]; then
  uid=$((40000 + RANDOM % 20000))
  chown "$uid:$uid" "$home"
  as_player=(setpriv --reuid="$uid" --regid="$uid" --clear-groups)
fi
play() {
  env -i PATH=/usr/bin:/bin HOME="$home" "${as_player[@]}" "$prefix/bin/kelo" --headless --script "$1" \
    >"$work/out.txt" 2>&1 || { cat "$work/out.txt" >&2; fail "kelo exited with $?"; }
}

# The main menu, "normal", a round in play, then the window closes.
cat >"$home/round.txt" <<'SCRIPT'
wait 60
tap 70 50
wait 50
tap 100 170
wait 150
close
SCRIPT
play "$home/round.txt"
saves=$home/.local/share/kelo
[[ -f $saves/kelo.sav ]] || { cat "$work/out.txt" >&2; fail "no kelo.sav in $saves"; }
[[ -f $saves/ScoreList.sav ]] || fail "no ScoreList.sav in $saves"
[[ ! -e $prefix/bin/kelo.sav && ! -e $prefix/bin/ScoreList.sav ]] || fail "a save landed in the program folder"
[[ $(od -An -tu1 -N1 "$saves/kelo.sav" | tr -d ' ') == 1 ]] || fail "kelo.sav holds no round"
told=$(grep -c "saves go to $saves" "$work/out.txt" || true)
[[ $told == 1 ]] || { cat "$work/out.txt" >&2; fail "the save folder was named $told times, not once"; }

# The next start takes the round up again: the game shows it (not the main
# menu a fresh start shows) and the save file is touched (the round is
# marked taken, and saved again when the window closes on it).
touch -d 2000-01-01 "$saves/kelo.sav"
cat >"$home/again.txt" <<SCRIPT
wait 100
shot $home/again.png
close
SCRIPT
play "$home/again.txt"
[[ $(stat -c %Y "$saves/kelo.sav") -gt 946771200 ]] || fail "the saved round was not taken up"
cat >"$home/fresh.txt" <<SCRIPT
wait 100
shot $home/fresh.png
close
SCRIPT
env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_HOME="$home/fresh" "${as_player[@]}" "$prefix/bin/kelo" --headless \
  --script "$home/fresh.txt" >"$work/out.txt" 2>&1 || fail "a fresh start exited with $?"
[[ -s $home/again.png && -s $home/fresh.png ]] || fail "no shots"
! cmp -s "$home/again.png" "$home/fresh.png" || fail "the next start showed the main menu, not the round"

# $XDG_DATA_HOME, when set, is where the saves go.
xdg=$home/xdg
env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_HOME="$xdg" "${as_player[@]}" "$prefix/bin/kelo" --headless \
  --script "$home/round.txt" >"$work/out.txt" 2>&1 || fail "kelo with XDG_DATA_HOME exited with $?"
[[ -f $xdg/kelo/kelo.sav && -f $xdg/kelo/ScoreList.sav ]] || fail "nothing saved under \$XDG_DATA_HOME/kelo"

# A prefix the player owns (~/.local, say): the saves still go to the
# player's data folder, never beside the executable.
if [[ $(id -u) -eq 0 ]]; then chown -R "$uid:$uid" "$prefix"; else chmod -R u+w "$prefix"; fi
rm -rf "$saves"
play "$home/round.txt"
[[ -f $saves/kelo.sav && ! -e $prefix/bin/kelo.sav && ! -e $prefix/bin/ScoreList.sav ]] ||
  fail "an installed game in a writable prefix saved beside its executable"

# A prefix moved as a whole still finds its data.
mv "$prefix" "$work/moved"
prefix=$work/moved
play "$home/again.txt"
echo "install_test: ok"
