#!/usr/bin/env bash
# Installs what is needed, builds every leg and runs every test:
#   1. native x86-64, AddressSanitizer + UndefinedBehaviorSanitizer: every test
#   2. native x86-64, ThreadSanitizer: every test executable that starts threads
#   3. native x86-64 Release: every benchmark once, briefly (a broken benchmark fails; no figures)
#   4. Windows x86-64 (mingw-w64, the plug-in): every test executable once under Wine
#   5. i686 (scripts/i686-leg.sh): the setup program's Windows build (and the product's setup.exe), and the
#      tests of what it links as 32-bit code: under Wine where the kernel runs 32-bit programs, elsewhere as a
#      32-bit Linux build under qemu-user
#   6. native x86-64, clang with libFuzzer: every fuzzing harness of fuzz/ over its seed corpus and for
#      a few seconds more (scripts/fuzz-long.sh runs them for longer)
# Each leg builds only the targets it runs. Two jobs that leave a processor idle run beside the legs:
# the Windows libraries' build (scripts/build-win-deps.sh, mostly one configure script at a time) from
# the start until the Windows leg needs it, and the benchmarks' brief run (one at a time) beside the
# Windows leg; their output is kept in the build folder and shown when they fail.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh

jobs=$(nproc)
# One test executable that hangs (a modal box no script answers, say) fails its leg after this many seconds
# instead of holding the whole run until the CI gives up.
test_timeout=1500
build=${QD_BUILD_DIR:-$root/build}
export CCACHE_DIR=${CCACHE_DIR:-/var/cache/quindrel-ccache}
mkdir -p "$CCACHE_DIR"
# Clones in other folders share the cache: paths below the root are hashed relative to it.
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true

# Unity builds: the sources of each library, and the test files of each test executable, are compiled
# QD_UNITY_BATCH (16 unless set) at a time as one file, so that the headers they share are compiled once a
# batch rather than once a file; QD_UNITY_BATCH=0 compiles every file by itself. Files with their own
# compiler options (instruction-set kernels, -O3 benchmark loops) are always compiled alone
# (cmake/QdLibrary.cmake, bench/CMakeLists.txt). File-local names must therefore differ between the files
# of one library or test executable.
unity=(-DCMAKE_UNITY_BUILD=OFF)
if [ "${QD_UNITY_BATCH:-16}" != 0 ]; then unity=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE="${QD_UNITY_BATCH:-16}"); fi
configure() { # dir, extra cmake args...
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja "${unity[@]}" "$@" >/dev/null
}

mkdir -p "$build"
background=()
trap 'for pid in "${background[@]}"; do kill "$pid" 2>/dev/null || true; done' EXIT
# Static Windows builds of libFLAC, libmpg123, libpng, FreeType and libbz2 from Debian's sources (cached;
# see the script), made while the native legs run: for both Windows builds, one after the other (they
# share the unpacked sources).
(bash scripts/build-win-deps.sh x86_64-w64-mingw32 && bash scripts/build-win-deps.sh i686-w64-mingw32) \
  >"$build/win-deps.log" 2>&1 &
win_deps=$!
background+=("$win_deps")
finish() { # pid, log, what: waits for a job started above; shows its log and fails when it failed
  if ! wait "$1"; then
    cat "$2"
    echo "!! $3 failed"
    exit 1
  fi
}

times=()
leg_start=$SECONDS
leg() { # name of the next leg
  [ -z "${leg_name:-}" ] || times+=("$(printf '%-42s %5d s' "$leg_name" $((SECONDS - leg_start)))")
  leg_name=$1
  leg_start=$SECONDS
  [ -z "$leg_name" ] || echo "== $leg_name"
}

leg "native (ASan + UBSan)"
configure "$build/native-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQD_SANITIZE=ON
cmake --build "$build/native-asan" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$build/native-asan" --timeout "$test_timeout" --output-on-failure -j "$jobs"

leg "native (TSan): tests that start threads"
configure "$build/native-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQD_TSAN=ON
cmake --build "$build/native-tsan" -j "$jobs" --target qd_thread_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir "$build/native-tsan" --timeout "$test_timeout" --output-on-failure -j "$jobs"

leg "native Release: benchmarks once"
configure "$build/release" -DCMAKE_BUILD_TYPE=Release -DQD_TESTS=OFF -DQD_BENCH=ON
cmake --build "$build/release" -j "$jobs"
python3 scripts/bench-ratios.py "$build/release/bench" --brief >"$build/release/bench-brief.txt" 2>&1 &
bench_brief=$!
background+=("$bench_brief")

export QD_WINEPREFIX="$build/wineprefix"
wine_prefix() { # creates the prefix once, before executables start side by side
  bash scripts/wine-run.sh wineboot --init >/dev/null 2>&1 || true
  WINEPREFIX=$QD_WINEPREFIX wineserver -w || true
}

leg "Windows x86-64 under Wine"
finish "$win_deps" "$build/win-deps.log" "building the Windows libraries"
configure "$build/mingw64" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake"
cmake --build "$build/mingw64" -j "$jobs"
finish "$bench_brief" "$build/release/bench-brief.txt" "a benchmark"
wine_prefix
# Inside a virtual X server: the tests that draw on the screen (the drag frame) need one under Wine. The GUI
# tests, which need the keyboard focus, start an X server and a Wine server of their own (scripts/wine-run.sh).
xvfb-run -a ctest --test-dir "$build/mingw64" --timeout "$test_timeout" --output-on-failure -j "$jobs"
# A desktop window checked from the X server's side: a screenshot against its back buffer, and input sent
# with xdotool (artefacts in $build/screen-check).
xvfb-run -a -s "-screen 0 1280x1024x24" bash scripts/wine-screen-check.sh "$build/mingw64/gui/gui_tests.exe" \
  "$build/screen-check"

leg "i686: the setup program; its libraries' tests under 32-bit Wine or qemu-user"
bash scripts/i686-leg.sh "$build" "$jobs" "$test_timeout"

leg "fuzzing harnesses, briefly"
QD_JOBS=$jobs bash scripts/fuzz-build.sh "$build/fuzz"
rm -rf "$build/fuzz-brief"
bash scripts/fuzz-run.sh "$build/fuzz" "${QD_FUZZ_SECONDS:-5}" 2 "$build/fuzz-brief"

leg ""
echo "== time per leg"
printf '%s\n' "${times[@]}"
echo "total                                      $(printf '%5d' "$SECONDS") s"
