# Sourced by the run and test scripts: a private Wine prefix inside the build tree and a virtual X display.
#   wine_prefix_init   creates the prefix once (fonts, Chinese font link, no crash dialog, a virtual desktop)
#   xvfb_start         starts Xvfb on a free display and exports DISPLAY
#   wine_screenshot    runs the program, saves its main window as a PNG and closes it
#   wine_stop          ends this prefix's Wine processes and the Xvfb started here; safe to call from a trap
#   wine_session       the usual opening: the prefix, wine_stop at exit, a virtual display
# shellcheck shell=bash

KESTROW_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${BUILD:-$KESTROW_ROOT/build}
export WINEPREFIX=$BUILD/wineprefix
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko install prompt, and nothing written to the user's menus.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
XVFB_PID=

wine_prefix_init() {
    local ready=$WINEPREFIX/.kestrow-ready-2
    [ -f "$ready" ] && return 0
    echo "Creating the Wine prefix $WINEPREFIX"
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # A file, not a pipe: Wine's services inherit the output and would hold a pipe open for seconds.
    wineboot --init >"$BUILD/wineboot.log" 2>&1
    # Debian's Wine does not find its own fonts; without them Tahoma falls back to another face.
    cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
    local nt='HKLM\Software\Microsoft\Windows NT\CurrentVersion' face
    for face in Tahoma "Tahoma Bold" "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif"; do
        wine_reg "$nt\\FontLink\\SystemLink" "$face" REG_MULTI_SZ "wqy-microhei.ttc,WenQuanYi Micro Hei"
    done
    # Both are needed: with the dialog off alone a crash sometimes exits 0, which would pass a test.
    wine_reg 'HKCU\Software\Wine\WineDbg' ShowCrashDialog REG_DWORD 0
    wine_reg "$nt\\AeDebug" Debugger REG_SZ ""
    # Every program in one virtual desktop: title bars drawn, exit codes passed through.
    wine_reg 'HKCU\Software\Wine\Explorer' Desktop REG_SZ Default
    wine_reg 'HKCU\Software\Wine\Explorer\Desktops' Default REG_SZ 1024x768
    # Explorer shows the taskbar, with its notification area, only in a desktop named "shell" unless told to.
    wine_reg 'HKCU\Software\Wine\Explorer\Desktops\Default' EnableShell REG_DWORD 1
    wine_reg 'HKCU\Control Panel\Desktop' LogPixels REG_DWORD 96
    wine_reg 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' LogPixels REG_DWORD 96
    # The server writes the registry to disk when the prefix falls idle.
    wineserver -w
    touch "$ready"
}

# wine_prefix_144dpi: a copy of the prefix whose screen has 144 dots per inch (150 %), for the scaling tests.
# Prints its path.
wine_prefix_144dpi() {
    local prefix=$BUILD/wineprefix-144dpi
    if [ ! -f "$prefix/.kestrow-ready-2" ]; then
        rm -rf "$prefix"
        cp -a "$WINEPREFIX" "$prefix"
        WINEPREFIX=$prefix wine_reg 'HKCU\Control Panel\Desktop' LogPixels REG_DWORD 144
        WINEPREFIX=$prefix wine_reg 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
            LogPixels REG_DWORD 144
        WINEPREFIX=$prefix wineserver -w
    fi
    echo "$prefix"
}

# win_build <target>...: configures the Windows build tree ($BUILD/win, Release, Ninja for a new tree) and builds
# the targets.
win_build() {
    cmake -S "$KESTROW_ROOT" -B "$BUILD/win" -G "${CMAKE_GENERATOR:-Ninja}" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$KESTROW_ROOT/cmake/mingw-w64-x86_64.cmake" >/dev/null
    cmake --build "$BUILD/win" -j2 --target "$@"
}

# wine_reg <key> <value name> <type> <data>
wine_reg() {
    wine reg add "$1" /v "$2" /t "$3" /d "$4" /f >>"$BUILD/wineboot.log" 2>&1
}

xvfb_start() {
    local fdfile display=
    fdfile=$(mktemp)
    mkdir -p "$BUILD"
    # Xvfb picks a free display number itself and writes it once it accepts connections.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fdfile" >"$BUILD/xvfb.log" 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 100); do
        display=$(tr -dc 0-9 <"$fdfile")
        [ -n "$display" ] && break
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.05
    done
    rm -f "$fdfile"
    if [ -z "$display" ]; then
        echo "Xvfb did not start; see $BUILD/xvfb.log" >&2
        return 1
    fi
    export DISPLAY=:$display
}

# wine_screenshot <exe> <png>: returns the program's exit code, or 1 when its main window does not appear.
wine_screenshot() {
    local exe=$1 png=$2 wintool=$BUILD/win/tools/wintool.exe title=Tavrik窗口置顶 geom x y w h pid rc=0
    # A program that ignores WM_CLOSE must not hang the script.
    timeout 60 wine "$exe" &
    pid=$!
    if geom=$(wine "$wintool" wait "$title" 20000); then
        read -r x y w h <<<"$geom"
        sleep 0.5 # the window is visible; give it time to paint
        import -display "$DISPLAY" -window root -crop "${w}x${h}+${x}+${y}" +repage "$png"
        wine "$wintool" close "$title"
    else
        kill "$pid" 2>/dev/null || true
    fi
    wait "$pid" || rc=$?
    [ -n "$geom" ] || rc=1
    return "$rc"
}

wine_stop() {
    wineserver -k 2>/dev/null || true
    WINEPREFIX=$BUILD/wineprefix-144dpi wineserver -k 2>/dev/null || true
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
        XVFB_PID=
    fi
}

# wine_session: the prefix made once, everything ended when the calling script exits, a virtual display.
wine_session() {
    wine_prefix_init
    trap wine_stop EXIT
    xvfb_start
}
