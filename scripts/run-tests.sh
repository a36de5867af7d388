#!/usr/bin/env bash
# Sets up the machine, builds the test suite with AddressSanitizer and UBSan, warnings as errors, and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
# An include that reaches up the layer order fails the run before anything is built.
python3 scripts/check-layers.py --self-test
python3 scripts/check-layers.py
jobs=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DZEDEVID_SANITIZE=ON -DZEDEVID_WERROR=ON -DZEDEVID_BUILD_BENCH=OFF
cmake --build build/test -j "$jobs"
# The backend tests' fixture starts a development backend under build/test/tests/dev-backend and stops it; the
# trap stops it too when the run is interrupted.
trap './scripts/dev-backend.sh stop --dir build/test/tests/dev-backend >/dev/null 2>&1 || true' EXIT
ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 600
