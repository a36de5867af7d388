#!/usr/bin/env bash
# Starts a development backend of its own in DIR, runs the official client's tests against it with
# `node --test`, and stops it again, also when a test fails.
#   tests/compat/run-compat.sh --server BINARY --dir DIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
server="" dir=""
while (($#)); do
  case "$1" in
    --server) server="$2"; shift 2 ;;
    --dir) dir="$2"; shift 2 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done
[ -n "$server" ] && [ -n "$dir" ] || { echo "usage: run-compat.sh --server BINARY --dir DIR" >&2; exit 2; }
if [ ! -d "$here/node_modules/@supabase/supabase-js" ]; then
  echo "the npm packages of tests/compat are not installed (scripts/install-node-modules.sh installs them)" >&2
  exit 1
fi
trap '"$root/scripts/dev-backend.sh" stop --dir "$dir" >/dev/null 2>&1 || true' EXIT
# The test data is thrown away: fsync off, as the other backend tests run it.
"$root/scripts/dev-backend.sh" start --dir "$dir" --server "$server" --no-fsync >/dev/null
set -a
# shellcheck disable=SC1091
. "$dir/backend.env"
set +a
cd "$here"
node --test --test-reporter=tap ./*.test.mjs
