#!/usr/bin/env bash
# Installs what is needed, builds every leg and runs every test:
#   native  native x86-64, the everyday build's tree: every header of every library compiled alone, the
#           sources and test files changed lately compiled alone too (below), and no include reaching up a
#           floor (scripts/check-floors.py)
#   asan    native x86-64, AddressSanitizer + UndefinedBehaviorSanitizer: every test, and every benchmark once,
#           briefly (a broken benchmark fails; no figures)
#   tsan    native x86-64, ThreadSanitizer: every test executable that starts threads
#   bench   native x86-64 Release: every benchmark once, briefly (only when asked for by name: the asan leg
#           runs the same benchmarks under the sanitizers)
#   win64   Windows x86-64 (mingw-w64, the plug-in): every test executable once under Wine (beside the
#           later legs: they mostly wait)
#   win32   i686 (scripts/i686-leg.sh): the setup program's Windows build and the product's setup.exe, and the
#           tests of what it links as 32-bit code: under Wine where the kernel runs 32-bit programs, elsewhere
#           as a 32-bit Linux build under qemu-user (QD_I686_ROAD=qemu or wine chooses the road on any kernel)
#   fuzz    native x86-64, clang with libFuzzer: every fuzzing harness of fuzz/ over its seed corpus and for
#           a few seconds more (scripts/fuzz-long.sh runs them for longer)
#
#   bash scripts/test.sh [--leg LEG]...     (LEG: one of the above, or several separated by commas)
#
# Without --leg every leg but bench runs, as CI runs it. Each leg builds only the targets it runs, and its
# time (wall and processor) is printed at the end. The Windows libraries' build (scripts/build-win-deps.sh,
# mostly one configure script at a time) runs beside the native legs until a Windows leg needs it; its
# output is kept in the build folder and shown when it fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

all_legs=(native asan tsan win64 win32 fuzz)
known_legs=(native asan tsan bench win64 win32 fuzz)
legs=()
while [ $# -gt 0 ]; do
  case "$1" in
    --leg) [ $# -ge 2 ] || { echo "--leg needs a name" >&2; exit 2; }; IFS=, read -ra named <<<"$2"; legs+=("${named[@]}"); shift 2 ;;
    --leg=*) IFS=, read -ra named <<<"${1#--leg=}"; legs+=("${named[@]}"); shift ;;
    -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown argument: $1 (see --help)" >&2; exit 2 ;;
  esac
