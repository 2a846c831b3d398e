#!/usr/bin/env bash
# Cold build of the test configuration in a scratch folder, without a compiler
# cache: total CPU time (user + sys of every compiler and linker), wall time,
# the ten slowest translation units and the estimated wall time on 2 cores.
# Usage: scripts/build-cost.sh [folder]   (JOBS=n to set the parallelism)
# The output format is how the budget is checked: keep it stable.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
budget_min=${KX_BUILD_BUDGET_MIN:-15}
dir=${1:-}
if [ -z "$dir" ]; then
  dir=$(mktemp -d "${TMPDIR:-/tmp}/kx-build-cost.XXXXXX")
  trap 'rm -rf "$dir"' EXIT
else
  rm -rf "$dir"
fi
jobs=${JOBS:-$(nproc)}
export CCACHE_DISABLE=1
export KX_TU_LOG=$dir/tu-times.log
bash scripts/configure-test.sh "$dir" -DCMAKE_CXX_COMPILER_LAUNCHER="$root/scripts/tu-time.sh" \
  -DCMAKE_C_COMPILER_LAUNCHER="$root/scripts/tu-time.sh"
: >"$KX_TU_LOG"
/usr/bin/time -o "$dir/total.time" -f "%e %U %S" cmake --build "$dir" -j "$jobs" >"$dir/build.log" 2>&1 || {
  tail -n 40 "$dir/build.log" >&2
  echo "build-cost: the build failed" >&2
  exit 1
}
read -r wall user sys <"$dir/total.time"
awk -v wall="$wall" -v user="$user" -v sys="$sys" -v jobs="$jobs" -v budget="$budget_min" \
    -v dir="$dir" -v tulog="$KX_TU_LOG" '
BEGIN {
  cpu = user + sys
  printf "build-cost: cold test build, %d jobs, no compiler cache\n", jobs
  printf "cpu: %.1f s (%.1f min) user+sys\n", cpu, cpu / 60
  printf "wall: %.1f s (%.1f min)\n", wall, wall / 60
  printf "estimated wall on 2 cores: %.1f s (%.1f min)\n", cpu / 2, cpu / 120
  n = 0
  while ((getline line < tulog) > 0) {
    split(line, f, " ")
    if (f[3] == "") continue
    obj = f[3]; sub(".*/CMakeFiles/", "", obj); sub("\\.o$", "", obj)
    t[++n] = f[1] + f[2]; name[n] = obj; tu += f[1] + f[2]
  }
  printf "translation units: %d, %.1f s cpu (links and tools: %.1f s)\n", n, tu, cpu - tu
  print "slowest translation units (cpu s):"
  for (k = 1; k <= 10 && k <= n; k++) {
    best = 0
    for (i = 1; i <= n; i++) if (!(i in done) && (best == 0 || t[i] > t[best])) best = i
    done[best] = 1
    printf "  %6.1f  %s\n", t[best], name[best]
  }
  printf "budget: %d cpu-min: %s\n", budget, (cpu / 60 <= budget ? "within" : "OVER")
}'
