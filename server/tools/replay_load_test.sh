#!/usr/bin/env bash
# The load tool's replay mode, briefly: a server on loopback with a fresh
# SQLite table, a few clients posting whole rounds for a few seconds beside
# some idle connections. Passes when nothing was refused or lost, rounds
# were stored verified, and every stored round reads back as posted. Not a
# measure of speed: the figures are printed for the reader.
# With "postgres" last, the table is the PostgreSQL that with_postgres.sh
# started (KELO_TEST_PG_URI).
#   replay_load_test.sh SERVER LOADTEST [SECONDS] [CLIENTS] [HOLDERS] [sqlite|postgres]
set -u
server=$1
loadtest=$2
seconds=${3:-3}
clients=${4:-2}
holders=${5:-200}
store=${6:-sqlite}

work=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -9 "$pid"; fi
  rm -rf "$work"
}
trap cleanup EXIT

db="$work/scores.db"
if [ "$store" = postgres ]; then
  if [ -z "${KELO_TEST_PG_URI:-}" ]; then
    echo "FAIL: no PostgreSQL (run under with_postgres.sh)"
    exit 1
  fi
  db=$KELO_TEST_PG_URI
fi
# The load comes from one address: no per-address limits here.
"$server" --listen 127.0.0.1:0 --db "$db" --max-per-address 0 --submit-rate 0 >"$work/server.out" 2>&1 &
pid=$!
port=""
for _ in $(seq 1 200); do
  port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9][0-9]*\),.*/\1/p' "$work/server.out" | head -n 1)
  [ -n "$port" ] && break
  if ! kill -0 "$pid" 2>/dev/null; then break; fi
  sleep 0.05
done
if [ -z "$port" ]; then
  echo "FAIL: the server did not start:"
  cat "$work/server.out"
  exit 1
fi

"$loadtest" --replays --target "127.0.0.1:$port" --clients "$clients" --seconds "$seconds" --seeds 8 \
  --holders "$holders" --holder-mode idle --server-pid "$pid" >"$work/load.out" 2>&1
load_status=$?
cat "$work/load.out"

kill -TERM "$pid"
wait "$pid"
server_status=$?
pid=""

stored=$(sed -n 's/^verified rounds stored (201): \([0-9]*\),.*/\1/p' "$work/load.out")
errors=$(sed -n 's/^errors: \([0-9]*\)$/\1/p' "$work/load.out")
wrong=$(sed -n 's/^read back: [0-9]* stored rounds, \([0-9]*\) not as posted$/\1/p' "$work/load.out")
if [ "$load_status" -ne 0 ] || [ "$server_status" -ne 0 ]; then
  echo "FAIL: load $load_status, server exit $server_status"
  exit 1
fi
if [ -z "$stored" ] || [ "$stored" -lt 1 ] || [ "$errors" != "0" ] || [ "$wrong" != "0" ]; then
  echo "FAIL: stored '${stored}', errors '${errors}', read back wrong '${wrong}'"
  exit 1
fi
echo "PASS: $stored verified rounds stored, none refused or lost"
