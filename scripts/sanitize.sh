#!/usr/bin/env bash
# Builds the test suite with sanitizers in its own build folder and runs it.
# CI runs the address mode before the normal suite.
#   KX_SANITIZE            address (default): AddressSanitizer and UndefinedBehaviorSanitizer;
#                          thread: ThreadSanitizer (the data-access layer's worker threads)
#   KX_SANITIZE_BUILD_DIR  build folder (default build-sanitize, build-tsan for thread)
#   KX_SANITIZE_JOBS       parallel jobs (default: half the cores)
#   KX_SANITIZE_TARGETS    targets to build (default: everything; e.g. "test_db")
#   further arguments go to ctest (e.g. -R test_app)
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${KX_SANITIZE:-address}
jobs=${KX_SANITIZE_JOBS:-$(( ($(nproc) + 1) / 2 ))}
# A fresh CI clone gains nothing from ccache (see test.sh).
if [ "${CI:-}" = "true" ]; then export CCACHE_DISABLE=1; fi
case "$mode" in
  address)
    bdir=${KX_SANITIZE_BUILD_DIR:-build-sanitize}
    bash scripts/configure-sanitize.sh "$bdir"
    ;;
  thread)
    bdir=${KX_SANITIZE_BUILD_DIR:-build-tsan}
    flags="-fsanitize=thread -fno-omit-frame-pointer -g"
    ldflags="-fsanitize=thread"
    cmake -S . -B "$bdir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
      -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
      -DKX_BUILD_TESTS=ON -DKX_BUILD_BENCH=OFF >/dev/null
    ;;
  *)
    echo "KX_SANITIZE: address or thread, not '$mode'" >&2
    exit 2
    ;;
esac
if [ -n "${KX_SANITIZE_TARGETS:-}" ]; then
  # shellcheck disable=SC2086
  cmake --build "$bdir" -j "$jobs" --target ${KX_SANITIZE_TARGETS}
else
  cmake --build "$bdir" -j "$jobs"
fi
export QT_QPA_PLATFORM=offscreen
# Leak checking is off: Qt and fontconfig keep caches for the life of the process.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Qt and SQLite are not instrumented: what happens inside them is theirs.
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp}
ctest --test-dir "$bdir" --output-on-failure -j "$jobs" "$@"
