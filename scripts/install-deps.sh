#!/bin/sh
# Installs the Debian packages that the build, the programs and the tests need.
# Packages already present are skipped, so on a prepared machine this takes a second.
set -eu

PACKAGES="
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  libsqlite3-dev sqlite3 libicu-dev
  libpq-dev postgresql postgresql-contrib
  libxlsxwriter-dev libzip-dev
  libbenchmark-dev
  fonts-wqy-zenhei fontconfig tzdata
  pandoc
  xvfb xauth
  poppler-utils
  libssl-dev
"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

if [ -z "$missing" ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing:$missing"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
