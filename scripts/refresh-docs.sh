#!/usr/bin/env bash
# Renews the README's pictures in docs/: the main window as it starts, the window list over a few windows, the
# same list at 144 dpi, and the tray menu open over the taskbar. Run it when a change alters what the user sees;
# the test command never touches docs/.
#   scripts/refresh-docs.sh      (BUILD=<dir> picks the build tree, default ./build)
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export BUILD=${BUILD:-$ROOT/build}
# shellcheck source=wine-env.sh
source "$ROOT/scripts/wine-env.sh"
WINTOOL=$BUILD/win/tools/wintool.exe
TITLE=Tavrik窗口置顶

# showcase_screenshot <png>: the main window over the showcase's windows, its list filled.
showcase_screenshot() {
    local geom x y w h pid
    timeout 60 wine "$BUILD/win/bench/win/list_showcase.exe" 6 </dev/null &
    pid=$!
    geom=$(wine "$WINTOOL" wait "$TITLE" 20000)
    read -r x y w h <<<"$geom"
    sleep 1.5 # the list fills and paints
    import -display "$DISPLAY" -window root -crop "${w}x${h}+${x}+${y}" +repage "$1"
    wait "$pid"
}

# tray_screenshot <png>: beside notepad, pinned with F8 (the sign at notepad saved as docs/screenshot-sign.png),
# the program minimised to the notification area and its
# tray menu opened by a right click on the icon, the pointer on "置顶切换(&W)" so that its submenu shows notepad's
# check mark; the bottom of the desktop with the taskbar.
tray_screenshot() {
    local notepad pid geom x y w h
    wine notepad >/dev/null 2>&1 &
    notepad=$!
    wine "$WINTOOL" wait Untitled 20000 >/dev/null
    timeout 60 wine "$BUILD/win/src/Kestrow.exe" &
    pid=$!
    wine "$WINTOOL" wait "$TITLE" 20000 >/dev/null
    # A click on notepad's caption makes it the foreground window, which F8 pins.
    geom=$(wine "$WINTOOL" wait Untitled 20000)
    read -r x y w h <<<"$geom"
    xdotool mousemove $((x + w / 2)) $((y + 8)) click 1
    sleep 0.5
    xdotool key F8
    # The sign that says so, beside notepad's title bar for about a second.
    sleep 0.3
    import -display "$DISPLAY" -window root -crop 420x150+$((x + w > 420 ? x + w - 420 : 0))+$((y > 90 ? y - 90 : 0)) \
        +repage "$ROOT/docs/screenshot-sign.png"
    sleep 0.5
    wine "$WINTOOL" minimize "$TITLE"
    sleep 1.5
    # The 1024x768 desktop's notification area holds one icon, at the right end of the taskbar; the menu opens
    # above the pointer, and the pointer then rests on its first item, which opens the submenu.
    xdotool mousemove 1013 758 click 3
    sleep 1
    xdotool mousemove 968 612
    sleep 1.5
    import -display "$DISPLAY" -window root -crop 1024x300+0+468 +repage "$1"
    # "退出(&X)", the menu's last item, ends the program.
    xdotool mousemove 960 737 click 1
    wait "$pid"
    wine "$WINTOOL" close Untitled
    wait "$notepad" || true
}

win_build Kestrow wintool list_showcase >/dev/null
wine_prefix_init
wine_prefix_144dpi >/dev/null
(
    trap wine_stop EXIT
    xvfb_start
    wine_screenshot "$BUILD/win/src/Kestrow.exe" "$ROOT/docs/screenshot-main.png"
    tray_screenshot "$ROOT/docs/screenshot-tray.png"
    # The first prefix's desktop goes before the second one's shows.
    wineserver -w
    WINEPREFIX=$(wine_prefix_144dpi) showcase_screenshot "$ROOT/docs/screenshot-144dpi.png"
)
bash "$ROOT/scripts/screenshot-list.sh" "$ROOT/docs/screenshot-list.png"
echo "Renewed: docs/screenshot-main.png docs/screenshot-sign.png docs/screenshot-tray.png docs/screenshot-144dpi.png docs/screenshot-list.png"
