#!/usr/bin/env bash
# The test command: installs what is missing, builds the Windows and the native trees, takes screenshots of the
# main window into the build tree and runs every test, the Windows ones under Wine in a private prefix and a
# virtual display. Besides the build tree it writes only to the system's temporary folder (as the README says);
# scripts/refresh-docs.sh renews the README's pictures.
# Exits with the test run's status; ctest's summary is the last thing printed.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

now() { echo "${EPOCHREALTIME/./}"; }
# since <start>: seconds elapsed, one decimal
since() { local us=$(($(now) - $1)); printf '%d.%d s' $((us / 1000000)) $((us / 100000 % 10)); }

bash scripts/install-deps.sh
# shellcheck source=scripts/wine-env.sh
. scripts/wine-env.sh
trap wine_stop EXIT
# Ninja for new build trees; an existing tree keeps its generator.
export CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja}

start=$(now)
cmake -S . -B "$BUILD/win" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake"
cmake --build "$BUILD/win" -j2
# The second compiler: the program and the runtime's tests must also build, warning-free, with clang and lld.
cmake -S . -B "$BUILD/win-clang" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/clang-mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build "$BUILD/win-clang" -j2 --target Kestrow rtl_tests
cmake -S . -B "$BUILD/native" -DCMAKE_BUILD_TYPE=Release -DKESTROW_WIN_BUILD_DIR="$BUILD/win" \
    -DKESTROW_WIN_CLANG_BUILD_DIR="$BUILD/win-clang"
cmake --build "$BUILD/native" -j2
build_time=$(since "$start")

start=$(now)
wine_prefix_init
# Copied before the server is made persistent: the copy must be of a prefix at rest.
wine_prefix_144dpi >/dev/null
prefix_time=$(since "$start")
xvfb_start
# A persistent server keeps every later Wine start warm (about 0.15 s instead of 1 s).
wineserver -p

start=$(now)
if wine_screenshot "$BUILD/win/src/Kestrow.exe" "$BUILD/screenshot-main.png"; then
    echo "Screenshot: $BUILD/screenshot-main.png"
else
    echo "Screenshot failed: Kestrow.exe did not show its main window or did not exit with 0" >&2
fi
if WINEPREFIX=$(wine_prefix_144dpi) wine_screenshot "$BUILD/win/src/Kestrow.exe" "$BUILD/screenshot-144dpi.png"; then
    echo "Screenshot at 144 dpi: $BUILD/screenshot-144dpi.png"
fi
echo "Timing: build $build_time, Wine prefix $prefix_time, first start and screenshot $(since "$start")"

status=0
ctest --test-dir "$BUILD/native" --output-on-failure || status=$?
exit "$status"
