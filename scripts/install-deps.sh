#!/usr/bin/env bash
# Installs the cross compiler, Wine, the virtual display and the test tools on a Debian 12 machine.
# Safe to run again: it only installs what is missing.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
pkgs=(cmake ninja-build g++ clang-14 lld-14 clang-tidy-14 clang-format-14 libclang-rt-14-dev googletest libgtest-dev libbenchmark-dev
      g++-mingw-w64-x86-64-posix wine wine64 fonts-wine xvfb xdotool x11-apps imagemagick
      fonts-wqy-microhei zip)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq </dev/null
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi
