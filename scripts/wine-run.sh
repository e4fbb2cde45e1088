#!/usr/bin/env bash
# Runs a Windows executable under Wine with a private prefix and no installer dialogs.
# winemenubuilder is disabled: Wine writes no menu entries, desktop files or icons outside the prefix.
set -euo pipefail
: "${WINEPREFIX:=${QD_WINEPREFIX:-$PWD/wineprefix}}"
export WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
exec wine "$@"
