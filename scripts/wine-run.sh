#!/usr/bin/env bash
# Runs a Windows executable under Wine with a private prefix and no installer dialogs.
set -euo pipefail
: "${WINEPREFIX:=${QD_WINEPREFIX:-$PWD/wineprefix}}"
export WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "$@"
