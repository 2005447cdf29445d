#!/usr/bin/env bash
# Three score servers on one PostgreSQL table under load; every few seconds
# one of them, chosen at random, is killed with -9 and started again on its
# port. Afterwards every submission answered 200 by any of them must be in
# the table, and all three must answer the same table. Loopback only; run
# through with_postgres.sh, which provides the database.
#   kill9_postgres_test.sh SERVER LOADTEST [SECONDS]
set -u
server=$1
loadtest=$2
seconds=${3:-60}
: "${KELO_TEST_PG_URI:?run through with_postgres.sh}"

work=$(mktemp -d)
database="kelo_kill9_$$_$RANDOM"
uri="postgresql:///$database?host=$KELO_TEST_PG_HOST&user=$KELO_TEST_PG_USER"
pids=(0 0 0)
ports=(0 0 0)
cleanup() {
  for pid in "${pids[@]}"; do
    if [ "$pid" -gt 0 ] && kill -0 "$pid" 2>/dev/null; then kill -9 "$pid"; fi
  done
  psql "$KELO_TEST_PG_URI" -qc "DROP DATABASE IF EXISTS $database WITH (FORCE)" >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
psql "$KELO_TEST_PG_URI" -qc "CREATE DATABASE $database" || exit 1

# launch I ADDR:PORT starts instance I; await I waits for its "listening"
# line and sets ports[I].
launch() {
  "$server" --listen "$2" --db "$uri" --max-per-address 0 --submit-rate 0 >"$work/server$1.out" 2>&1 &
  pids[$1]=$!
}
await() {
  local i=$1 out="$work/server$1.out"
  for _ in $(seq 1 400); do
    # The line may be seen half written: only a whole port number counts.
    local port
    port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9][0-9]*\),.*/\1/p' "$out" | head -n 1)
    if [ -n "$port" ]; then
      ports[$i]=$port
      return 0
    fi
    if ! kill -0 "${pids[$i]}" 2>/dev/null; then break; fi
    sleep 0.05
  done
  echo "server $i did not start:"; cat "$out"
  exit 1
}

# All three at once: the table and its defaults are created once.
for i in 0 1 2; do launch $i 127.0.0.1:0; done
for i in 0 1 2; do await $i; done
echo "instances on ports ${ports[*]} (pids ${pids[*]})"

"$loadtest" --target "127.0.0.1:${ports[0]}" --target "127.0.0.1:${ports[1]}" --target "127.0.0.1:${ports[2]}" \
  --clients 9 --seconds "$seconds" --fetch-percent 20 --acked "$work/acked.txt" >"$work/load.out" 2>&1 &
load=$!

kills=0
while kill -0 "$load" 2>/dev/null; do
  sleep "$(awk -v r=$RANDOM 'BEGIN { print 1.5 + (r % 3000) / 1000 }')"
  kill -0 "$load" 2>/dev/null || break
  i=$((RANDOM % 3))
  kill -9 "${pids[$i]}"
  wait "${pids[$i]}" 2>/dev/null
  kills=$((kills + 1))
  launch $i "127.0.0.1:${ports[$i]}"
  await $i
done
wait "$load"
load_status=$?
cat "$work/load.out"
echo "killed -9 $kills times"

"$loadtest" --compare --target "127.0.0.1:${ports[0]}" --target "127.0.0.1:${ports[1]}" --target "127.0.0.1:${ports[2]}"
compare_status=$?
"$loadtest" --verify "$uri" --acked "$work/acked.txt"
verify_status=$?
defaults=$(psql "$uri" -Atc "SELECT count(*) FROM kelo_scores WHERE name = 'VORNAX'")

acked=$(wc -l <"$work/acked.txt")
if [ "$acked" -lt 100 ] || [ "$kills" -lt 3 ]; then
  echo "FAIL: too little happened to show anything ($acked acknowledged, $kills kills)"
  exit 1
fi
if [ "$defaults" != "100" ]; then
  echo "FAIL: $defaults default rows, expected 100"
  exit 1
fi
if [ $verify_status -ne 0 ] || [ $compare_status -ne 0 ] || [ $load_status -ne 0 ]; then
  echo "FAIL: verify $verify_status, compare $compare_status, load $load_status"
  exit 1
fi
echo "PASS"
