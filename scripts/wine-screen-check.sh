#!/usr/bin/env bash
# Checks a window of the desktop window system from the X server's side, under Wine in a virtual X server:
# the test shows a painted window and says where it is; this script takes a screenshot, compares the
# window's part of it with the back buffer the test wrote (size and every pixel) and the named points, then,
# when the test names another window, sends input through the X server with xdotool and lets the test check
# the events its controls were given.
#
#   scripts/wine-screen-check.sh <tests.exe> [artefact folder] [test filter]
#
# The default test is the GUI core's (gui_tests.exe); styles_tests.exe with 'StyledDesktop.*' shows a window
# painted by the textured test style. The screenshot, the back buffer, the points and the event log stay in
# the artefact folder (default build-mingw/screen-check). Run it inside xvfb-run (scripts/test.sh does);
# QD_WINEPREFIX as for scripts/wine-run.sh.
set -euo pipefail
exe=$1
out=${2:-build-mingw/screen-check}
filter=${3:-Desktop.TheScreenShowsTheBackBufferAndTheXServersInputArrives}
here=$(cd "$(dirname "$0")" && pwd)
[ -n "${DISPLAY:-}" ] || { echo "no X display: run inside xvfb-run"; exit 2; }
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)

QD_SCREEN_DIR=$out bash "$here/wine-run.sh" "$exe" \
  --gtest_filter="$filter" >"$out/test.log" 2>&1 &
test_pid=$!

for _ in $(seq 1 600); do
  [ -f "$out/ready" ] && break
  kill -0 "$test_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -f "$out/ready" ]; then
  wait "$test_pid" || true
  cat "$out/test.log"
  echo "!! the test never showed its window"
  exit 1
fi
sleep 0.5
failed=0

# The screen against the back buffer.
read -r _ wx wy ww wh < <(grep '^window ' "$out/ready")
import -window root "$out/screen.png"
convert "$out/screen.png" -crop "${ww}x${wh}+${wx}+${wy}" +repage -alpha off "$out/window.png"
convert "$out/backbuffer.png" -alpha off "$out/backbuffer-rgb.png"
size_screen=$(identify -format '%wx%h' "$out/window.png")
size_buffer=$(identify -format '%wx%h' "$out/backbuffer-rgb.png")
if [ "$size_screen" != "$size_buffer" ] || [ "$size_buffer" != "${ww}x${wh}" ]; then
  echo "!! size: screen $size_screen, back buffer $size_buffer, window ${ww}x${wh}"
  failed=1
fi
differing=$(compare -metric AE "$out/window.png" "$out/backbuffer-rgb.png" null: 2>&1 || true)
echo "pixels differing between the screen and the back buffer: $differing"
[ "$differing" = "0" ] || failed=1
while read -r _ name px py r g b; do
  sx=$((wx + px))
  sy=$((wy + py))
  got=$(convert "$out/screen.png" -format "%[fx:round(255*p{$sx,$sy}.r)] %[fx:round(255*p{$sx,$sy}.g)] %[fx:round(255*p{$sx,$sy}.b)]" info:)
  if [ "$got" = "$r $g $b" ]; then
    echo "point $name at $sx,$sy: $got"
  else
    echo "!! point $name at $sx,$sy: screen $got, back buffer $r $g $b"
    failed=1
  fi
done < <(grep '^point ' "$out/ready")
# The window's edges: just outside it is not the window's colour.
outside=$(convert "$out/screen.png" -format "%[fx:round(255*p{$((wx - 1)),$((wy - 1))}.b)]" info:)
[ "$outside" != "200" ] || { echo "!! the window reaches beyond its rectangle"; failed=1; }

# Input through the X server: a click, a double click, the wheel, typing, and a click into the other window.
if grep -q '^other ' "$out/ready"; then
  read -r _ ox oy < <(grep '^other ' "$out/ready")
  cx=$((wx + 120))
  cy=$((wy + 80))
  xdotool mousemove "$cx" "$cy"
  sleep 0.3
  xdotool click 1
  sleep 0.6
  xdotool click --repeat 2 --delay 80 1
  sleep 0.6
  xdotool click 4
  sleep 0.2
  xdotool click 5
  sleep 0.2
  xdotool type --delay 120 ab
  sleep 0.4
  xdotool mousemove $((ox + 30)) $((oy + 30))
  sleep 0.3
  xdotool click 1
  sleep 0.6
fi
touch "$out/input-done"

if ! wait "$test_pid"; then
  failed=1
fi
cat "$out/test.log" | grep -E '^\[ *(OK|FAILED|SKIPPED) ' || cat "$out/test.log"
echo "artefacts: $out"
exit "$failed"
