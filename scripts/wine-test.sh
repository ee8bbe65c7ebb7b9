#!/usr/bin/env bash
# The developer's quick loop: builds the Windows tests and runs one of them under Wine in a private virtual
# display, with a GoogleTest filter.
#   scripts/wine-test.sh [app_tests|process_tests] [gtest filter]   (BUILD=<dir> picks the build tree)
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export BUILD=${BUILD:-$ROOT/build}
# shellcheck source=wine-env.sh
source "$ROOT/scripts/wine-env.sh"
tests=${1:-app_tests}
filter=${2:-*}
win_build "$tests" >/dev/null
wine_session
wineserver -p
# To a file, not a pipe: the prefix's services inherit the program's output and would hold a pipe open for
# as long as the persistent server runs.
log="$BUILD/wine-test-$tests.log"
status=0
wine "$BUILD/win/tests/win/$tests.exe" --gtest_brief=1 "--gtest_filter=$filter" </dev/null >"$log" 2>&1 || status=$?
tr -d '\r' <"$log"
exit "$status"
