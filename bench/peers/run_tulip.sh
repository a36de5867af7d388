#!/usr/bin/env bash
# Builds Tulip Indicators from a checkout of its source into the release build's optional peer
# target and runs the side-by-side program pinned to one core.
#   bench/peers/run_tulip.sh TULIP_SOURCE_DIR [BUILD_DIR] [CPU]
# BUILD_DIR defaults to build/release (configured with benchmarks on), CPU to 7.
set -euo pipefail
tulip=$(realpath "${1:?usage: run_tulip.sh TULIP_SOURCE_DIR [BUILD_DIR] [CPU]}")
build=${2:-build/release}
cpu=${3:-7}
test -f "$tulip/indicators.h" || { echo "no indicators.h in $tulip" >&2; exit 2; }
cmake -S . -B "$build" -DZEDEVID_TULIP_SOURCE_DIR="$tulip" > /dev/null
cmake --build "$build" -j2 --target bench_peer_tulip
taskset -c "$cpu" "$build/bench/bench_peer_tulip"
