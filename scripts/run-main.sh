#!/usr/bin/env bash
# The main job: the backtest of the example strategy (see run-backtest.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
exec ./scripts/run-backtest.sh "$@"
