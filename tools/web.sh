#!/usr/bin/env bash
# Builds the browser version: a folder of static files any web server can serve (index.html, the
# .js, the .wasm, the preloaded data file, the web app's manifest, icons and service worker).
#   usage: bash tools/web.sh [--test-hooks] [OUT_DIR]      (OUT_DIR defaults to build/web/site)
# --test-hooks builds the page the browser tests drive instead: the same game with the hooks they
# read (web/TestHooks.cpp, web/test-hooks.js); the page built without it exports none of them.
# Installs what it needs (Debian's emscripten; tinyxml2's source from Debian's source package).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
target=lumora built=
if [ "${1:-}" = "--test-hooks" ]; then target=lumora_test_page built=/test-page; shift; fi
out=${1:-build/web/site}
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$root/build/web
jobs=${LUMORA_JOBS:-$(nproc)}
bash tools/deps.sh --web

# emscripten's JS optimiser needs acorn, which Debian installs for its own node only.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# tinyxml2 for wasm: compiled from Debian's own source package (the -dev package has no source).
txdir=$(ls -d "$work"/tinyxml2/tinyxml2-*/ 2>/dev/null | head -n 1 || true)
if [ -z "$txdir" ] || [ ! -f "$txdir/tinyxml2.cpp" ]; then
  rm -rf "$work/tinyxml2" && mkdir -p "$work/tinyxml2"
  (cd "$work/tinyxml2" && apt-get source -qq tinyxml2 >/dev/null 2>&1) ||
    { echo "web.sh: cannot fetch the tinyxml2 source package (is deb-src enabled? see tools/deps.sh)" >&2; exit 1; }
  txdir=$(ls -d "$work"/tinyxml2/tinyxml2-*/ | head -n 1)
fi

# Only the files the game opens go into the data file; the font licences ship beside it. The
# backgrounds' lower-density variants stay out: a phone's page draws at two or three pixels a
# point, where the whole pictures are drawn, and the download stays as small as it was.
stage=$work/assets
rm -rf "$stage" && mkdir -p "$stage"
(cd assets && find . -type f ! -name '*LICENSE*' ! -name 'README*' ! -name '*@half.png' -print0 |
  cpio -0pdm --quiet "$stage")
# The pictures the desktop copies into place from stored blocks go back to level 9 here: the page
# downloads and keeps the data file whole, and decodes them like any other.
find "$stage" -name '*.png' -exec python3 assets-src/unfiltered_png.py --compress {} +

emcmake cmake -S . -B "$work/cmake" -DCMAKE_BUILD_TYPE=Release -DLUMORA_WERROR=ON \
  -DLUMORA_TINYXML2_SOURCE="${txdir%/}" -DSTB_INCLUDE_DIR=/usr/include/stb \
  -DLUMORA_WEB_ASSETS="$stage" >/dev/null
cmake --build "$work/cmake" -j"$jobs" --target "$target"

cp "$work/cmake$built/lumora.js" "$work/cmake$built/lumora.wasm" "$work/cmake$built/lumora.data" "$out/"
cp web/index.html web/sw.js web/manifest.webmanifest "$out/"
mkdir -p "$out/licenses" "$out/icons"
cp assets/fonts/*LICENSE* "$out/licenses/"
cp web/icons/*.png "$out/icons/"
# Last: the page and its service worker learn every file's content hash (an installable page that
# plays offline and takes a new build whole).
node web/stamp.js "$out"
ls -l "$out" | awk 'NR > 1 { printf "  %-22s %9d bytes\n", $9, $5 }'
echo "web build${built:+ with the test hooks}: $out"
