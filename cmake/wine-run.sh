#!/bin/sh
# Runs a cross-built Windows program under Wine: the emulator CTest puts in front
# of every Windows test. Headless and non-interactive: the Wine prefix is created
# on first use (once, under a lock, so parallel tests do not race), Wine's own
# messages are silenced, and the Mono/Gecko installers are never offered.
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

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      "$wine" wineboot --init >/dev/null 2>&1 || true
      "$wineserver" -w || true
    fi
  ) 9>"$WINEPREFIX.lock"
fi

exec "$wine" "$@"
