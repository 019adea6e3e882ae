#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need (skips apt when all are present).
set -euo pipefail
packages=(build-essential cmake pkg-config git
  libsdl2-dev libgles-dev libegl-dev libopenal-dev libstb-dev libtinyxml2-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libegl-mesa0 libgl1-mesa-dri fontconfig fonts-dejavu-core xdg-utils)
if [ "${1:-}" = "--tests" ]; then
  packages+=(clang libclang-rt-14-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
