#!/usr/bin/env bash
# Builds the release and packs dist/Kestrow-<version>-win-x64.zip (the stripped exe, README, the Chinese user's
# guide, licence) with its SHA-256 beside it.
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
# Fixed times make the archive depend on its contents only.
find "$stage/$name" -exec touch -d '2026-01-01 00:00:00' {} +
(cd "$stage" && zip -qrX "$OLDPWD/dist/$name.zip" "$name")
(cd dist && sha256sum "$name.zip" >"$name.zip.sha256")
cat "dist/$name.zip.sha256"
