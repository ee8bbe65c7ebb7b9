#!/usr/bin/env bash
# Builds the TIntList benchmark natively in Release and runs it; extra arguments go to Google Benchmark
# (for example --benchmark_repetitions=5). The last table gives each operation's time ratio of the list to a
# vector of the same 16-byte records and to a vector of bare int64_t values.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/bench
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKESTROW_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j2 --target bench_intlist >/dev/null
exec "$build/bench/bench_intlist" "$@"
