#!/usr/bin/env bash
# Configures the sanitizer build (AddressSanitizer and UndefinedBehaviorSanitizer)
# in the folder given; extra arguments go to cmake. Shared by sanitize.sh and
# build-cost.sh so that the figure measured is the build CI pays for.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; shift
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
# -Og with line tables only: reports keep file and line, and the tests run
# at about the speed of -O1 while the instrumented code compiles in about
# 40% less time (the sanitizers' checks make it large for -O1's passes).
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-Og -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-Og -g1" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DKX_BUILD_TESTS=ON -DKX_BUILD_BENCH=OFF -DKX_TEST_TIMEOUT=2700 "$@" >/dev/null
