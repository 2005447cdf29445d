#!/usr/bin/env bash
# Runs a command next to a private PostgreSQL: a new cluster in a temporary
# folder, listening only on a Unix socket in that folder, stopped and removed
# afterwards. The command finds it through KELO_TEST_PG_HOST (the socket
# folder), KELO_TEST_PG_USER and KELO_TEST_PG_URI (its "postgres" database).
# When those are set already, the command just runs against that one.
#   with_postgres.sh COMMAND [ARGS...]
# PostgreSQL refuses to run as root, so as root the cluster runs as nobody.
set -u
if [ -n "${KELO_TEST_PG_URI:-}" ]; then
  exec "$@"
fi
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  echo "with_postgres: no initdb found: install Debian's postgresql package (scripts/setup.sh does)" >&2
  exit 1
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/kelo-pg.XXXXXX")
chmod 700 "$work"
as_owner=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$work"
  as_owner=(runuser -u nobody --)
fi
stop() {
  (cd "$work" && "${as_owner[@]}" "$bindir/pg_ctl" -D "$work/data" -m immediate -w stop) >/dev/null 2>&1
  rm -rf "$work"
}
trap stop EXIT
(cd "$work" && "${as_owner[@]}" "$bindir/initdb" -D "$work/data" -U kelo --auth=trust -E UTF8 --no-sync) \
  >"$work/initdb.log" 2>&1 || { cat "$work/initdb.log" >&2; exit 1; }
(cd "$work" && "${as_owner[@]}" "$bindir/pg_ctl" -D "$work/data" -l "$work/postgres.log" -w -t 60 \
  -o "-k $work -c listen_addresses='' -c max_connections=300" start) >/dev/null \
  || { cat "$work/postgres.log" >&2; exit 1; }
export KELO_TEST_PG_HOST="$work" KELO_TEST_PG_USER=kelo
export KELO_TEST_PG_URI="postgresql:///postgres?host=$work&user=kelo"
"$@"
