#!/bin/sh
# Runs a cross-built Windows program under Wine: the emulator CTest puts in front
# of every Windows test. Headless and non-interactive: the Wine prefix is created
# on first use (once, under a lock, so parallel tests do not race), Wine's own
# messages are silenced, and the Mono/Gecko installers are never offered.
# WINEPREFIX and VELBRIN_WINE (the wine binary) may be set to override.
# The program's exit code is passed back unchanged.
set -eu

find_wine() {
  for candidate in "${VELBRIN_WINE:-}" "$(command -v wine64 2>/dev/null || true)" \
                   "$(command -v wine 2>/dev/null || true)" /usr/lib/wine/wine64 /usr/lib/wine/wine; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then
      echo "$candidate"
      return 0
    fi
  done
  echo "wine-run.sh: no Wine found (install Debian's wine64 package)" >&2
  return 1
}

wine=$(find_wine)
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver 2>/dev/null || echo true)

cache=${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}
export WINEPREFIX="${WINEPREFIX:-$cache/velbrin/wine64}"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

# Under a lock, so that tests started in parallel neither race to create the
# prefix nor start two servers. The lock's descriptor is closed for everything
# Wine starts, or a lingering server would hold the lock.
mkdir -p "$(dirname "$WINEPREFIX")"
(
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$wine" wineboot --init </dev/null >/dev/null 2>&1 9>&- || true
    "$wineserver" -w 9>&- || true
  fi
  # Keep one wineserver, and Wine's system processes with it, running for a
  # while after the last program ends: a cold start costs seconds, and CTest
  # starts one program per test. The server exits on its own once the tests are
  # over. The system processes are started here, detached from this program's
  # output: started by the test program they would inherit its output pipes, and
  # CTest would wait for them to exit. Exit code 2: a server already runs.
  if "$wineserver" -p"${VELBRIN_WINESERVER_LINGER:-30}" </dev/null >/dev/null 2>&1 9>&-; then
    "$wine" wineboot </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$WINEPREFIX.lock"

exec "$wine" "$@"
