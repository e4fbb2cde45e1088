#!/usr/bin/env bash
# A window painted by the textured test style on the Win32 window system, under Wine in a virtual X server
# (Xvfb): the test shows it with a few controls and checks its back buffer against the same tree painted by
# the style off-screen and against the style's colours at named points; scripts/wine-screen-check.sh takes
# the screenshot and compares it with the back buffer, pixel by pixel and at the points.
#
#   scripts/style-screenshot.sh [Windows build folder]      (default build-mingw, with styles_tests built)
#
# The screenshot (screen.png, the window's part in window.png), the back buffer and the off-screen painting
# stay in <build folder>/style-screenshot. About 20 s, most of it Wine starting.
set -euo pipefail
build=${1:-build-mingw}
export QD_WINEPREFIX=${QD_WINEPREFIX:-$(cd "$build" && pwd)/wineprefix}
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -f "$QD_WINEPREFIX/system.reg" ]; then
  bash "$here/wine-run.sh" wineboot --init >/dev/null 2>&1 || true
  WINEPREFIX=$QD_WINEPREFIX wineserver -w || true
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$here/wine-screen-check.sh" "$build/styles/styles_tests.exe" \
  "$build/style-screenshot" 'StyledDesktop.*'
