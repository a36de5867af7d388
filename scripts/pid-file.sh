# shellcheck shell=bash
# Sourced by the development scripts that start a loopback server in the background.

# Ends the process that the pid file $1 names (a plain kill first, then a hard one after five
# seconds) and removes the file.
stop_pid_file() {
  local file="$1" pid
  [ -f "$file" ] || return 0
  pid="$(cat "$file")"
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  fi
  rm -f "$file"
}
