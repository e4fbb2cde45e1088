#!/usr/bin/env bash
# Makes the product's setup program: the setup program of one build with the plug-in of another appended
# as its payload (setup/tools/pack_setup.py, from the definition product/setup/Quindrel.setup.xml).
#
#   scripts/make-setup.sh PLUGIN_BUILD SETUP_PROGRAM OUTPUT [--set ATTRIBUTE=VALUE ...]
#
# PLUGIN_BUILD is a build folder holding product/Quindrel.dll (or Quindrel.so), product/nstyle.nrf and the
# bundle product/Quindrel.vst3; SETUP_PROGRAM the setup program to carry it (the i686 setup.exe for the
# product; others for tests). Without SETUP_PROGRAM ("-") OUTPUT is the payload alone, as an update package.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
plugin_build=$1
program=$2
output=$3
shift 3
product=$plugin_build/product
module=$product/Quindrel.dll
[ -f "$module" ] || module=$product/Quindrel.so
for needed in "$module" "$product/nstyle.nrf" "$product/Quindrel.vst3"; do
  [ -e "$needed" ] || { echo "make-setup.sh: $needed is missing (build the target Quindrel first)" >&2; exit 1; }
done
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
python3 "$root/product/setup/make_factory_presets.py" "$stage/Quindrelpresets.xml" \
  "Factory/Demo=$root/product/presets/Demo.xml"
stub=()
[ "$program" = - ] || stub=(--stub "$program")
mkdir -p "$(dirname "$output")"
python3 "$root/setup/tools/pack_setup.py" --definition "$root/product/setup/Quindrel.setup.xml" \
  --input "module=$module" --input "style=$product/nstyle.nrf" --input "bundle=$product/Quindrel.vst3" \
  --input "presets=$stage/Quindrelpresets.xml" --input "demo=$root/product/presets/Demo.xml" \
  "${stub[@]}" --output "$output" "$@"
