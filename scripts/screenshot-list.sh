#!/usr/bin/env bash
# Takes the README's picture of the window list: the main window over a few Chinese-titled windows with icons.
#   scripts/screenshot-list.sh [output.png]      (default docs/screenshot-list.png; BUILD=<dir> as elsewhere)
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export BUILD=${BUILD:-$ROOT/build}
OUT=${1:-$ROOT/docs/screenshot-list.png}
# shellcheck source=wine-env.sh
source "$ROOT/scripts/wine-env.sh"
win_build list_showcase >/dev/null
wine_session
wine "$BUILD/win/bench/win/list_showcase.exe" 6 </dev/null &
showcase=$!
sleep 4
mkdir -p "$(dirname "$OUT")"
import -display "$DISPLAY" -window root "$OUT"
# Only the showcase: a plain wait would also wait for the Xvfb started above, which never ends by itself.
wait "$showcase"
echo "$OUT"
