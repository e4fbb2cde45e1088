#!/usr/bin/env bash
# Installs what is needed, builds the Release tree and runs every benchmark, reported as ratios of our
# cases against their peers on the same work, with the median and spread of five repetitions.
# Names of benchmark executables as arguments (bench.sh NXML_bench) build and run those alone; QD_JOBS
# limits the build's parallel jobs (all processors unless set).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
build=${QD_BUILD_DIR:-$root/build}
export CCACHE_DIR=${CCACHE_DIR:-/var/cache/quindrel-ccache}
cmake -S "$root" -B "$build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQD_TESTS=OFF -DQD_BENCH=ON >/dev/null
only=()
targets=()
if [ $# -gt 0 ]; then
  only=(--only "$(IFS=,; echo "$*")")
  targets=(--target "$@")
fi
cmake --build "$build/release" -j "${QD_JOBS:-$(nproc)}" "${targets[@]}"
# Each of our cases against its reference on the same work, as ratios (below 1: ours is faster).
python3 "$root/scripts/bench-ratios.py" "$build/release/bench" "${only[@]}"
