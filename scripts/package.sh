#!/bin/sh
# Builds the two Debian packages (lanmu-server, lanmu-client) from build/ into
# build/packages/, then shows lintian's verdict on them. Install them with
#   sudo apt install ./build/packages/lanmu-server_*.deb ./build/packages/lanmu-client_*.deb
set -eu
cd "$(dirname "$0")/.."
scripts/build.sh

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
if ! command -v lintian >/dev/null 2>&1; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends lintian
fi

rm -rf build/packages
cpack --config build/CPackConfig.cmake -B "$PWD/build/packages"
rm -rf build/packages/_CPack_Packages

# Errors fail the script; warnings (programs without a manual page) are shown for the record.
lintian --fail-on error build/packages/*.deb
ls -l build/packages/*.deb
