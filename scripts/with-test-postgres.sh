#!/usr/bin/env bash
# Runs a command against a throw-away PostgreSQL server: a fresh data folder in a temporary
# directory, reachable only through a Unix socket in that directory, stopped and removed when the
# command ends (also when it fails or is interrupted). The command finds the server in
# TALLY_TEST_PG, a connection setting of the programs; the tests make a database of their own in
# it for every case. As root the server runs as the `postgres` user.
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARG...]" >&2
  exit 2
fi
bindir="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  echo "$0: no PostgreSQL server installed (scripts/setup.sh installs it)" >&2
  exit 1
fi
dir="$(mktemp -d /tmp/tally-pg.XXXXXX)"
as_owner=()
if [ "$(id -u)" -eq 0 ]; then
  chown postgres: "$dir"
  as_owner=(runuser -u postgres --)
fi
stop() {
  "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap stop EXIT
trap 'exit 130' INT TERM
"${as_owner[@]}" "$bindir/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 ||
  { cat "$dir/initdb.log" >&2; exit 1; }
# No TCP port at all: the socket in the temporary directory is the only way in. fsync is off
# because the data is thrown away.
"${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
  -o "-c listen_addresses='' -k $dir -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
  start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
export TALLY_TEST_PG="Provider=PostgreSQL;Host=$dir;Port=5432;Database=postgres;User ID=postgres"
"$@"
