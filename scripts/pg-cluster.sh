#!/bin/sh
# A throwaway PostgreSQL cluster for the tests: its files and its socket live in one folder.
#   scripts/pg-cluster.sh start DIR   creates DIR, starts a cluster in it and prints the libpq
#                                     connection string the tests take from LM_TEST_PG
#   scripts/pg-cluster.sh stop DIR    stops the cluster and removes DIR
# The cluster listens on no TCP port, only on a socket in DIR; its superuser is "postgres",
# trusted on that socket. Run as root, the cluster runs as the postgres user (initdb refuses
# root).
set -eu

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bindir" ]; then
  echo "PostgreSQL is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

usage() { echo "usage: scripts/pg-cluster.sh start|stop DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
dir=$2

case "$1" in
  start)
    mkdir -p "$dir"
    if [ "$(id -u)" -eq 0 ]; then chown postgres "$dir"; fi
    chmod 700 "$dir"
    as_owner "$bindir/initdb" -D "$dir/data" -U postgres --auth=trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 ||
      { cat "$dir/initdb.log" >&2; exit 1; }
    # Enough connections for every test running at once, each server with its sessions and
    # their read connections.
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c max_connections=300 -c fsync=off -c full_page_writes=off -c synchronous_commit=off" \
      start >/dev/null ||
      { cat "$dir/server.log" >&2; exit 1; }
    # The socket folder must be reachable by whoever runs the tests.
    chmod 755 "$dir"
    echo "host=$dir port=5432 user=postgres"
    ;;
  stop)
    if [ -f "$dir/data/postmaster.pid" ]; then
      as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    ;;
  *) usage ;;
esac