done
[ ${#legs[@]} -gt 0 ] || legs=("${all_legs[@]}")
for l in "${legs[@]}"; do
  [[ " ${known_legs[*]} " == *" $l "* ]] || { echo "unknown leg: $l (legs: ${known_legs[*]})" >&2; exit 2; }
done
wants() { [[ " ${legs[*]} " == *" $1 "* ]]; }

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
trap 'for pid in "${background[@]}"; do kill "$pid" 2>/dev/null || true; done; rm -f "${times_file:-}"' EXIT
finish() { # pid, log, what: waits for a job started here; shows its log and fails when it failed
  if ! wait "$1"; then
    cat "$2"
    echo "!! $3 failed"
    exit 1
  fi
}

# Static Windows builds of the libraries the Windows programs link, from Debian's sources (cached; see the
# script), made while the native legs run: for both Windows builds, one after the other (they share the
# unpacked sources). Its processor time counts in the leg that waits for it.
win_deps=
if wants win64 || wants win32; then
  win_triplets=()
  if wants win64; then win_triplets+=(x86_64-w64-mingw32); fi
  if wants win32; then win_triplets+=(i686-w64-mingw32); fi
  (for triplet in "${win_triplets[@]}"; do bash scripts/build-win-deps.sh "$triplet"; done) >"$build/win-deps.log" 2>&1 &
  win_deps=$!
  background+=("$win_deps")
fi

# Sets cpu to the processor seconds (user + system) that this script's finished children have used so far
# (in this shell: a command substitution's subshell would count its own children).
times_file=$(mktemp)
cpu_now() {
  local user sys
  times >"$times_file"
  { read -r _ _; read -r user sys; } <"$times_file"
  cpu=$(awk -v u="$user" -v s="$sys" 'function sec(t, m) { split(t, m, "m"); sub("s", "", m[2]); return m[1] * 60 + m[2] }
    BEGIN { printf "%d", sec(u) + sec(s) }')
}
times_table=()
leg_name=
leg() { # name of the next leg, or nothing at the end
  cpu_now
  if [ -n "$leg_name" ]; then
    times_table+=("$(printf '%-44s %6d s %8d s' "$leg_name" $((SECONDS - leg_start)) $((cpu - leg_cpu)))")
  fi
  leg_name=$1
  leg_start=$SECONDS
  leg_cpu=$cpu
  [ -z "$leg_name" ] || echo "== $leg_name"
}

# The sources and test files changed in the last QD_ALONE_COMMITS commits (50 unless set) and those changed
# since the last commit, separated by ';'. The native leg compiles each of them by itself: in a unity batch a
# file that misses an include can lean on the files before it, and a build without batches (QD_UNITY_BATCH=0),
# which would show it, takes too long for every run. Nothing outside a Git checkout.
changed_sources() {
  git rev-parse --is-inside-work-tree >/dev/null 2>&1 || return 0
  local base
  base=$(git rev-parse -q --verify "HEAD~${QD_ALONE_COMMITS:-50}" || git rev-list --max-parents=0 HEAD | tail -n 1)
  { git diff --name-only "$base" HEAD; git diff --name-only HEAD; git ls-files --others --exclude-standard; } |
    { grep '\.cpp$' || true; } | sort -u | while read -r f; do if [ -f "$f" ]; then printf '%s;' "$f"; fi; done
}

if wants native; then
  leg "native: every header and the files changed lately compiled alone"
  configure "$build/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQD_HEADER_CHECK=ON -DQD_ALONE_FILES="$(changed_sources)"
  cmake --build "$build/native" -j "$jobs" --target qd_header_check qd_alone_check
  ctest --test-dir "$build/native" -L floors --output-on-failure
fi

if wants asan; then
  leg "native (ASan + UBSan), benchmarks once"
  configure "$build/native-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQD_SANITIZE=ON -DQD_BENCH=ON
  cmake --build "$build/native-asan" -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$build/native-asan" --timeout "$test_timeout" --output-on-failure -j "$jobs"
  # The benchmarks' peers (plug-ins loaded through lilv, FFTW's planner) keep what they allocate until the
  # process ends: leaks are the tests' business, not theirs.
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    python3 scripts/bench-ratios.py "$build/native-asan/bench" --brief >"$build/native-asan/bench-brief.txt" 2>&1 ||
    { cat "$build/native-asan/bench-brief.txt"; echo "!! a benchmark failed"; exit 1; }
fi

if wants tsan; then
  leg "native (TSan): tests that start threads"
  configure "$build/native-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQD_TSAN=ON
  cmake --build "$build/native-tsan" -j "$jobs" --target qd_thread_tests
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --test-dir "$build/native-tsan" --timeout "$test_timeout" --output-on-failure -j "$jobs"
fi

if wants bench; then
  leg "native Release: benchmarks once"
  configure "$build/release" -DCMAKE_BUILD_TYPE=Release -DQD_TESTS=OFF -DQD_BENCH=ON
  cmake --build "$build/release" -j "$jobs"
  python3 scripts/bench-ratios.py "$build/release/bench" --brief >"$build/release/bench-brief.txt" 2>&1 ||
    { cat "$build/release/bench-brief.txt"; echo "!! a benchmark failed"; exit 1; }
fi

export QD_WINEPREFIX="$build/wineprefix"
wine_prefix() { # creates the prefix once, before executables start side by side
  bash scripts/wine-run.sh wineboot --init >/dev/null 2>&1 || true
  WINEPREFIX=$QD_WINEPREFIX wineserver -w || true
}
if [ -n "$win_deps" ]; then
  leg "Windows libraries (the rest of their build)"
  finish "$win_deps" "$build/win-deps.log" "building the Windows libraries"
fi

if wants win64; then
  leg "Windows x86-64 under Wine"
  configure "$build/mingw64" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake"
  cmake --build "$build/mingw64" -j "$jobs"
  wine_prefix
  # The tests under Wine mostly wait (for Wine's window system and the X server, for the programs they start)
  # and use little processor time: they run beside the later legs, whose commands get a lower priority
  # meanwhile, and their output is shown when they end (at the end of the command at the latest).
  (
    # Inside a virtual X server: the tests that draw on the screen (the drag frame) need one under Wine. The
    # GUI tests, which need the keyboard focus, start an X server and a Wine server of their own
    # (scripts/wine-run.sh).
    xvfb-run -a ctest --test-dir "$build/mingw64" --timeout "$test_timeout" --output-on-failure -j "$jobs"
    # A desktop window checked from the X server's side: a screenshot against its back buffer, and input
    # sent with xdotool (artefacts in $build/screen-check).
    xvfb-run -a -s "-screen 0 1280x1024x24" bash scripts/wine-screen-check.sh "$build/mingw64/gui/gui_tests.exe" \
      "$build/screen-check"
  ) >"$build/mingw64/tests.log" 2>&1 &
  win64_tests=$!
  background+=("$win64_tests")
  renice -n 10 -p $$ >/dev/null
fi

if wants win32; then
  leg "i686: setup program, tests as 32-bit code"
  bash scripts/i686-leg.sh "$build" "$jobs" "$test_timeout"
fi

if wants fuzz; then
  leg "fuzzing harnesses, briefly"
  QD_JOBS=$jobs bash scripts/fuzz-build.sh "$build/fuzz"
  rm -rf "$build/fuzz-brief"
  bash scripts/fuzz-run.sh "$build/fuzz" "${QD_FUZZ_SECONDS:-3}" 2 "$build/fuzz-brief"
fi

if [ -n "${win64_tests:-}" ]; then
  leg "Windows x86-64: the rest of the tests' run"
  finish "$win64_tests" "$build/mingw64/tests.log" "the Windows x86-64 tests"
  cat "$build/mingw64/tests.log"
fi

leg ""
echo "== time per leg                                  wall  processor"
printf '%s\n' "${times_table[@]}"
cpu_now
printf '%-44s %6d s %8d s\n' total "$SECONDS" "$cpu"
