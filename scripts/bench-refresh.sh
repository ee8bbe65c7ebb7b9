#!/usr/bin/env bash
# Builds the window list's refresh benchmark for Windows and runs it under Wine in a virtual desktop; prints the
# refresh and floor times, what windows that do not answer add, and the soak's private bytes.
#   scripts/bench-refresh.sh [--quick]      (BUILD=<dir> picks the build tree, default ./build)
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export BUILD=${BUILD:-$ROOT/build}
# shellcheck source=wine-env.sh
source "$ROOT/scripts/wine-env.sh"
win_build refresh_bench >/dev/null
wine_session
wine "$BUILD/win/bench/win/refresh_bench.exe" "$@" </dev/null | tr -d '\r'
