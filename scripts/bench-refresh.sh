#!/usr/bin/env bash
# Builds the window list's refresh benchmark for Windows and runs it under Wine in a virtual desktop; prints the
# refresh and floor times, what windows that do not answer add, and the soak's private bytes.
#   scripts/bench-refresh.sh [--quick]      (BUILD=<dir> picks the build tree, default ./build)
# With KESTROW_BASE=<commit> [rounds, default 3], it instead builds that commit's benchmark too and runs the
# two in turn, round by round, on 2,000 windows of another process: each round's median refresh and paint and
# the longest a message sent from a third process waited, then min / median / max of both and their ratios.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export BUILD=${BUILD:-$ROOT/build}
# shellcheck source=wine-env.sh
source "$ROOT/scripts/wine-env.sh"
win_build refresh_bench >/dev/null
if [ -z "${KESTROW_BASE:-}" ]; then
    wine_session
    wine "$BUILD/win/bench/win/refresh_bench.exe" "$@" </dev/null | tr -d '\r'
    exit 0
fi
base=$(bash "$ROOT/scripts/build-base.sh" "$KESTROW_BASE" refresh_bench)/bench/win/refresh_bench.exe
wine_session
out=$BUILD/bench-refresh.txt
: >"$out"
for _ in $(seq "${1:-3}"); do
    for which in now earlier; do
        exe=$BUILD/win/bench/win/refresh_bench.exe
        [ "$which" = earlier ] && exe=$base
        # "2000 windows of another process: N refreshes and paints of M ms; ... waited at most W ms"
        wine "$exe" --responsiveness </dev/null 2>/dev/null | tr -d '\r' |
            sed -n "s/.*windows of another process: [0-9]* refreshes and paints of *\([0-9.]*\) ms.* at most \([0-9.]*\) ms.*/$which \1 \2/p" >>"$out"
    done
done
awk -v commit="$KESTROW_BASE" '
    { refresh[$1] = refresh[$1] " " $2; wait[$1] = wait[$1] " " $3 }
    function stats(list,   n, v, i, j, t) {
        n = split(list, v, " ")
        for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] + 0 < v[i] + 0) { t = v[i]; v[i] = v[j]; v[j] = t }
        median = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
        return sprintf("%8.1f %8.1f %8.1f", v[1], median, v[n])
    }
    END {
        print "2,000 windows of another process, each build in turn (min / median / max of the rounds, ms)"
        printf "refresh and paint   now     %s\n", stats(refresh["now"]); now = median
        printf "                    %-7s %s   ratio %.2f\n", commit, stats(refresh["earlier"]), now / median
        printf "longest sent wait   now     %s\n", stats(wait["now"]); now = median
        printf "                    %-7s %s   ratio %.2f\n", commit, stats(wait["earlier"]), now / median
    }' "$out"
