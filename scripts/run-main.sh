#!/usr/bin/env bash
# Sets up the machine, builds the optimised programs and runs the main job: the benchmark programs.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEDEVID_BUILD_TESTS=OFF
cmake --build build/release -j "$jobs"
for program in build/release/bench/bench_*; do
  [ -x "$program" ] || continue
  echo "== ${program##*/}"
  "$program" --benchmark_min_time=0.2
done
