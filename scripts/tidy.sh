#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over the sources a build tree compiles, using its
# compile_commands.json; any finding fails.
#   scripts/tidy.sh [build dir, default build/native] [source folder ...]   (default: src/rtl tests/rtl tests/rules)
# The Windows sources need a Windows build tree made with the clang toolchain file, e.g.
#   scripts/tidy.sh build/win-clang src/vcl src/app src/Kestrow.cpp
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$ROOT/build/native}" && pwd)
shift || true
(($#)) || set -- src/rtl tests/rtl tests/rules
tidy=$(command -v clang-tidy-14 || command -v clang-tidy)
[ -f "$build/compile_commands.json" ] || { echo "tidy: no compile_commands.json in $build" >&2; exit 2; }
# The files of the given folders that the build compiles, each once.
pattern=$(printf '|%s' "$@")
mapfile -t files < <(sed -n 's/^ *"file": "\(.*\)",\?$/\1/p' "$build/compile_commands.json" |
    grep -E "^$ROOT/(${pattern:1})(/|$)" | sort -u)
((${#files[@]})) || { echo "tidy: the build compiles nothing in $*" >&2; exit 2; }
# Two at a time: the machines that run this have two cores.
printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P 2 "$tidy" -p "$build" --quiet
echo "tidy: ${#files[@]} files clean"
