#!/usr/bin/env bash
# Installs what is missing, builds everything and runs all tests headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
# A fresh CI clone gains nothing from ccache (empty cache, other paths) and
# pays its preprocessing on every miss.
if [ "${CI:-}" = "true" ]; then export CCACHE_DISABLE=1; fi
# Tests need no debug info; -O1 keeps them quick to build and to run.
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE=-O1 -DCMAKE_C_FLAGS_RELEASE=-O1 \
  -DKX_BUILD_TESTS=ON -DKX_BUILD_BENCH=ON >/dev/null
cmake --build build-test -j "$jobs"
export QT_QPA_PLATFORM=offscreen
# Bounded fuzzing of the text services (clang + libFuzzer), before the tests
# so that CTest's summary is the last thing printed.
if [ -f scripts/fuzz.sh ]; then bash scripts/fuzz.sh; fi
ctest --test-dir build-test --output-on-failure -j "$jobs"
