#!/usr/bin/env bash
# Installs what is missing, builds everything and runs all tests headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKX_BUILD_TESTS=ON -DKX_BUILD_BENCH=ON >/dev/null
cmake --build build-test -j "$jobs"
export QT_QPA_PLATFORM=offscreen
# Bounded fuzzing of the text services (clang + libFuzzer), before the tests
# so that CTest's summary is the last thing printed.
if [ -f scripts/fuzz.sh ]; then bash scripts/fuzz.sh; fi
ctest --test-dir build-test --output-on-failure -j "$jobs"
