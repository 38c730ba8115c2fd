#!/bin/sh
# Command one of the README: installs what is missing, builds, starts LmServer on the install
# root build/ (in the background, unless it is running already) and LmClient against it.
# Closing the client leaves the server running for other clients; "scripts/run.sh stop" ends it.
set -eu
cd "$(dirname "$0")/.."
ROOT="$(pwd)/build"
SERVER="$ROOT/bin/LmServer"
CLIENT="$ROOT/bin/LmClient"
LOG="$ROOT/LmServer.log"

# The process of this server program serving this install root, if any (one server per root;
# tests run others on roots of their own).
server_pid() {
  for proc in /proc/[0-9]*; do
    if [ "$(readlink "$proc/exe" 2>/dev/null)" = "$SERVER" ] \
      && tr '\0' '\n' <"$proc/cmdline" 2>/dev/null | grep -qxF -- "$ROOT"; then
      basename "$proc"
      return 0
    fi
  done
  return 1
}

if [ "${1:-}" = "stop" ]; then
  if pid="$(server_pid)"; then
    kill "$pid"
    echo "LmServer ($pid) stopped."
  else
    echo "LmServer is not running."
  fi
  exit 0
fi

scripts/build.sh

if pid="$(server_pid)"; then
  echo "LmServer is already running ($pid)."
else
  # A session of its own: closing the client or pressing Ctrl+C in this terminal leaves it running.
  setsid nohup "$SERVER" --root "$ROOT" --headless >"$LOG" 2>&1 &
  echo "LmServer started ($!), log in $LOG; stop it with: scripts/run.sh stop"
  sleep 1
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No desktop display to show LmClient on (DISPLAY is not set)." >&2
  exit 1
fi
exec "$CLIENT" --root "$ROOT"
