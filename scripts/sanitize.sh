#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer
# in its own build folder and runs it. CI runs it after the normal suite.
#   KX_SANITIZE_BUILD_DIR  build folder (default build-sanitize)
#   KX_SANITIZE_JOBS       parallel jobs (default: half the cores)
#   further arguments go to ctest (e.g. -R test_app)
set -euo pipefail
cd "$(dirname "$0")/.."
bdir=${KX_SANITIZE_BUILD_DIR:-build-sanitize}
jobs=${KX_SANITIZE_JOBS:-$(( ($(nproc) + 1) / 2 ))}
# A fresh CI clone gains nothing from ccache (see test.sh).
if [ "${CI:-}" = "true" ]; then export CCACHE_DISABLE=1; fi
bash scripts/configure-sanitize.sh "$bdir"
cmake --build "$bdir" -j "$jobs"
export QT_QPA_PLATFORM=offscreen
# Leak checking is off: Qt and fontconfig keep caches for the life of the process.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$bdir" --output-on-failure -j "$jobs" "$@"
