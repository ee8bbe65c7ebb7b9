#!/usr/bin/env bash
# Builds Kestrow.exe and the keeping benchmark for Windows, runs it under Wine in a virtual desktop and prints
# the program's CPU time while idle, with nothing pinned and with five windows of another process pinned, and
# the time a pinned window that leaves the topmost band takes to come back.
#   scripts/bench-pinkeep.sh [idle seconds with five pinned] [idle seconds unpinned]   (default 60 and 20;
#   BUILD=<dir> picks the build tree)
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export BUILD=${BUILD:-$ROOT/build}
# shellcheck source=wine-env.sh
source "$ROOT/scripts/wine-env.sh"
win_build Kestrow pinkeep_bench >/dev/null
wine_session
out=$BUILD/bench-pinkeep.txt
# The stripped exe is what a user downloads, so that is the one measured.
wine "$BUILD/win/bench/win/pinkeep_bench.exe" "$BUILD/win/src/Kestrow-stripped.exe" "${1:-60}" "${2:-20}" \
    >"$out" 2>&1 </dev/null || status=$?
tr -d '\r' <"$out"
exit "${status:-0}"
