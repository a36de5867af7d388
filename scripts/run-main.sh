#!/usr/bin/env bash
# Sets up the machine, builds the optimised programs, runs a backtest of the example strategy on the
# daily composite series, then the benchmark programs.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEDEVID_BUILD_TESTS=OFF
cmake --build build/release -j "$jobs"
mkdir -p build/backtest
echo "== zedevid-backtest examples/strategies/ema_cross.json on data/daily-composite.csv"
build/release/src/tools/zedevid-backtest data/daily-composite.csv examples/strategies/ema_cross.json \
  --trades build/backtest/ema_cross_trades.csv --audit build/backtest/ema_cross_audit.json
for program in build/release/bench/bench_*; do
  [ -x "$program" ] || continue
  echo "== ${program##*/}"
  "$program" --benchmark_min_time=0.2
done
