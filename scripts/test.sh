#!/usr/bin/env bash
# Installs what is missing, builds everything and runs all tests headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
# A fresh CI clone gains nothing from ccache (empty cache, other paths) and
# pays its preprocessing on every miss.
if [ "${CI:-}" = "true" ]; then export CCACHE_DISABLE=1; fi
bash scripts/configure-test.sh build-test
cmake --build build-test -j "$jobs"
export QT_QPA_PLATFORM=offscreen
# Bounded fuzzing of the text services (clang + libFuzzer), before the tests
# so that CTest's summary is the last thing printed.
if [ -f scripts/fuzz.sh ]; then bash scripts/fuzz.sh; fi
ctest --test-dir build-test --output-on-failure -j "$jobs"
