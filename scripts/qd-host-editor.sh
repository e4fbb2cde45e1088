#!/usr/bin/env bash
# The plug-in's editor in a window of a host's own: qd-host opens it through both interfaces (VST2
# effEditOpen, VST3 IPlugView::attached), lets it paint and keeps a screenshot of each in the output folder
# (vst2.png, vst3.png); it fails when an editor does not open or its window shows a blank picture. A Windows
# build of qd-host runs under Wine with an X server and a Wine server of its own (a prefix in the output
# folder, made on the first run), so that no other window covers the editor on the screen it is read from.
#
#   scripts/qd-host-editor.sh <qd-host> <plug-in module> <VST3 bundle> <built-in style library> <output folder>
#
# The plug-in reads its style from the user's style folder as its configuration names it ("Default (light)"
# on a fresh machine): the built-in style library goes there first, in a data folder of the run's own.
set -euo pipefail
host=$1
module=$2
bundle=$3
style=$4
out=$5
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out/vst2.png" "$out/vst3.png"

case "$host" in
*.exe)
  export WINEPREFIX="$out/wineprefix" QD_WINE_OWN_DESKTOP=1
  run() { bash "$here/wine-run.sh" "$host" "$@"; }
  # The prefix the runs use (wine-run.sh adds "-desktop"), made now so that the style can be put into it.
  bash "$here/wine-run.sh" cmd /c exit >/dev/null 2>&1 || true
  appdata=$(WINEPREFIX="$WINEPREFIX-desktop" WINEDEBUG=-all wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
  data=$(WINEPREFIX="$WINEPREFIX-desktop" WINEDEBUG=-all wine winepath -u "$appdata" 2>/dev/null | tr -d '\r')
  WINEPREFIX="$WINEPREFIX-desktop" wineserver -w || true
  [ -n "$data" ] || { echo "qd-host-editor.sh: no application data folder in the prefix"; exit 1; }
  ;;
*)
  export XDG_DATA_HOME="$out/data"
  data=$XDG_DATA_HOME
  run() { "$host" "$@"; }
  ;;
esac
mkdir -p "$data/Orvendel/NTexturedStyles"
cp "$style" "$data/Orvendel/NTexturedStyles/Default (light).nrf"

run --editor "$out/vst2.png" "$module"
run --vst3 --editor "$out/vst3.png" "$bundle"
echo "screenshots: $out/vst2.png $out/vst3.png"
