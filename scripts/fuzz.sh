#!/bin/sh
# Fuzzes the server's frame and message decoder with libFuzzer for a while (not part of CI).
#   scripts/fuzz.sh [SECONDS] [tls]   default 300 (build folder: $LM_FUZZ_BUILD, default build-fuzz)
# With "tls" the inputs reach a real server connection inside TLS (lm_remote_fuzz_tls: far
# fewer inputs a second, but the socket and TLS path too); without, the decoder alone.
# Findings (crash-*, timeout-*, oom-* files) land in the build folder's findings/ (findings-tls/).
set -eu
cd "$(dirname "$0")/.."
seconds="${1:-300}"
target=lm_remote_fuzz
suffix=""
case "${2:-}" in
  "") ;;
  tls) target=lm_remote_fuzz_tls; suffix="-tls" ;;
  *) echo "usage: scripts/fuzz.sh [SECONDS] [tls]" >&2; exit 2 ;;
esac
build="${LM_FUZZ_BUILD:-build-fuzz}"
scripts/install-deps.sh
# libFuzzer comes with clang, which the normal build does not need.
if ! command -v clang++ >/dev/null 2>&1; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends clang
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLM_FUZZ=ON
fi
cmake --build "$build" --target "$target" lm_remote_fuzz_seeds
mkdir -p "$build/corpus$suffix" "$build/findings$suffix"
"$build/bin/lm_remote_fuzz_seeds" "$build/corpus$suffix"
# Memory: libFuzzer's own grows during a run (the corpus it holds and the sanitizer's record of
# freed blocks), while the decoder's does not (the corpus replayed through it stays flat). In
# fork mode the fuzzing runs in child processes replaced every few minutes, which hand their
# new inputs to the corpus on disk, so that runs of hours stay within -rss_limit_mb. An input
# that takes more than -malloc_limit_mb at once, a crash or a hang is still a finding; the run
# stops at the first crash and records out-of-memory and timeout inputs without stopping.
ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=64}" \
"$build/bin/$target" -fork=1 -ignore_crashes=0 -ignore_ooms=1 -ignore_timeouts=1 \
  -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512 \
  -dict=platform/remote/fuzz/protocol.dict -artifact_prefix="$build/findings$suffix/" "$build/corpus$suffix"
