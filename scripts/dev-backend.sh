#!/usr/bin/env bash
# The development backend: a PostgreSQL 15 server with the application's schema and the local
# server that speaks the hosted backend's interfaces, both on loopback.
#
#   scripts/dev-backend.sh start [--dir DIR] [--port PORT] [--server BINARY] [--confirm-email] [--no-fsync]
#   scripts/dev-backend.sh stop  [--dir DIR]
#   scripts/dev-backend.sh stop-server [--dir DIR]  (stop the server only, to try an outage; `start
#                                                    --port PORT` brings it back on its port)
#   scripts/dev-backend.sh reset [--dir DIR]        (stop and remove the data folder)
#   scripts/dev-backend.sh migrate [--dir DIR]      (apply the migrations again to a running server)
#
# DIR defaults to build/dev-backend. PostgreSQL listens only on a socket inside DIR; the server
# listens on 127.0.0.1:PORT (a free port when not given). `start` writes DIR/.env.dev with
# SUPABASE_URL, SUPABASE_ANON_KEY and APP_URL, and DIR/backend.env with the values tests need.
# It also serves a loopback stand-in for the public host that the program's connectivity probe asks
# when the backend does not answer (ZEDEVID_PROBE_FALLBACK_URL in .env.dev), so the development
# program never probes the internet and tells a stopped server from a lost network.
# Run as root, PostgreSQL runs as the system user "postgres" (it refuses to run as root); when that
# user cannot reach DIR (a clone in root's home, a private temporary folder), the database and its
# socket live in a folder of its own under its home, named after DIR, and DIR is left as it is.
# PostgreSQL writes through to disk (fsync on); --no-fsync turns that off for throwaway test data.
# DIR/jwt_secret signs the tokens and DIR/vault_key seals the stored broker and AI keys (both mode
# 0600, made on the first start): the database holds only ciphertext, so keep vault_key with any
# copy of the database you mean to use again.
set -euo pipefail

root_dir="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=scripts/pid-file.sh
. "$root_dir/scripts/pid-file.sh"
command="${1:-}"
shift || true
dir="${ZEDEVID_BACKEND_DIR:-$root_dir/build/dev-backend}"
port=""
server_bin="${ZEDEVID_BACKEND_SERVER:-}"
confirm_email=0
fsync=on
while (($#)); do
  case "$1" in
    --dir) dir="$2"; shift 2 ;;
    --port) port="$2"; shift 2 ;;
    --server) server_bin="$2"; shift 2 ;;
    --confirm-email) confirm_email=1; shift ;;
    --no-fsync) fsync=off; shift ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"

pg_bin="$(ls -d /usr/lib/postgresql/15/bin 2>/dev/null || true)"
if [ -z "$pg_bin" ]; then
  echo "PostgreSQL 15 is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
as_pg() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

# Prints why a step failed, with the end of its log, and stops.
fail() {
  echo "dev-backend: $1" >&2
  if [ -n "${2:-}" ] && [ -s "$2" ]; then
    echo "--- last lines of $2:" >&2
    tail -n 20 "$2" >&2
  fi
  exit 1
}

# Where PostgreSQL keeps its data, socket and log: inside DIR when its user can reach DIR, else in a
# folder of that user's own.
pg_base="$dir"
if [ "$(id -u)" -eq 0 ]; then
  if ! id postgres >/dev/null 2>&1; then fail "the system user \"postgres\" does not exist (scripts/install-deps.sh installs PostgreSQL)"; fi
  if ! runuser -u postgres -- test -w "$dir" -a -x "$dir" 2>/dev/null; then
    pg_home="$(getent passwd postgres | cut -d: -f6)"
    [ -n "$pg_home" ] && [ -d "$pg_home" ] || pg_home=/var/lib/postgresql
    pg_base="$pg_home/zedevid-dev/$(printf '%s' "$dir" | sha256sum | cut -c1-16)"
  fi
fi
data="$pg_base/pg"
sock="$pg_base/sock"
pg_log="$pg_base/postgres.log"

free_port() {
  python3 - <<'EOF'
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])
s.close()
EOF
}

