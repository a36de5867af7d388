#!/usr/bin/env bash
# Sets up the machine, builds the optimised desktop program and the development backend, starts
# the backend (PostgreSQL and its server on loopback, in build/dev-backend) and then the program,
# which reads the backend's address from the environment file the backend start wrote. The
# backend is stopped again when the program ends.
# With a display it simply runs the program. Without one it runs it on a virtual display (Xvfb):
# it waits until the main window is shown, saves a screenshot (build/main-window.png, or the file
# named by ZEDEVID_SCREENSHOT), closes the program as a user would (the window closes, and with
# the last window the program quits) and ends with the program's exit status, or non-zero with the
# program's output when no window came up.
# The backtest of the example strategy has a script of its own: scripts/run-backtest.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

program=build/release/src/host/zedevid_app
screenshot=${ZEDEVID_SCREENSHOT:-build/main-window.png}
backend_dir=${ZEDEVID_BACKEND_DIR:-$PWD/build/dev-backend}

start_backend() {
  ./scripts/dev-backend.sh start --dir "$backend_dir" --server build/release/backend/server/zedevid_backend_server
  mkdir -p "$backend_dir/assets/env"
  cp "$backend_dir/.env.dev" "$backend_dir/assets/env/.env.prod"
  chmod 600 "$backend_dir/assets/env/.env.prod"
  export ZEDEVID_ASSETS_ROOT="$backend_dir"
}
stop_backend() { ./scripts/dev-backend.sh stop --dir "$backend_dir" >/dev/null 2>&1 || true; }

run_headless() {
  local marker log pid status
  trap stop_backend EXIT
  marker=$(mktemp -u /tmp/zedevid-shown.XXXXXX)
  log=build/zedevid_app.log
  ZEDEVID_WINDOW_SHOWN_FILE=$marker QT_QPA_PLATFORM=xcb "$program" >"$log" 2>&1 &
  pid=$!
  # Up to 60 seconds for the first window, looking every tenth of a second.
  for _ in $(seq 1 600); do
    [ -e "$marker" ] && break
    if ! kill -0 "$pid" 2>/dev/null; then
      status=0
      wait "$pid" || status=$?
      echo "zedevid_app ended (status $status) before its window was shown:" >&2
      cat "$log" >&2
      exit $((status == 0 ? 1 : status))
    fi
    sleep 0.1
  done
  if [ ! -e "$marker" ]; then
    echo "zedevid_app showed no window within 60 seconds:" >&2
    cat "$log" >&2
    kill -KILL "$pid" 2>/dev/null || true
    exit 1
  fi
  rm -f "$marker"
  # The first frame is painted; give the X server a moment to put it on screen.
  sleep 0.3
  mkdir -p "$(dirname "$screenshot")"
  import -window root "$screenshot"
  echo "== screenshot saved to $screenshot"
  # A termination signal makes the program close its windows as a user would.
  kill -TERM "$pid"
  status=0
  wait "$pid" || status=$?
  cat "$log"
  echo "== zedevid_app exited with status $status"
  exit "$status"
}

if [ "${ZEDEVID_UNDER_XVFB:-}" = 1 ]; then
  run_headless
fi

./scripts/install-deps.sh
jobs=${ZEDEVID_JOBS:-$(nproc)}
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEDEVID_BUILD_TESTS=OFF -DZEDEVID_BUILD_BENCH=OFF
cmake --build build/release -j "$jobs" --target zedevid_app zedevid_backend_server
start_backend

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  # On a desktop, links of the backend's mail ("zedevid://") open this program.
  ./scripts/register-link-scheme.sh "$program" || true
  status=0
  "$program" "$@" || status=$?
  stop_backend
  exit "$status"
fi
ZEDEVID_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x800x24" "$0"
