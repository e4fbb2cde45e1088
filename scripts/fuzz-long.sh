#!/usr/bin/env bash
# Runs the fuzzing harnesses of fuzz/ for longer, by hand:
#   scripts/fuzz-long.sh [seconds per harness (600)] [harnesses at once (2)] [harness names (all)]
# Builds them first (scripts/fuzz-build.sh into $QD_FUZZ_BUILD_DIR, default build/fuzz), then runs
# them with scripts/fuzz-run.sh; each harness keeps growing its working corpus in $QD_FUZZ_WORK
# (default build/fuzz-work) from one run to the next. Findings land in $QD_FUZZ_WORK/findings/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
parallel=${2:-2}
shift $(($# < 2 ? $# : 2))
build=${QD_FUZZ_BUILD_DIR:-$root/build/fuzz}
export CCACHE_DIR=${CCACHE_DIR:-/var/cache/quindrel-ccache}
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true
bash "$root/scripts/fuzz-build.sh" "$build"
bash "$root/scripts/fuzz-run.sh" "$build" "$seconds" "$parallel" "${QD_FUZZ_WORK:-$root/build/fuzz-work}" "$@"
