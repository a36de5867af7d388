#!/usr/bin/env bash
# The loopback exchange: Binance and Bybit market data (REST and kline streams) with a generated
# history ending now and live updates, for the market-data screens without the internet.
#
#   scripts/dev-fakes.sh start [--dir DIR] [--program BINARY] [--symbols BTCUSDT,ETHUSDT] [--tick-ms MS]
#   scripts/dev-fakes.sh stop  [--dir DIR]
#
# DIR defaults to build/dev-fakes. The program listens on 127.0.0.1 on a free port; `start` waits
# until it does and leaves DIR/fakes.env with ZEDEVID_FAKE_EXCHANGE_URL (the REST host of both),
# ZEDEVID_FAKE_EXCHANGE_WS_URL (their stream host) and an example stream of each.
set -euo pipefail

root_dir="$(cd "$(dirname "$0")/.." && pwd)"
command="${1:-}"
shift || true
dir="${ZEDEVID_FAKES_DIR:-$root_dir/build/dev-fakes}"
program="${ZEDEVID_FAKES_PROGRAM:-}"
extra=()
while (($#)); do
  case "$1" in
    --dir) dir="$2"; shift 2 ;;
    --program) program="$2"; shift 2 ;;
    --symbols|--tick-ms|--bars) extra+=("$1" "$2"); shift 2 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"

find_program() {
  if [ -n "$program" ]; then echo "$program"; return; fi
  for candidate in "$root_dir"/build/rel/tests/zedevid_dev_fakes \
                   "$root_dir"/build/test/tests/zedevid_dev_fakes \
                   "$root_dir"/build/*/tests/zedevid_dev_fakes; do
    if [ -x "$candidate" ]; then echo "$candidate"; return; fi
  done
  echo "zedevid_dev_fakes not built (cmake --build <build dir> --target zedevid_dev_fakes)" >&2
  exit 1
}

# shellcheck source=scripts/pid-file.sh
. "$root_dir/scripts/pid-file.sh"

stop() {
  stop_pid_file "$dir/fakes.pid"
  rm -f "$dir/fakes.env"
}

start() {
  stop
  local bin
  bin="$(find_program)"
  "$bin" --env "$dir/fakes.env" "${extra[@]}" >"$dir/fakes.log" 2>&1 &
  echo $! >"$dir/fakes.pid"
  for _ in $(seq 1 100); do
    if [ -s "$dir/fakes.env" ]; then break; fi
    if ! kill -0 "$(cat "$dir/fakes.pid")" 2>/dev/null; then
      echo "the exchange fake did not start; see $dir/fakes.log" >&2
      cat "$dir/fakes.log" >&2
      rm -f "$dir/fakes.pid"
      exit 1
    fi
    sleep 0.1
  done
  if [ ! -s "$dir/fakes.env" ]; then
    echo "the exchange fake did not write $dir/fakes.env; see $dir/fakes.log" >&2
    stop
    exit 1
  fi
  # shellcheck disable=SC1091
  . "$dir/fakes.env"
  echo "exchange fake on $ZEDEVID_FAKE_EXCHANGE_URL (environment file $dir/fakes.env)"
}

case "$command" in
  start) start ;;
  stop) stop ;;
  *) sed -n '2,10p' "$0" >&2; exit 2 ;;
esac
