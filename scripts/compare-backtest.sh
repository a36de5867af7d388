#!/usr/bin/env bash
# Runs two builds of the backtest program on the same candle file and strategy and fails unless the
# printed figures, the trade journal and the audit bundle are byte for byte the same: the check that
# a change meant to make the program faster changed no result. The bundle's export time, and the
# digest that covers it, are the only lines left out of the comparison.
#
#   compare-backtest.sh OLD_PROGRAM NEW_PROGRAM CANDLES.csv [STRATEGY.json] [more zedevid-backtest options]
#
# A long file for it: scripts/generate-candles.py 1000000 /tmp/candles.csv
set -euo pipefail
if (($# < 3)); then
  sed -n '2,8p' "$0"
  exit 2
fi
old=$1
new=$2
candles=$3
strategy=${4:-"$(dirname "$0")/../examples/strategies/ema_cross.json"}
shift $(($# < 4 ? 3 : 4))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for side in old new; do
  program=${!side}
  mkdir -p "$work/$side"
  "$program" "$candles" "$strategy" --trades "$work/$side/trades.csv" --audit "$work/$side/audit.json" "$@" \
    | grep -v -e '^trade journal: ' -e '^audit bundle: ' >"$work/$side/figures.txt"
  sed -i -e 's/^\( *"exportedAt": \).*/\1(time of export)/' -e 's/^\( *"digest": \).*/\1(digest)/' "$work/$side/audit.json"
done
status=0
for file in figures.txt trades.csv audit.json; do
  if cmp -s "$work/old/$file" "$work/new/$file"; then
    echo "same: $file ($(wc -c <"$work/new/$file") bytes)"
  else
    echo "DIFFERENT: $file"
    diff "$work/old/$file" "$work/new/$file" | head -20 || true
    status=1
  fi
done
exit $status
