#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need (skips apt when all are present).
set -euo pipefail
packages=(build-essential cmake pkg-config git
  libsdl2-dev libgles-dev libegl-dev libopenal-dev libstb-dev libtinyxml2-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev libspng-dev libpng-dev
  libegl-mesa0 libgl1-mesa-dri fontconfig fonts-dejavu-core xdg-utils)
if [ "${1:-}" = "--tests" ]; then
  # desktop-file-utils and appstream: the install test validates the desktop entry
  # (desktop-file-validate) and the software centre's entry (appstreamcli); clang-format the format
  # check.
  packages+=(clang libclang-rt-14-dev clang-format desktop-file-utils appstream)
fi
# --web: the browser build (emscripten, and dpkg-dev for tinyxml2's source package); --web-tests
# also the browser the tests drive and Node.js for Playwright.
if [ "${1:-}" = "--web" ] || [ "${1:-}" = "--web-tests" ]; then
  packages+=(emscripten dpkg-dev cpio)
  # tinyxml2's source comes from Debian's source packages: enable them for the mirrors already
  # configured (the same entries, as deb-src).
  if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ &&
    ! grep -rqs '^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed -E 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
        $sudo tee /etc/apt/sources.list.d/lumora-deb-src.sources >/dev/null
    else
      grep -hE '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null | sed 's/^deb /deb-src /' |
        $sudo tee /etc/apt/sources.list.d/lumora-deb-src.list >/dev/null
    fi
    $sudo apt-get update -qq
  fi
fi
# --package: the Debian package (dpkg-shlibdeps computes its dependencies, with file's help), the
# check of its software-centre entry, and the tool that makes the clean root its test installs into.
if [ "${1:-}" = "--package" ]; then
  packages+=(dpkg-dev file appstream mmdebstrap)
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
