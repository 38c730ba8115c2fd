#!/bin/sh
# Builds and runs the benchmarks; they print figures, they do not pass or fail.
#   bench/run.sh [BUILD_DIR]     default build
set -eu
cd "$(dirname "$0")/.."
build="${1:-build}"
scripts/install-deps.sh
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
benches=$(sed -n 's/^add_executable(\(bench_[A-Za-z0-9_]*\).*/\1/p' bench/CMakeLists.txt)
cmake --build "$build" --target $benches
for b in $benches; do
  echo "== $b"
  LM_BUILD_DIR="$PWD/$build" "$build/bin/$b"
done
