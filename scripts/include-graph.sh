#!/usr/bin/env bash
# Prints the include graph between the files of the component layer and the application ("a -> b": a file of
# unit a, its header or its source, includes b's header), then checks it for circles with tsort.
#   scripts/include-graph.sh [folder ...]      (default: src/vcl src/app)
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"
(($#)) || set -- src/vcl src/app
mapfile -t files < <(find "$@" -maxdepth 2 \( -name '*.h' -o -name '*.cpp' \) | sort)
declare -A unit_of
for f in "${files[@]}"; do
    b=$(basename "$f")
    unit_of[${b%.*}.h]=${b%.*}
done
edges=$(for f in "${files[@]}"; do
    b=$(basename "$f")
    from=${b%.*}
    sed -n 's/^#include "\(.*\)"/\1/p' "$f" | while read -r inc; do
        to=${unit_of[$inc]:-}
        [ -n "$to" ] && [ "$to" != "$from" ] && echo "$from $to"
    done
done | sort -u)
echo "$edges" | awk '{ print $1 " -> " $2 }'
# tsort names a circle on its standard error; nothing is written anywhere.
if circles=$(echo "$edges" | tsort 2>&1 >/dev/null) && [ -z "$circles" ]; then
    echo "no circles"
else
    echo "$circles" >&2
    exit 1
fi
