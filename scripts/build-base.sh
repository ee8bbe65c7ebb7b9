#!/usr/bin/env bash
# Builds the given targets of an earlier commit, for the benchmarks that measure against it in one run:
#   scripts/build-base.sh <commit> <target>...     prints the commit's Windows build folder
# The commit's sources are exported into build/base-<commit>/src (no work tree or index of the checkout is
# touched) and built with its own CMake files into build/base-<commit>/win. A second call reuses both.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export BUILD=${BUILD:-$ROOT/build}
commit=$(git -C "$ROOT" rev-parse --short "${1:?usage: build-base.sh <commit> <target>...}")
shift
base=$BUILD/base-$commit
if [ ! -f "$base/src/CMakeLists.txt" ]; then
    mkdir -p "$base/src"
    git -C "$ROOT" archive "$commit" | tar -x -C "$base/src"
fi
cmake -S "$base/src" -B "$base/win" -G "${CMAKE_GENERATOR:-Ninja}" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$base/src/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$base/win" -j2 --target "$@" >/dev/null
echo "$base/win"
