#!/usr/bin/env bash
# The leaderboard page in a real browser: starts a score server on a free
# loopback port with a new table, submits a few scores and posts a recorded
# round's replay (written by replay-sample), loads "/" in headless Chromium
# and checks that the DOM holds the 100 rows of the game's fetch in the same
# order under proper column headers, the posted round marked verified with a
# link to its replay, and "/?verified" with that round alone; then takes
# screenshots (a phone, a desktop window, 200 % zoom) into SHOTDIR for a
# person to look at.
#   page_test.sh SERVER SHOTDIR SAMPLE
set -u
server=$1
shots=$2
sample=$3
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
  LC_ALL=C sed '1,/^\r$/d' <&3
  exec 3<&-
}
for entry in ZED:654321 AMY:10000 B.O_B:5000 Q_Q:123; do
  get "/Kelo/updateScore_ppc.php?myname=${entry%%:*}&myscore=${entry##*:}" >/dev/null
done
# A round as the game records it, posted as its replay: the server plays it
# again and stores what it comes to, verified.
"$sample" "$work" >/dev/null || { echo "FAIL: replay-sample"; exit 1; }
exec 3<>"/dev/tcp/127.0.0.1/$port" || exit 1
printf 'POST /api/rounds HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream\r\nContent-Length: %d\r\n\r\n' \
  "$(stat -c %s "$work/finished.krpl")" >&3
cat "$work/finished.krpl" >&3
posted=$(cat <&3)
exec 3<&-
round=$(sed -n 's/.*"replay":"\(\/api\/rounds\/[0-9]*\)".*/\1/p' <<<"$posted")
verified_score=$(sed -n 's/.*"score":\([0-9]*\),"verified":true.*/\1/p' <<<"$posted")
if [ -z "$round" ] || [ -z "$verified_score" ] || ! head -n 1 <<<"$posted" | grep -q '^HTTP/1.1 201 '; then
  echo "FAIL: the posted replay was not stored: $posted"
  exit 1
fi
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
run_browser --dump-dom "http://127.0.0.1:$port/?verified" >"$work/verified.html"
# Each row as the browser built it: rank, name, score; and its verified
# cell as it stands.
row_pattern='<tr><th scope="row">[0-9]*</th><td class="name">[^<]*</td><td class="score">[0-9]*</td><td class="verified">.*</td></tr>'
row_fields='s/<tr><th scope="row">\([0-9]*\)<\/th><td class="name">\([^<]*\)<\/td><td class="score">\([0-9]*\)<\/td>.*/\1 \2 \3/'
grep -o "$row_pattern" "$work/dom.html" | sed "$row_fields" >"$work/rows.txt"
grep -o "$row_pattern" "$work/dom.html" | sed 's/.*<td class="verified">\(.*\)<\/td><\/tr>$/\1/' >"$work/marks.txt"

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
if ! grep -q '<thead><tr><th scope="col">Rank</th><th scope="col">Name</th><th scope="col">Score</th><th scope="col"><abbr' \
  "$work/dom.html"; then
  echo "FAIL: no column headers"
  status=1
fi
if [ "$(head -n 1 "$work/rows.txt")" != "1 ZED 654321" ] ||
  ! awk '$2 == "AMY" { found = 1; exit !(last_score == 10000 && last_rank == $1) } { last_rank = $1; last_score = $3 }
         END { exit !found }' "$work/rows.txt"; then
  echo "FAIL: the best score is not first, or an equal score is not after the older one with its rank"
  status=1
fi
# The posted round is the one row marked, its mark a link to its replay; the
# verified page holds it alone, ranked first.
marked=$(paste -d' ' "$work/rows.txt" "$work/marks.txt" | grep -v ' $' || true)
if [ "$(wc -l <<<"$marked")" -ne 1 ] || ! grep -q "^[0-9]* ANNA $verified_score <a href=\"$round\"" <<<"$marked"; then
  echo "FAIL: the verified round is not the one row marked with its replay's link: $marked"
  status=1
fi
if [ "$(grep -o "$row_pattern" "$work/verified.html" | sed "$row_fields")" != "1 ANNA $verified_score" ]; then
  echo "FAIL: the verified page does not hold the verified round alone"
  status=1
fi
if [ "$(get "$round" | cmp - "$work/finished.krpl" && echo same)" != same ]; then
  echo "FAIL: $round does not serve the replay as it was posted"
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
echo "PASS: 100 rows in order, the posted round verified; screenshots in $shots"
