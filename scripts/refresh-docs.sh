#!/usr/bin/env bash
# Renews the README's pictures in docs/: the main window as it starts, the same at 144 dpi, and the window list
# over a few windows. Run it when a change alters what the user sees; the test command never touches docs/.
#   scripts/refresh-docs.sh      (BUILD=<dir> picks the build tree, default ./build)
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export BUILD=${BUILD:-$ROOT/build}
# shellcheck source=wine-env.sh
source "$ROOT/scripts/wine-env.sh"
win_build Kestrow wintool >/dev/null
wine_prefix_init
wine_prefix_144dpi >/dev/null
(
    trap wine_stop EXIT
    xvfb_start
    wine_screenshot "$BUILD/win/src/Kestrow.exe" "$ROOT/docs/screenshot-main.png"
    WINEPREFIX=$(wine_prefix_144dpi) wine_screenshot "$BUILD/win/src/Kestrow.exe" "$ROOT/docs/screenshot-144dpi.png"
)
bash "$ROOT/scripts/screenshot-list.sh" "$ROOT/docs/screenshot-list.png"
echo "Renewed: docs/screenshot-main.png docs/screenshot-144dpi.png docs/screenshot-list.png"
