#!/usr/bin/env bash
# Runs a Windows executable under Wine with a private prefix and no installer dialogs.
# winemenubuilder is disabled: Wine writes no menu entries, desktop files or icons outside the prefix.
#
# With QD_WINE_OWN_DESKTOP=1 the program gets an X server (Xvfb, 1280x1024, 24 bits) and a Wine server of
# its own (the prefix's name with "-desktop" added): in a parallel test run no other Wine program can take
# the keyboard focus from its windows. Both are ended with the program.
set -euo pipefail
: "${WINEPREFIX:=${QD_WINEPREFIX:-$PWD/wineprefix}}"
export WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [ "${QD_WINE_OWN_DESKTOP:-}" != 1 ]; then
  exec wine "$@"
fi

export WINEPREFIX="$WINEPREFIX-desktop"
mkdir -p "$(dirname "$WINEPREFIX")"
number=$(mktemp)
xvfb=
cleanup() {
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -f "$number"
}
trap cleanup EXIT
# The server picks a free display itself and writes its number once it accepts connections.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number" 2>/dev/null &
xvfb=$!
for _ in $(seq 1 200); do
  [ -s "$number" ] && break
  kill -0 "$xvfb" 2>/dev/null || { echo "wine-run.sh: Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
[ -s "$number" ] || { echo "wine-run.sh: Xvfb did not report a display" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$number")"
# A new prefix is made before the program starts: made while a program runs, it keeps windows from working.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wine wineboot --init >/dev/null 2>&1 || true
  wineserver -w || true
fi
status=0
wine "$@" || status=$?
# Wine's helper processes hold the display until the server of this prefix ends.
wineserver -w || true
exit "$status"
