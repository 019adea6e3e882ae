#!/usr/bin/env bash
# Builds the Debian package of the game (a release build, installed under /usr) and checks its
# software-centre entry: build/package/lumora_<version>_<arch>.deb. Its dependencies are computed
# from the executable (dpkg-shlibdeps). Install it with `sudo apt install ./build/package/lumora_*.deb`.
#   usage: bash tools/package.sh [--test]    (--test: also install, run and remove it in a clean
#                                             Debian 12 root, tests/e2e/PackageTest.sh)
# Installs what it needs (tools/deps.sh --package).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh --package
out=$PWD/build/package
cmake -S . -B "$out/cmake" -DCMAKE_BUILD_TYPE=Release -DLUMORA_TESTS=OFF -DLUMORA_BENCH=OFF >/dev/null
cmake --build "$out/cmake" -j"${LUMORA_JOBS:-$(nproc)}" --target lumora
appstreamcli validate --no-net desktop/com.vendel.lumora.metainfo.xml
rm -f "$out"/lumora_*.deb
(cd "$out/cmake" && cpack -G DEB -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
deb=$(ls "$out"/lumora_*.deb)
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends
echo "package: $deb"
if [ "${1:-}" = "--test" ]; then
  bash tests/e2e/PackageTest.sh "$deb" "$out"
fi
