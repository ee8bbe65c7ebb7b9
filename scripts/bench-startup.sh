#!/usr/bin/env bash
# Builds Kestrow.exe, the floor (a bare one-window program) and the start-up launcher for Windows, runs the launcher
# under Wine in a virtual desktop and prints start-up time, the time to the first F8 served, working set and
# private bytes once idle, peak working set, the stripped exe sizes and their ratios to the floor.
#   scripts/bench-startup.sh [runs]      (default 10; BUILD=<dir> picks the build tree, default ./build)
# With KESTROW_BASE=<commit>, that commit's Kestrow.exe is built (scripts/build-base.sh) and run in the same
# rounds, for the ratios to it.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export BUILD=${BUILD:-$ROOT/build}
# shellcheck source=wine-env.sh
source "$ROOT/scripts/wine-env.sh"
win_build Kestrow floor floor-controls startup_bench >/dev/null
base=()
if [ -n "${KESTROW_BASE:-}" ]; then
    base=("$(bash "$ROOT/scripts/build-base.sh" "$KESTROW_BASE" Kestrow)/src/Kestrow-stripped.exe")
fi
wine_session
out=$BUILD/bench-startup.txt
# The stripped exes are what a user downloads, so those are the ones timed and measured.
wine "$BUILD/win/bench/startup/startup_bench.exe" "$BUILD/win/src/Kestrow-stripped.exe" \
    "$BUILD/win/bench/startup/floor-stripped.exe" "${1:-10}" 8 "${base[@]}" >"$out" 2>&1 </dev/null ||
    status=$?
tr -d '\r' <"$out"
# Where the cost beyond the floor comes from: the same launcher against a floor that also creates the main
# window's themed controls with their Chinese captions (common controls 6, a CJK font), which the program
# cannot do without.
echo
echo "Against the floor with the main window's controls (themed, Chinese captions in Tahoma):"
wine "$BUILD/win/bench/startup/startup_bench.exe" "$BUILD/win/src/Kestrow-stripped.exe" \
    "$BUILD/win/bench/startup/floor-controls-stripped.exe" "${1:-10}" 8 "${base[@]}" >"$out.controls" 2>&1 \
    </dev/null || status=$?
tr -d '\r' <"$out.controls"
exit "${status:-0}"
