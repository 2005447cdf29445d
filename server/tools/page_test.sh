#!/usr/bin/env bash
# The leaderboard page in a real browser: starts a score server on a free
# loopback port with a new table, submits a few scores, loads "/" in headless
# Chromium and checks that the DOM holds the 100 rows of the game's fetch in
# the same order under proper column headers; then takes screenshots (a
# phone, a desktop window, 200 % zoom) into SHOTDIR for a person to look at.
#   page_test.sh SERVER SHOTDIR
set -u
server=$1
shots=$2
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  echo "FAIL: no chromium (scripts/setup.sh installs Debian's chromium)"
  exit 1
fi
mkdir -p "$shots"
work=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; wait "$pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

"$server" --listen 127.0.0.1:0 --db "$work/scores.db" >"$work/server.out" 2>&1 &
pid=$!
port=""
for _ in $(seq 1 200); do
  port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\),.*/\1/p' "$work/server.out" | head -n 1)
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || { echo "FAIL: server did not start"; cat "$work/server.out"; exit 1; }

# One HTTP/1.0 GET through bash's own sockets; prints the body.
get() {
  exec 3<>"/dev/tcp/127.0.0.1/$port" || return 1
  printf 'GET %s HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' "$1" >&3
  sed '1,/^\r$/d' <&3
  exec 3<&-
}
for entry in ZED:654321 AMY:10000 B.O_B:5000 Q_Q:123; do
  get "/Kelo/updateScore_ppc.php?myname=${entry%%:*}&myscore=${entry##*:}" >/dev/null
done
# The game's own answer, one "NAME SCORE" a line: what the page must show.
{ get /Kelo/updateScore_ppc.php; echo; } | tr ';' '\n' | sed '/^$/d; s/,/ /' >"$work/expected.txt"

flags=(--headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking
  --disable-component-update --disable-sync --hide-scrollbars)
run_browser() {
  local profile
  profile=$(mktemp -d "$work/profile.XXXXXX")
  timeout 60 "$browser" "${flags[@]}" --user-data-dir="$profile" "$@" 2>>"$work/browser.log"
}
run_browser --dump-dom "http://127.0.0.1:$port/" >"$work/dom.html"
# Each row as the browser built it: rank, name, score.
grep -o '<tr><th scope="row">[0-9]*</th><td class="name">[^<]*</td><td class="score">[0-9]*</td></tr>' \
  "$work/dom.html" | sed 's/<tr><th scope="row">\([0-9]*\)<\/th><td class="name">\([^<]*\)<\/td><td class="score">\([0-9]*\)<\/td><\/tr>/\1 \2 \3/' \
  >"$work/rows.txt"

status=0
rows=$(wc -l <"$work/rows.txt")
if [ "$rows" -ne 100 ] || [ "$(wc -l <"$work/expected.txt")" -ne 100 ]; then
  echo "FAIL: $rows rows in the page's DOM, $(wc -l <"$work/expected.txt") in the fetch"
  status=1
fi
# Equal scores share a rank: one more than the rows with a higher score.
if ! diff <(cut -d' ' -f1 "$work/rows.txt") \
    <(awk '{ if (NR == 1 || $3 != last) rank = NR; print rank; last = $3 }' "$work/rows.txt") >/dev/null; then
  echo "FAIL: ranks are not in order, equal scores sharing one"
  status=1
fi
if ! diff <(cut -d' ' -f2- "$work/rows.txt") "$work/expected.txt"; then
  echo "FAIL: the page's rows differ from the fetched table"
  status=1
fi
if ! grep -q '<thead><tr><th scope="col">Rank</th><th scope="col">Name</th><th scope="col">Score</th></tr></thead>' \
  "$work/dom.html"; then
  echo "FAIL: no column headers"
  status=1
fi
if [ "$(head -n 1 "$work/rows.txt")" != "1 ZED 654321" ] || [ "$(sed -n 3p "$work/rows.txt")" != "2 AMY 10000" ]; then
  echo "FAIL: the best score is not first, or an equal score is not after the older one with its rank"
  status=1
fi
# The page's icon is the game's, served as PNG; the preview tags and the
# link to the game are in the page the browser built.
if ! get /favicon.png | head -c 8 | od -An -tx1 | grep -q '89 50 4e 47 0d 0a 1a 0a'; then
  echo "FAIL: /favicon.png is not a PNG"
  status=1
fi
for wanted in '<link rel="icon" type="image/png" href="/favicon.png">' '<meta property="og:title"' \
    'Updated <time datetime=' 'href="https://kelo.github.io/"'; do
  if ! grep -qF "$wanted" "$work/dom.html"; then
    echo "FAIL: the page lacks $wanted"
    status=1
  fi
done

run_browser --screenshot="$shots/leaderboard-phone.png" --window-size=412,1600 "http://127.0.0.1:$port/" >/dev/null
run_browser --screenshot="$shots/leaderboard-desktop.png" --window-size=1280,900 "http://127.0.0.1:$port/" >/dev/null
run_browser --screenshot="$shots/leaderboard-zoom200.png" --window-size=640,900 --force-device-scale-factor=2 \
  "http://127.0.0.1:$port/" >/dev/null
for shot in phone desktop zoom200; do
  size=$(stat -c %s "$shots/leaderboard-$shot.png" 2>/dev/null || echo 0)
  if [ "$size" -lt 10000 ]; then
    echo "FAIL: screenshot $shot missing or empty ($size bytes)"
    status=1
  fi
done
if [ $status -ne 0 ]; then
  echo "--- browser log"; tail -n 20 "$work/browser.log"
  exit 1
fi
echo "PASS: 100 rows in order; screenshots in $shots"
