#!/usr/bin/env bash
# Kills a child working on a kept stand-in store at random moments, many
# times (200 unless given), and checks the store after each kill.
#   scripts/sim-crash.sh [kills] [build folder]
set -euo pipefail
kills="${1:-200}"
build="${2:-build-test}"
cd "$(dirname "$0")/.."
KX_SIM_CRASH_KILLS="$kills" QT_QPA_PLATFORM=offscreen "$build/tests/test_db" --gtest_filter='StoreCrash.*'
