#!/usr/bin/env bash
# Builds Kestrow.exe, the hot-key floor (RegisterHotKey and SetWindowPos, nothing else), the floor that also
# asks before each request what Kestrow must ask (the band and the mark on a pin, whose the window is on an
# unpin) and the launcher for Windows, runs the launcher under Wine in a virtual desktop and prints the median
# time from F8 to the band change of another process's foreground window, pin and unpin, for each program and
# their ratios; then what a suspended target costs the band change the program ships.
#   scripts/bench-hotkey.sh [rounds] [pairs per round]    (default 20 and 4; BUILD=<dir> picks the build tree)
# With KESTROW_BASE=<commit>, that commit's Kestrow.exe is built (scripts/build-base.sh) and timed in the same
# rounds, for the ratio to it.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export BUILD=${BUILD:-$ROOT/build}
# shellcheck source=wine-env.sh
source "$ROOT/scripts/wine-env.sh"
win_build Kestrow hotkey_floor hotkey_floor_marked hotkey_bench >/dev/null
base=()
if [ -n "${KESTROW_BASE:-}" ]; then
    base=("$(bash "$ROOT/scripts/build-base.sh" "$KESTROW_BASE" Kestrow)/src/Kestrow-stripped.exe")
fi
wine_session
out=$BUILD/bench-hotkey.txt
# The stripped exes are what a user downloads, so those are the ones timed.
wine "$BUILD/win/bench/win/hotkey_bench.exe" "$BUILD/win/src/Kestrow-stripped.exe" \
    "$BUILD/win/bench/win/hotkey_floor-stripped.exe" "${1:-20}" "${2:-4}" \
    "$BUILD/win/bench/win/hotkey_floor_marked-stripped.exe" "${base[@]}" >"$out" 2>&1 \
    </dev/null || status=$?
tr -d '\r' <"$out"
exit "${status:-0}"
