#!/usr/bin/env bash
# Installs what is needed, builds every leg and runs every test:
#   1. native x86-64, AddressSanitizer + UndefinedBehaviorSanitizer
#   2. native x86-64, ThreadSanitizer (the thread and lock tests)
#   3. native x86-64 Release with the benchmarks (built, not timed here)
#   4. Windows x86-64 (mingw-w64), every test executable once under Wine
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh

jobs=$(nproc)
build=${QD_BUILD_DIR:-$root/build}
export CCACHE_DIR=${CCACHE_DIR:-/var/cache/quindrel-ccache}
mkdir -p "$CCACHE_DIR"

configure() { # dir, extra cmake args...
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
}

echo "== native (ASan + UBSan)"
configure "$build/native-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQD_SANITIZE=ON
cmake --build "$build/native-asan" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$build/native-asan" --output-on-failure -j "$jobs"

echo "== native (TSan): thread and lock tests"
configure "$build/native-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQD_TSAN=ON
cmake --build "$build/native-tsan" -j "$jobs" --target core_tests
TSAN_OPTIONS=halt_on_error=1 "$build/native-tsan/core/core_tests" --gtest_filter='*Thread*:*Lock*:*Mutex*:*Semaphore*:*Synchroni*:*Random*:*Event*' --gtest_brief=1

echo "== native Release with benchmarks"
configure "$build/release" -DCMAKE_BUILD_TYPE=Release -DQD_TESTS=OFF -DQD_BENCH=ON
cmake --build "$build/release" -j "$jobs"

echo "== Windows x86-64 under Wine"
# Static Windows builds of libFLAC and libmpg123 from Debian's sources (cached; see the script).
bash scripts/build-win-deps.sh x86_64-w64-mingw32
configure "$build/mingw64" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake"
cmake --build "$build/mingw64" -j "$jobs"
export QD_WINEPREFIX="$build/wineprefix64"
# Create the prefix once, before the executables start side by side.
bash scripts/wine-run.sh wineboot --init >/dev/null 2>&1 || true
WINEPREFIX=$QD_WINEPREFIX wineserver -w || true
ctest --test-dir "$build/mingw64" --output-on-failure -j "$jobs"
