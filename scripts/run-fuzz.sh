#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) and runs each briefly from
# its seed corpus: run-fuzz.sh [seconds per target, default 20] [target names...]. Not part of CI.
# FUZZ_JOBS bounds the build's parallel jobs (default: every core).
# A finding stops the script with the fuzzer's report; the input that caused it is left in
# build/fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh fuzz
seconds=${1:-20}
shift || true
jobs=${FUZZ_JOBS:-$(nproc)}
CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZEDEVID_SANITIZE=ON \
  -DZEDEVID_BUILD_FUZZ=ON -DZEDEVID_BUILD_TESTS=OFF -DZEDEVID_BUILD_BENCH=OFF
if (($# > 0)); then
  names=("$@")
else
  names=()
  for src in fuzz/*.cpp; do names+=("$(basename "${src%.cpp}")"); done
fi
cmake --build build/fuzz -j "$jobs" --target "${names[@]/#/fuzz_}"
mkdir -p build/fuzz/findings
for name in "${names[@]}"; do
  # The committed seeds stay as they are; the run grows its own copy.
  corpus=build/fuzz/corpus/$name
  mkdir -p "$corpus"
  if [ -d "fuzz/corpus/$name" ]; then cp -n fuzz/corpus/"$name"/* "$corpus"/ 2>/dev/null || true; fi
  echo "== fuzz_$name for ${seconds}s"
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "build/fuzz/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix=build/fuzz/findings/"$name"- "$corpus"
done
echo "== no findings"
