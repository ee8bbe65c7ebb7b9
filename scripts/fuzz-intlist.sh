#!/usr/bin/env bash
# Fuzzes TIntList::LoadFromStream for the given number of seconds (default 60) with libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer; further arguments go to libFuzzer. Findings land in build/fuzz/findings; the
# seed corpus stays untouched.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
build=$root/build/fuzz
cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
mkdir -p "$build/corpus" "$build/findings"
# 512 bytes carry 63 values: enough for every path, and short inputs keep the run fast.
# New inputs go to the scratch corpus first, so a run never rewrites the committed seeds.
exec "$build/fuzz_intlist_load" "$build/corpus" "$root/fuzz/corpus" -max_total_time="$seconds" \
    -artifact_prefix="$build/findings/" -print_final_stats=1 \
    -max_len=512 "$@"
