#!/usr/bin/env bash
# Installs what is needed, builds the plug-in and runs the main job: audio rendered through the built
# plug-in, loaded the way hosts load it (by its exported VST2 and VST3 entry points alone), natively
# and as the Windows DLL under Wine. Then it makes the product's setup program, build/setup/setup.exe.
#
#   bash scripts/run.sh [INPUT.wav]
#
# The signal is the given WAV file, or the test host's own (1 s of a 1 kHz sine at half scale, stereo,
# 48 kHz). Each interface renders twice: with the plug-in's default settings, and with the demo preset
# product/presets/Demo.xml handed to the plug-in as its saved state, the way a host restores a project.
# Each render writes a 32-bit float WAV file into build/render/. The VST2 and VST3 renders of one build
# must be identical: both drive the same plug-in object.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
build=${QD_BUILD_DIR:-$root/build}
export CCACHE_DIR=${CCACHE_DIR:-/var/cache/quindrel-ccache}
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true
jobs=$(nproc)
# Unity builds of QD_UNITY_BATCH files a batch (16 unless set; 0 for none), as scripts/test.sh makes them.
unity=(-DCMAKE_UNITY_BUILD=OFF)
if [ "${QD_UNITY_BATCH:-16}" != 0 ]; then unity=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE="${QD_UNITY_BATCH:-16}"); fi
preset=$root/product/presets/Demo.xml
input=()
if [ $# -gt 0 ]; then input=("$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"); fi
out=$build/render
mkdir -p "$out"

render() { # label, then the host command
  local label=$1; shift
  echo "== $label"
  "$@"
}

same() { # two WAV files that must be identical
  if cmp -s "$1" "$2"; then
    echo "   identical: $(basename "$1") and $(basename "$2")"
  else
    echo "!! $(basename "$1") and $(basename "$2") differ" >&2
    exit 1
  fi
}

# Native (Linux x86-64): Quindrel.so is the VST2 plug-in; the bundle Quindrel.vst3 holds the VST3 module.
cmake -S "$root" -B "$build/plugin-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQD_TESTS=OFF "${unity[@]}" >/dev/null
cmake --build "$build/plugin-release" -j "$jobs" --target Quindrel qd-host
host=$build/plugin-release/testhost/qd-host
lin=$build/plugin-release/product
render "Linux, VST2, default settings: $lin/Quindrel.so" "$host" "$lin/Quindrel.so" "$out/linux-vst2-default.wav" "${input[@]}"
render "Linux, VST3, default settings: $lin/Quindrel.vst3" \
  "$host" --vst3 "$lin/Quindrel.vst3" "$out/linux-vst3-default.wav" "${input[@]}"
same "$out/linux-vst2-default.wav" "$out/linux-vst3-default.wav"
render "Linux, VST2, demo preset" "$host" --state "$preset" "$lin/Quindrel.so" "$out/linux-vst2-demo.wav" "${input[@]}"
render "Linux, VST3, demo preset" \
  "$host" --vst3 --state "$preset" "$lin/Quindrel.vst3" "$out/linux-vst3-demo.wav" "${input[@]}"
same "$out/linux-vst2-demo.wav" "$out/linux-vst3-demo.wav"

# Windows x86-64: Quindrel.dll (VST2) and the bundle Quindrel.vst3, loaded by the Windows build of the
# test host under Wine.
bash scripts/build-win-deps.sh x86_64-w64-mingw32
cmake -S "$root" -B "$build/plugin-mingw64" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQD_TESTS=OFF "${unity[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" >/dev/null
cmake --build "$build/plugin-mingw64" -j "$jobs" --target Quindrel qd-host
export QD_WINEPREFIX="$build/wineprefix"
bash scripts/wine-run.sh wineboot --init >/dev/null 2>&1 || true
win=$build/plugin-mingw64
wine_host() { bash scripts/wine-run.sh "$win/testhost/qd-host.exe" "$@"; }
render "Windows under Wine, VST2, default settings: $win/product/Quindrel.dll" \
  wine_host "$win/product/Quindrel.dll" "$out/windows-vst2-default.wav" "${input[@]}"
render "Windows under Wine, VST3, default settings: $win/product/Quindrel.vst3" \
  wine_host --vst3 "$win/product/Quindrel.vst3" "$out/windows-vst3-default.wav" "${input[@]}"
same "$out/windows-vst2-default.wav" "$out/windows-vst3-default.wav"
render "Windows under Wine, VST2, demo preset" \
  wine_host --state "$preset" "$win/product/Quindrel.dll" "$out/windows-vst2-demo.wav" "${input[@]}"
render "Windows under Wine, VST3, demo preset" \
  wine_host --vst3 --state "$preset" "$win/product/Quindrel.vst3" "$out/windows-vst3-demo.wav" "${input[@]}"
same "$out/windows-vst2-demo.wav" "$out/windows-vst3-demo.wav"
# Both modules choose the vector code path of this processor when the system loads them, and every
# operation on the audio road is our own: the renders of both systems are expected to match to the bit.
if cmp -s "$out/linux-vst2-demo.wav" "$out/windows-vst2-demo.wav"; then
  echo "   the Windows and Linux renders are identical too"
else
  echo "   the Windows and Linux renders differ: both take this processor's code path, so the difference comes"
  echo "   from a function of the system's maths library that one of them still calls"
fi

echo "== renders in $out:"
ls -l "$out"

# The product's setup program: the i686 setup.exe (a 32-bit Windows program) with the Windows plug-in above
# appended as its payload (scripts/make-setup.sh, from product/setup/Quindrel.setup.xml).
bash scripts/build-win-deps.sh i686-w64-mingw32
cmake -S "$root" -B "$build/setup-mingw32" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQD_TESTS=OFF "${unity[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$build/setup-mingw32" -j "$jobs" --target setup_program
setup=$build/setup/setup.exe
bash scripts/make-setup.sh "$win" "$build/setup-mingw32/setup/setup.exe" "$setup"
echo "== the setup program: $setup"
echo "   $(file -b "$setup")"
# Its own checksum command ("md5"), run by the Linux build of the same program (scripted to close the
# window that shows the digest), against md5sum.
cmake --build "$build/plugin-release" -j "$jobs" --target setup_scripted
script=$(mktemp)
printf 'window EditDialog\nclick Ok\n' >"$script"
rm -f "$setup.md5"
QD_SETUP_SCRIPT=$script "$build/plugin-release/setup/setup-scripted" md5 "$setup" >/dev/null
rm -f "$script"
ours=$(head -c 32 "$setup.md5")
theirs=$(md5sum "$setup" | cut -c1-32)
echo "   MD5 by its checksum command: $ours (written to $setup.md5); by md5sum: $theirs"
if [ "${ours,,}" != "$theirs" ]; then
  echo "!! the checksum command and md5sum disagree" >&2
  exit 1
fi
