#!/usr/bin/env bash
# The run command: installs what is missing, builds Kestrow.exe and runs it under Wine. With no X display it
# runs the program in a virtual display, saves a screenshot of the main window and closes it.
# Exits with the program's exit code.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/install-deps.sh
# shellcheck source=scripts/wine-env.sh
. scripts/wine-env.sh
win_build Kestrow wintool
wine_prefix_init

exe=$BUILD/win/src/Kestrow.exe
rc=0
if [ -n "${DISPLAY:-}" ]; then
    wine "$exe" || rc=$?
else
    trap wine_stop EXIT
    xvfb_start
    shot=$BUILD/screenshot-main.png
    rm -f "$shot"
    wine_screenshot "$exe" "$shot" || rc=$?
    [ -f "$shot" ] && echo "Screenshot: $shot"
fi
echo "Kestrow.exe exited with code $rc"
exit "$rc"
