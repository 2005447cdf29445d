#!/usr/bin/env bash
# Kill test of the score server: run load against it, kill -9 it in the
# middle, start it again on the same database and port while the load goes
# on, and check that every submission answered 200 (before or after the
# kill) is in the table. Loopback only.
#   kill9_test.sh SERVER LOADTEST [SECONDS] [CLIENTS]
set -u
server=$1
loadtest=$2
seconds=${3:-4}
clients=${4:-8}

work=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -9 "$pid"; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Starts the server on $1 (ADDR:PORT) and waits for its "listening" line;
# sets pid and port.
start_server() {
  # The load comes from one address: no per-address limits here.
  "$server" --listen "$1" --db "$work/scores.db" --max-per-address 0 --submit-rate 0 >"$work/server.out" 2>&1 &
  pid=$!
  for _ in $(seq 1 200); do
    # The line may be seen half written: only a whole port number counts.
    port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9][0-9]*\),.*/\1/p' "$work/server.out" | head -n 1)
    [ -n "$port" ] && return 0
    if ! kill -0 "$pid" 2>/dev/null; then break; fi
    sleep 0.05
  done
  echo "server did not start:"; cat "$work/server.out"
  exit 1
}

start_server 127.0.0.1:0
echo "server pid $pid on port $port"

"$loadtest" --target "127.0.0.1:$port" --clients "$clients" --seconds "$seconds" \
  --fetch-percent 20 --acked "$work/acked.txt" >"$work/load.out" 2>&1 &
load=$!

# Kill it a little before half time, so acknowledged scores on both sides of
# the kill are checked.
sleep "$(awk -v s="$seconds" 'BEGIN { print s * 0.4 }')"
kill -9 "$pid"
wait "$pid" 2>/dev/null
echo "killed -9 at $(awk -v s="$seconds" 'BEGIN { print s * 0.4 }') s"
ls "$work" | sed 's/^/  left on disk: /'

start_server "127.0.0.1:$port"
echo "restarted, pid $pid"

wait "$load"
load_status=$?
cat "$work/load.out"

kill -TERM "$pid"
wait "$pid"
server_status=$?
pid=""

"$loadtest" --verify "$work/scores.db" --acked "$work/acked.txt"
verify_status=$?

acked=$(wc -l <"$work/acked.txt")
if [ "$acked" -lt 10 ]; then
  echo "FAIL: too few acknowledged submissions ($acked) to show anything"
  exit 1
fi
if [ $verify_status -ne 0 ] || [ $server_status -ne 0 ] || [ $load_status -ne 0 ]; then
  echo "FAIL: verify $verify_status, server exit $server_status, load $load_status"
  exit 1
fi
echo "PASS"
