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
# --web: the browser build (emscripten, and dpkg-dev for tinyxml2's source package); --web-tests
# also the browser the tests drive and Node.js for Playwright.
if [ "${1:-}" = "--web" ] || [ "${1:-}" = "--web-tests" ]; then
  packages+=(emscripten dpkg-dev cpio libstb-dev)
  # tinyxml2's source comes from Debian's source packages: enable them for the configured mirror.
  if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo tee /etc/apt/sources.list.d/lumora-deb-src.sources >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    $sudo apt-get update -qq
  fi
fi
if [ "${1:-}" = "--web-tests" ]; then
  packages+=(chromium nodejs)
  # nodejs from Debian needs its npm package; a nodejs that brings npm along needs none.
  command -v npm >/dev/null || packages+=(npm)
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
