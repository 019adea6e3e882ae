#!/usr/bin/env bash
# Builds the Debian package of the game (a release build, installed under /usr) and checks its
# software-centre entry: build/package/lumora_<version>_<arch>.deb. Its dependencies are computed
# from the executable (dpkg-shlibdeps). Install it with `sudo apt install ./build/package/lumora_*.deb`.
#   usage: bash tools/package.sh [--test] [--from BUILD_DIR]
#     --test   also install, run and remove it in a clean Debian 12 root (tests/e2e/PackageTest.sh)
#     --from   package that configured and built build folder instead of a release build of its own
#              (the test command packages build/plain, which it has built already)
# Installs what it needs (tools/deps.sh --package).
set -euo pipefail
cd "$(dirname "$0")/.."
test=""; from=""
while [ $# -gt 0 ]; do
  case "$1" in
    --test) test=1 ;;
    --from) from=$(cd "$2" && pwd); shift ;;
    *) echo "usage: bash tools/package.sh [--test] [--from BUILD_DIR]" >&2; exit 2 ;;
  esac
  shift
done
bash tools/deps.sh --package
out=$PWD/build/package
mkdir -p "$out"
build=${from:-$out/cmake}
if [ -z "$from" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DLUMORA_TESTS=OFF -DLUMORA_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j"${LUMORA_JOBS:-$(nproc)}" --target lumora
appstreamcli validate --no-net desktop/com.vendel.lumora.metainfo.xml
rm -f "$out"/lumora_*.deb
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
deb=$(ls "$out"/lumora_*.deb)
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends
echo "package: $deb"
if [ -n "$test" ]; then
  bash tests/e2e/PackageTest.sh "$deb" "$out"
fi
