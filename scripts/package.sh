#!/usr/bin/env bash
# Builds the release and packs dist/Kestrow-<version>-win-x64.zip (the stripped exe, README, the Chinese user's
# guide, licence) with its SHA-256 beside it. The same commit packs to the same bytes wherever it is built.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/install-deps.sh
# shellcheck source=wine-env.sh
. scripts/wine-env.sh
win_build Kestrow
build=$BUILD/win
version=$(sed -n 's/^project(Kestrow VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=Kestrow-$version-win-x64
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$name"
cp "$build/src/Kestrow-stripped.exe" "$stage/$name/Kestrow.exe"
cp README.md LICENSE docs/GUIDE.zh-CN.md "$stage/$name/"
mkdir -p dist
rm -f "dist/$name.zip"
# The archive depends on the commit only, so that anyone who packs it gets the same SHA-256: the files carry the
# commit's time (a clock in UTC, as a zip keeps local times), fixed permissions, no owner or extra attributes,
# and go in by sorted name.
when=$(git log -1 --format=%ct 2>/dev/null || echo "${SOURCE_DATE_EPOCH:-1767225600}")
find "$stage/$name" -type d -exec chmod 755 {} +
find "$stage/$name" -type f -exec chmod 644 {} +
find "$stage/$name" -exec env TZ=UTC touch -d "@$when" {} +
(cd "$stage" && find "$name" | LC_ALL=C sort | TZ=UTC zip -qX -@ "$OLDPWD/dist/$name.zip")
(cd dist && sha256sum "$name.zip" >"$name.zip.sha256")
cat "dist/$name.zip.sha256"
