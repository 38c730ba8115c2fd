#!/bin/sh
# Command two of the README: install what is missing, build, run every test.
set -eu
cd "$(dirname "$0")/.."
scripts/build.sh
cd build
ctest --output-on-failure --parallel "$(nproc)"
