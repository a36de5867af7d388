#!/usr/bin/env bash
# Sets up the machine, builds the optimised benchmark programs and runs them all, or those named
# (run-benchmarks.sh backtest candles runs bench_backtest and bench_candles).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEDEVID_BUILD_TESTS=OFF -DZEDEVID_BUILD_BENCH=ON
if (($# > 0)); then
  targets=()
  for name in "$@"; do targets+=("bench_${name#bench_}"); done
  cmake --build build/release -j "$jobs" --target "${targets[@]}"
  programs=("${targets[@]/#/build/release/bench/}")
else
  cmake --build build/release -j "$jobs"
  programs=(build/release/bench/bench_*)
fi
# Long histories are held in large, freshly touched arrays; on virtual machines the page faults of
# 4 KB pages cost more than the backtest itself, so let malloc ask for transparent huge pages.
export GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1"
for program in "${programs[@]}"; do
  [ -x "$program" ] || continue
  echo "== ${program##*/}"
  "$program" --benchmark_min_time=0.2
done
