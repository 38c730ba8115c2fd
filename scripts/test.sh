#!/bin/sh
# Command two of the README: install what is missing, build, run every test.
# The PostgreSQL cases run on a throwaway cluster of their own (scripts/pg-cluster.sh), which
# is stopped and removed however the run ends.
set -eu
cd "$(dirname "$0")/.."
scripts/build.sh
pg_cluster="$(pwd)/scripts/pg-cluster.sh"
cluster=$(mktemp -d /tmp/lm-test-pg.XXXXXX)
trap 'status=$?; "$pg_cluster" stop "$cluster"; exit $status' EXIT
trap 'exit 130' INT TERM
LM_TEST_PG=$("$pg_cluster" start "$cluster")
export LM_TEST_PG
cd build
ctest --output-on-failure --parallel "$(nproc)"
