#!/usr/bin/env bash
# Builds the fuzzing harnesses of fuzz/ with clang into the given folder (target qd_fuzzers):
# the libraries they link are built for fuzzing, nothing else is built.
#   scripts/fuzz-build.sh <build folder>
# The libraries are unity builds of QD_UNITY_BATCH files a batch (16 unless set; 0 for none), as scripts/test.sh
# makes them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
unity=(-DCMAKE_UNITY_BUILD=OFF)
if [ "${QD_UNITY_BATCH:-16}" != 0 ]; then unity=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE="${QD_UNITY_BATCH:-16}"); fi
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQD_FUZZ=ON \
  -DQD_TESTS=OFF "${unity[@]}" >/dev/null
cmake --build "$build" -j "${QD_JOBS:-$(nproc)}" --target qd_fuzzers
