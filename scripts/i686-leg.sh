#!/usr/bin/env bash
# The i686 leg of scripts/test.sh: the setup program as the product ships it (the i686 Windows build) and
# the tests of every library it links, run as 32-bit code:
#   - where the kernel runs 32-bit programs, the Windows build's tests under Debian's 32-bit Wine;
#   - elsewhere the same tests of a 32-bit Linux build (cmake/linux-i686.cmake) under qemu-user
#     (qemu-i386-static), which runs 32-bit x86 programs on any x86-64 kernel.
# Then the product's setup.exe is made from the Windows x86-64 plug-in in BUILD/mingw64, when that is built
# (scripts/make-setup.sh), as BUILD/setup/setup.exe.
#
#   scripts/i686-leg.sh BUILD JOBS TEST_TIMEOUT
#
# Each test executable's GoogleTest summary is printed; a test that fails fails the leg.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
jobs=$2
test_timeout=$3
unity=(-DCMAKE_UNITY_BUILD=OFF)
if [ "${QD_UNITY_BATCH:-16}" != 0 ]; then unity=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE="${QD_UNITY_BATCH:-16}"); fi
configure() { # dir, extra cmake args...
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja "${unity[@]}" "$@" >/dev/null
}

# Each test executable's summary from ctest's log: its name, how many tests ran and passed or failed.
summaries() { # build folder
  awk '/^[0-9]+\/[0-9]+ Test: / { name = $3 }
       /^\[==========\] .* ran\./ { ran[name] = $0 }
       /^\[  PASSED  \]|^\[  FAILED  \] [0-9]+ test/ { result[name] = result[name] " " $0 }
       END { for (n in ran) printf "   %-18s %s%s\n", n, substr(ran[n], 14), result[n] }' \
    "$1/Testing/Temporary/LastTest.log" | sort
}

mingw=$build/mingw32
configure "$mingw" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake"
regex=$(cat "$mingw/setup-tests.regex")
status=0
# QD_I686_ROAD=qemu takes the qemu-user road on any kernel, to try it on a machine that would take Wine
# (scripts/install-deps.sh then installs its packages too); QD_I686_ROAD=wine insists on Wine.
road=${QD_I686_ROAD:-}
why="QD_I686_ROAD=$road"
if [ -z "$road" ]; then
  road=qemu
  why="the kernel runs no 32-bit programs"
  if [ -x /usr/lib/wine/wine ] && bash "$root/scripts/kernel-runs-i386.sh"; then
    road=wine
    why="the kernel runs 32-bit programs"
  fi
fi
case "$road" in wine | qemu) ;; *) echo "QD_I686_ROAD is wine or qemu, not $road" >&2; exit 2 ;; esac
if [ "$road" = wine ]; then
  echo "   $why: the Windows build's tests under 32-bit Wine"
  # A Wine prefix of the leg's own: the x86-64 leg's tests may still run in theirs, on another X display,
  # and a program of a prefix whose Wine server serves another display's windows fails on the first of them
  # ("BadWindow").
  export QD_WINEPREFIX="${QD_WINEPREFIX:-$PWD/wineprefix}-i686"
  cmake --build "$mingw" -j "$jobs" --target qd_setup_tests setup_program
  bash "$root/scripts/wine-run.sh" wineboot --init >/dev/null 2>&1 || true
  WINEPREFIX=$QD_WINEPREFIX wineserver -w || true
  # Inside a virtual X server, as the x86-64 leg runs them: under Wine the screen is the X display's, and
  # the test of the drag frame reads back what was drawn on it.
  xvfb-run -a ctest --test-dir "$mingw" --timeout "$test_timeout" --output-on-failure -j "$jobs" -R "$regex" ||
    status=$?
  summaries "$mingw"
else
  echo "   $why: the tests of a 32-bit Linux build under qemu-user"
  cmake --build "$mingw" -j "$jobs" --target qd_setup_tests_libs setup_program
  linux=$build/linux-i686
  # The libraries are compiled for a short build (-O1; the test code at -Og, as everywhere): under the
  # emulator they run about as fast as at -O3.
  configure "$linux" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" \
    -DCMAKE_C_FLAGS_RELEASE="-O1 -DNDEBUG" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/linux-i686.cmake"
  cmake --build "$linux" -j "$jobs" --target qd_setup_tests
  # What this setting does otherwise than a system that runs 32-bit programs, and the tests that meet it:
  # - qemu-user has no robust futex list (set_robust_list), so a robust mutex whose owner thread ended is
  #   never given to the next thread (the abandoned-mutex tests);
  # - its RSQRTPS gives the exact estimate of a denormal input, which the processor takes as 0 (infinite
  #   result): the Sse3 and Ssse3 square roots rely on that to pass denormals to their exact fallback;
  # - a test that starts a 32-bit program (a death test runs the test executable again, the program-start
  #   tests start it) meets the kernel's refusal, and posix_spawn cannot report a start that failed: its
  #   child, which qemu-user does not let share the parent's memory, has no way to tell.
  filter=NMutexTest.AbandonedMutexIsAcquiredAndHeldMutexTimesOut:PlatformMutexTest.TimesOutWhileHeldAndReportsAbandonment
  filter+=:Paths/MathAccuracy.WithinOneUlpOfLongDoubleReference/Sse3:Paths/MathAccuracy.WithinOneUlpOfLongDoubleReference/Ssse3
  filter+=:*DeathTest.*:NFileTest.ArgumentsReachAStartedProgramIntact:NFileTest.ARelativeProgramIsFoundInTheWorkingDirectory
  filter+=:NFileTest.ExecutingAMissingFileFails:NFilePosixTest.DocumentsReachTheOpenerAsDocuments
  export GTEST_FILTER=-$filter
  echo "   left out under qemu-user: ${GTEST_FILTER#-}"
  ctest --test-dir "$linux" --timeout "$test_timeout" --output-on-failure -j "$jobs" -R "$regex" || status=$?
  unset GTEST_FILTER
  summaries "$linux"
fi
[ "$status" = 0 ] || { echo "!! i686 tests failed"; exit "$status"; }

# The product's setup program: the i686 setup.exe carrying the Windows plug-in.
if [ -f "$build/mingw64/product/Quindrel.dll" ]; then
  bash "$root/scripts/make-setup.sh" "$build/mingw64" "$mingw/setup/setup.exe" "$build/setup/setup.exe"
  echo "   $(file -b "$build/setup/setup.exe" | cut -d, -f1): $build/setup/setup.exe ($(stat -c %s "$build/setup/setup.exe") bytes)"
fi
