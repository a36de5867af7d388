#!/usr/bin/env bash
# Sets up the machine, builds the optimised backtest program and backtests the example strategy on the
# daily composite series: prints the report's key figures and writes the trade journal and the audit
# bundle to build/backtest/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEDEVID_BUILD_TESTS=OFF -DZEDEVID_BUILD_BENCH=OFF
cmake --build build/release -j "$jobs" --target zedevid-backtest
# Long histories are held in large, freshly touched arrays; on virtual machines the page faults of
# 4 KB pages cost more than the backtest itself, so let malloc ask for transparent huge pages.
export GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1"
mkdir -p build/backtest
echo "== zedevid-backtest examples/strategies/ema_cross.json on data/daily-composite.csv"
build/release/src/tools/zedevid-backtest data/daily-composite.csv examples/strategies/ema_cross.json \
  --trades build/backtest/ema_cross_trades.csv --audit build/backtest/ema_cross_audit.json
