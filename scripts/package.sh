#!/bin/sh
# Builds the two Debian packages (lanmu-server, lanmu-client) from build/ into packages/,
# then shows lintian's verdict on them. Install them with
#   sudo apt install ./packages/lanmu-server_*.deb ./packages/lanmu-client_*.deb
set -eu
cd "$(dirname "$0")/.."
scripts/build.sh

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
if ! command -v lintian >/dev/null 2>&1; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends lintian
fi

rm -rf packages
(cd build && cpack --config CPackConfig.cmake -B "$PWD/../packages")
rm -rf packages/_CPack_Packages

# Errors fail the script; warnings are shown for the record.
lintian --fail-on error --info packages/*.deb
ls -l packages/*.deb
