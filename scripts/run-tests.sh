#!/usr/bin/env bash
# Sets up the machine, builds the test suite with AddressSanitizer and UBSan, warnings as errors, and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
# An include that reaches up the layer order fails the run before anything is built.
python3 scripts/check-layers.py --self-test
python3 scripts/check-layers.py
jobs=$(nproc)
# The test build uses clang: it compiles the sanitizer builds in about half g++'s time, and its UBSan checks
# more (function pointer types, vptr). The release build stays on g++. ZEDEVID_TEST_CC/ZEDEVID_TEST_CXX
# choose others; the C++ compiler's full path makes a tree configured with another one start afresh.
test_cc=${ZEDEVID_TEST_CC:-clang-14}
test_cxx=$(command -v "${ZEDEVID_TEST_CXX:-clang++-14}") ||
  { echo "run-tests.sh: ${ZEDEVID_TEST_CXX:-clang++-14} not found" >&2; exit 1; }
CC="$test_cc" CXX="$test_cxx" cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER="$test_cxx" \
  -DZEDEVID_SANITIZE=ON -DZEDEVID_WERROR=ON -DZEDEVID_BUILD_BENCH=OFF
cmake --build build/test -j "$jobs"
# The backend tests' fixture starts a development backend under build/test/tests/dev-backend and stops it; the
# trap stops it too when the run is interrupted.
trap './scripts/dev-backend.sh stop --dir build/test/tests/dev-backend >/dev/null 2>&1 || true' EXIT
ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 600
