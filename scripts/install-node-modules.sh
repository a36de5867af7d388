#!/usr/bin/env bash
# Installs the npm packages of tests/compat (the hosted backend's official client, at the versions
# package-lock.json pins) into tests/compat/node_modules. Skipped when they already match the lock
# file, so a second run costs nothing and needs no network.
set -euo pipefail
cd "$(dirname "$0")/../tests/compat"
stamp=node_modules/.zedevid-lock.sha256
want="$(sha256sum package-lock.json | cut -d' ' -f1)"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
  exit 0
fi
if ! command -v npm >/dev/null; then
  echo "install-node-modules.sh: npm is missing (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
npm ci --no-audit --no-fund --loglevel=error
echo "$want" >"$stamp"
