#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer
# in its own build folder and runs it. For developers; not part of CI (a
# sanitized build takes several times the normal build's time).
#   KX_SANITIZE_BUILD_DIR  build folder (default build-sanitize)
#   KX_SANITIZE_JOBS       parallel jobs (default: half the cores)
#   further arguments go to ctest (e.g. -R test_app)
set -euo pipefail
cd "$(dirname "$0")/.."
bdir=${KX_SANITIZE_BUILD_DIR:-build-sanitize}
jobs=${KX_SANITIZE_JOBS:-$(( ($(nproc) + 1) / 2 ))}
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S . -B "$bdir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DKX_BUILD_TESTS=ON -DKX_BUILD_BENCH=OFF >/dev/null
cmake --build "$bdir" -j "$jobs"
export QT_QPA_PLATFORM=offscreen
# Leak checking is off: Qt and fontconfig keep caches for the life of the process.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$bdir" --output-on-failure -j "$jobs" "$@"
