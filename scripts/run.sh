#!/usr/bin/env bash
# Installs what is needed, builds the Release tree and runs the main job.
# Until the plug-in exists, the main job is the benchmark suite, reported as ratios against references.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
build=${QD_BUILD_DIR:-$root/build}
export CCACHE_DIR=${CCACHE_DIR:-/var/cache/quindrel-ccache}
cmake -S "$root" -B "$build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQD_TESTS=OFF -DQD_BENCH=ON >/dev/null
cmake --build "$build/release" -j "$(nproc)"
# Each of our cases against its reference on the same work, as ratios (below 1: ours is faster).
python3 "$root/scripts/bench-ratios.py" "$build/release/bench"
