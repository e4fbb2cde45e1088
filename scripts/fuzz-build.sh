#!/usr/bin/env bash
# Builds the fuzzing harnesses of fuzz/ with clang into the given folder (target qd_fuzzers):
# the libraries they link are built for fuzzing, nothing else is built.
#   scripts/fuzz-build.sh <build folder>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQD_FUZZ=ON \
  -DQD_TESTS=OFF >/dev/null
cmake --build "$build" -j "${QD_JOBS:-$(nproc)}" --target qd_fuzzers