find_server() {
  if [ -n "$server_bin" ]; then echo "$server_bin"; return; fi
  for candidate in "$root_dir"/build/rel/backend/server/zedevid_backend_server \
                   "$root_dir"/build/test/backend/server/zedevid_backend_server \
                   "$root_dir"/build/*/backend/server/zedevid_backend_server; do
    if [ -x "$candidate" ]; then echo "$candidate"; return; fi
  done
  echo "zedevid_backend_server not built (cmake --build <build dir> --target zedevid_backend_server)" >&2
  exit 1
}

psql_run() {
  PGOPTIONS="-c client_min_messages=warning" as_pg "$pg_bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$sock" -U postgres -d zedevid "$@"
}

migrate() {
  for f in "$root_dir"/backend/migrations/*.sql; do
    # psql reads the file through its standard input: the postgres user need not reach the clone.
    if ! psql_run -1 -f - <"$f" >"$dir/migrate.log" 2>&1; then
      fail "the migration $(basename "$f") failed" "$dir/migrate.log"
    fi
  done
}

stop_server() {
  stop_pid_file "$dir/server.pid"
}

# The probe's fallback host: any answer proves "the internet"; it keeps its port across starts.
start_probe_host() {
  if [ -f "$dir/probe.pid" ] && kill -0 "$(cat "$dir/probe.pid")" 2>/dev/null && [ -s "$dir/probe.port" ]; then
    return
  fi
  local probe_port
  probe_port="$(free_port)"
  mkdir -p "$dir/probe-root"
  python3 -m http.server --bind 127.0.0.1 --directory "$dir/probe-root" "$probe_port" >"$dir/probe.log" 2>&1 &
  echo $! >"$dir/probe.pid"
  echo "$probe_port" >"$dir/probe.port"
}

stop_probe_host() {
  stop_pid_file "$dir/probe.pid"
  rm -f "$dir/probe.port"
}

stop_pg() {
  if [ -f "$data/postmaster.pid" ]; then
    as_pg "$pg_bin/pg_ctl" -D "$data" -m fast -w stop >/dev/null 2>&1 || true
  fi
}

start() {
  if [ "$pg_base" != "$dir" ] && [ ! -s "$dir/vault_key" ] && [ -d "$pg_base" ]; then
    # A database left by an earlier DIR of this path (a clone removed and made again): its stored
    # keys open only with that DIR's vault key, which is gone, so the server could not adopt it.
    if [ -f "$data/PG_VERSION" ] && as_pg "$pg_bin/pg_ctl" -D "$data" status >/dev/null 2>&1; then
      as_pg "$pg_bin/pg_ctl" -D "$data" -w -t 60 -m fast stop >/dev/null 2>&1 || true
    fi
    rm -rf "$pg_base" || fail "cannot remove the stale database folder $pg_base"
  fi
  if [ "$pg_base" != "$dir" ]; then
    # Only the database's own folder is made for the postgres user; DIR keeps its owner and mode.
    mkdir -p "$pg_base" || fail "cannot create $pg_base for PostgreSQL"
    chown postgres: "$pg_base" "$(dirname "$pg_base")" && chmod 700 "$pg_base" "$(dirname "$pg_base")" \
      || fail "cannot hand $pg_base to the postgres user"
    echo "$pg_base" >"$dir/pg-location"
  elif [ "$(id -u)" -eq 0 ]; then
    as_pg mkdir -p "$data" || fail "the postgres user cannot create $data"
  fi
  if [ ! -f "$data/PG_VERSION" ]; then
    if ! as_pg "$pg_bin/initdb" -D "$data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1; then
      fail "initdb failed for $data" "$dir/initdb.log"
    fi
  fi
  as_pg mkdir -p "$sock" || fail "cannot create the socket folder $sock"
  as_pg chmod 700 "$sock"
  if ! as_pg "$pg_bin/pg_ctl" -D "$data" status >/dev/null 2>&1; then
    if ! as_pg "$pg_bin/pg_ctl" -D "$data" -w -t 60 -l "$pg_log" \
      -o "-c listen_addresses='' -c unix_socket_directories='$sock' -c fsync=$fsync -c max_connections=50" start \
      >"$dir/pg_ctl.log" 2>&1; then
      [ -s "$pg_log" ] && as_pg tail -n 20 "$pg_log" >&2 || true
      fail "PostgreSQL did not start (data $data, log $pg_log)" "$dir/pg_ctl.log"
    fi
  fi
  if ! as_pg "$pg_bin/psql" -X -h "$sock" -U postgres -d postgres -tAc "select 1 from pg_database where datname='zedevid'" \
       >"$dir/psql.log" 2>&1; then
    fail "cannot reach PostgreSQL on $sock" "$dir/psql.log"
  fi
  if ! grep -q 1 "$dir/psql.log"; then
    as_pg "$pg_bin/createdb" -h "$sock" -U postgres zedevid >"$dir/createdb.log" 2>&1 \
      || fail "createdb failed" "$dir/createdb.log"
  fi
  migrate

  if [ ! -s "$dir/jwt_secret" ]; then
    (umask 077; head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n' >"$dir/jwt_secret")
  fi
  # The key of the stored broker and AI keys: beside the signing secret, never in the database.
  if [ ! -s "$dir/vault_key" ]; then
    (umask 077; head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n' >"$dir/vault_key")
  fi
  chmod 600 "$dir/jwt_secret" "$dir/vault_key"
  start_probe_host
  stop_server
  rm -f "$dir/keys.env"
  [ -n "$port" ] || port="$(free_port)"
  local bin
  bin="$(find_server)" || exit 1
  local extra=()
  if ((confirm_email)); then extra+=(--confirm-email); fi
  mkdir -p "$dir/storage"
  ZEDEVID_JWT_SECRET="$(cat "$dir/jwt_secret")" "$bin" --port "$port" \
    --db "host=$sock user=postgres dbname=zedevid" --storage "$dir/storage" \
    --keys "$dir/keys.env" --vault-key "$dir/vault_key" --app-url "http://127.0.0.1:$port" "${extra[@]}" >"$dir/server.log" 2>&1 &
  echo $! >"$dir/server.pid"
  for _ in $(seq 1 100); do
    if [ -s "$dir/keys.env" ] && python3 - "$port" <<'EOF' 2>/dev/null; then break; fi
import socket, sys
socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=0.2).close()
EOF
    if ! kill -0 "$(cat "$dir/server.pid")" 2>/dev/null; then
      fail "the backend server did not start (see $dir/server.log)" "$dir/server.log"
    fi
    sleep 0.1
  done
  [ -s "$dir/keys.env" ] || fail "the backend server wrote no keys within 10 seconds (see $dir/server.log)" "$dir/server.log"
  # shellcheck disable=SC1091
  . "$dir/keys.env"
  cat >"$dir/.env.dev" <<EOF
SUPABASE_URL=http://127.0.0.1:$port
SUPABASE_ANON_KEY=$ANON_KEY
APP_URL=http://127.0.0.1:$port
ZEDEVID_PROBE_FALLBACK_URL=http://127.0.0.1:$(cat "$dir/probe.port")
EOF
  cat >"$dir/backend.env" <<EOF
ZEDEVID_BACKEND_URL=http://127.0.0.1:$port
ZEDEVID_BACKEND_ANON_KEY=$ANON_KEY
ZEDEVID_BACKEND_SERVICE_KEY=$SERVICE_KEY
ZEDEVID_BACKEND_DB=host=$sock user=postgres dbname=zedevid
ZEDEVID_BACKEND_DIR=$dir
ZEDEVID_BACKEND_SERVER=$bin
ZEDEVID_BACKEND_VAULT_KEY=$dir/vault_key
EOF
  chmod 600 "$dir/backend.env" "$dir/.env.dev"
  echo "backend on http://127.0.0.1:$port (environment file $dir/.env.dev)"
}

case "$command" in
  start) start ;;
  stop) stop_server; stop_probe_host; stop_pg ;;
  stop-server) stop_server ;;
  reset) stop_server; stop_probe_host; stop_pg; if [ "$pg_base" != "$dir" ]; then rm -rf "$pg_base"; fi; rm -rf "$dir" ;;
  migrate) migrate ;;
  *) sed -n '2,21p' "$0" >&2; exit 2 ;;
esac
