#!/usr/bin/env bash
# The run command: installs what is missing, builds Kestrow.exe and runs it under Wine. With no X display it
# runs the program in a virtual display beside Wine's notepad (so that the list has a window to show), saves a
# screenshot of the main window and closes both.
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
    wine notepad >/dev/null 2>&1 &
    notepad=$!
    wine "$BUILD/win/tools/wintool.exe" wait Untitled 20000 >/dev/null || echo "notepad did not start" >&2
    wine_screenshot "$exe" "$shot" || rc=$?
    wine "$BUILD/win/tools/wintool.exe" close Untitled >/dev/null || true
    wait "$notepad" || true
    [ -f "$shot" ] && echo "Screenshot: $shot"
fi
echo "Kestrow.exe exited with code $rc"
exit "$rc"
