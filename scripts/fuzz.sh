#!/usr/bin/env bash
# Bounded fuzzing of the SQL text routines and the stand-in server with libFuzzer (clang, ASan,
# UBSan): each target runs for a fixed time on a copy of the seed corpus of
# real scripts. Exits non-zero on any crash, hang, leak or sanitizer report;
# the inputs that caused it are kept under the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bdir=${KX_FUZZ_BUILD_DIR:-$root/build-fuzz}
secs=${KX_FUZZ_SECONDS:-20}
targets=(fuzz_parser fuzz_comments fuzz_format fuzz_sim fuzz_plsql)

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ not found" >&2
  exit 1
fi

jobs=${KX_FUZZ_JOBS:-$(nproc)}

# -O1 and line tables only (all a report needs): about a seventh less
# compile time than -O2 with full debug information; the text targets'
# runs reached the same coverage in their time.
CC=clang CXX=clang++ cmake -S . -B "$bdir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DKX_BUILD_FUZZ=ON -DKX_BUILD_TESTS=OFF -DKX_BUILD_BENCH=OFF >/dev/null
cmake --build "$bdir" -j "$jobs" --target "${targets[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
findings="$bdir/fuzz-findings"
status=0
# One target's bounded run; its outcome is left in its folder.
run_target() {
  local t=$1 rc=0
  mkdir -p "$work/$t/corpus" "$work/$t/artifacts"
  cp fuzz/corpus/sql/* "$work/$t/corpus/"
  if [ "$t" = fuzz_sim ]; then cp fuzz/corpus/sim/* "$work/$t/corpus/"; fi
  if [ "$t" = fuzz_plsql ]; then cp fuzz/corpus/plsql/* "$work/$t/corpus/"; fi
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$bdir/fuzz/$t" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
    -print_final_stats=0 -artifact_prefix="$work/$t/artifacts/" "$work/$t/corpus" \
    >"$work/$t/log" 2>&1 || rc=$?
  echo "$rc" >"$work/$t/rc"
}
# Each run is one process on one core: as many run at once as there are
# jobs, each still for its full time.
running=0
for t in "${targets[@]}"; do
  echo "fuzz: $t for ${secs}s"
  run_target "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait
for t in "${targets[@]}"; do
  if [ "$(cat "$work/$t/rc" 2>/dev/null || echo 1)" != 0 ]; then
    status=1
    echo "fuzz: $t FAILED" >&2
    tail -n 60 "$work/$t/log" >&2
    mkdir -p "$findings/$t"
    cp "$work/$t/artifacts/"* "$findings/$t/" 2>/dev/null || true
    cp "$work/$t/log" "$findings/$t/log"
  else
    echo "fuzz: $t"
    grep -E "^#[0-9]+.*DONE" "$work/$t/log" | tail -n 1 || true
  fi
done
exit $status
