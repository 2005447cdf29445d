#!/usr/bin/env bash
# The layers, as the includes show them: each folder includes only its own
# layer and the layers below it, so nothing low reaches up into what is
# built on it.
#   rules/                    nothing else of the project
#   platform/                 platform/
#   media/                    platform/, media/
#   ui/                       ... and ui/
#   game/ screens/ scores/    ... and rules/, game/, screens/, scores/
#   app/, main.cpp, main_web.cpp  anything
# and the program's globals are named in app/ alone.
#   layers_test.sh SOURCE_DIR
set -euo pipefail
source=$1
cd "$source"
fail=0

allowed_for() {
  case $1 in
    rules) echo 'rules' ;;
    platform) echo 'platform' ;;
    media) echo 'platform|media' ;;
    ui) echo 'platform|media|ui' ;;
    game | screens | scores) echo 'platform|media|ui|rules|game|screens|scores' ;;
  esac
}

for folder in rules platform media ui game screens scores; do
  [[ -d $folder ]] || continue
  allowed=$(allowed_for "$folder")
  while IFS= read -r line; do
    file=${line%%:*}
    include=${line#*:}
    target=$(sed -E 's/^#include "([^"]+)".*/\1/' <<<"$include")
    top=${target%%/*}
    # A header of the file's own folder named without its folder, or a
    # header outside the project's folders (generated, system), is fine.
    [[ $target == */* ]] || continue
    [[ -d $top ]] || continue
    [[ $top =~ ^($allowed)$ ]] && continue
    echo "layers_test: $file includes $target, a layer above $folder/" >&2
    fail=1
  done < <(grep -rHE '^#include "' --include='*.h' --include='*.cpp' "$folder" | sed -E 's/^([^:]+):(#include "[^"]+").*/\1:\2/')
done

# No folder below app/ names a global of the program's in its code.
low=()
for folder in rules platform media ui game screens scores; do [[ -d $folder ]] && low+=("$folder"); done
globals='Instance|Archive|Display|FrameTimer|ScreenManager|Music|Score|PenX|PenY|Active|Running|Difficulty|TileSet'
globals+='|SoundOn|MusicOn|Volume|NextScreen|ScreenChangePending|LastTick'
if grep -rnE "\bg($globals)\b" \
    --include='*.h' --include='*.cpp' "${low[@]}" | grep -vE '^[^:]+:[0-9]+: *//'; then
  echo "layers_test: a folder below app/ reads one of the program's globals" >&2
  fail=1
fi

[[ $fail -eq 0 ]] && echo "layers_test: ok"
exit $fail
