#!/usr/bin/env bash
# The plug-in's editor in a window of a host's own: qd-host opens it through both interfaces (VST2
# effEditOpen, VST3 IPlugView::attached), lets it paint and keeps a screenshot of each in the output folder
# (vst2.png, vst3.png); it fails when an editor does not open or its window shows a blank picture. A Windows
# build of qd-host runs under Wine with an X server and a Wine server of its own and a prefix in the output
# folder (made on the first run, which takes longer), so that no other window covers the editor on the
# screen it is read from.
#
#   scripts/qd-host-editor.sh <qd-host> <plug-in module> <VST3 bundle> <output folder>
#
# The host runs as a user with a data folder of the run's own (a fresh prefix's application data under
# Wine) into which the style is installed as the setup program installs it: the built style library beside
# the module, as "Default (light).nrf" in the user's "NTexturedStyles" folder (the editor has no style
# without one).
set -euo pipefail
host=$1
module=$2
bundle=$3
out=$4
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out/vst2.png" "$out/vst3.png"

case "$host" in
*.exe)
  # One Wine session for both runs (each start of Wine costs seconds): a batch file runs qd-host twice. Wine
  # shows the file system's root as drive Z:. Whatever an earlier run left in the user's application data
  # goes first.
  export WINEPREFIX="$out/wineprefix" QD_WINE_OWN_DESKTOP=1
  rm -rf "$WINEPREFIX-desktop"/drive_c/users/*/AppData/Roaming/Orvendel
  windows() { printf 'Z:%s' "$1" | tr '/' '\\'; }
  absolute() { printf '%s/%s' "$(cd "$(dirname "$1")" && pwd)" "$(basename "$1")"; }
  {
    printf '@echo off\r\n'
    printf 'mkdir "%%APPDATA%%\\Orvendel\\NTexturedStyles"\r\n'
    printf 'copy /y "%s" "%%APPDATA%%\\Orvendel\\NTexturedStyles\\Default (light).nrf" >nul\r\nif errorlevel 1 exit /b 1\r\n' \
      "$(windows "$(absolute "$(dirname "$module")/nstyle.nrf")")"
    printf '"%s" --editor "%s" "%s"\r\nif errorlevel 1 exit /b 1\r\n' "$(windows "$(absolute "$host")")" "$(windows "$out/vst2.png")" \
      "$(windows "$(absolute "$module")")"
    printf '"%s" --vst3 --editor "%s" "%s"\r\nif errorlevel 1 exit /b 1\r\n' "$(windows "$(absolute "$host")")" \
      "$(windows "$out/vst3.png")" "$(windows "$(absolute "$bundle")")"
  } >"$out/run.bat"
  bash "$here/wine-run.sh" cmd /c "$(windows "$out/run.bat")"
  ;;
*)
  rm -rf "$out/data"
  mkdir -p "$out/data/Orvendel/NTexturedStyles"
  cp "$(dirname "$module")/nstyle.nrf" "$out/data/Orvendel/NTexturedStyles/Default (light).nrf"
  XDG_DATA_HOME="$out/data" "$host" --editor "$out/vst2.png" "$module"
  XDG_DATA_HOME="$out/data" "$host" --vst3 --editor "$out/vst3.png" "$bundle"
  ;;
esac
# A run that failed without saying so (Wine ends a crashed program quietly) leaves no screenshot.
[ -s "$out/vst2.png" ] && [ -s "$out/vst3.png" ] || { echo "qd-host-editor.sh: a screenshot is missing"; exit 1; }
echo "screenshots: $out/vst2.png $out/vst3.png"
