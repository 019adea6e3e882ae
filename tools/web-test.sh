#!/usr/bin/env bash
# Builds the browser version and runs its tests in headless Chromium (Playwright): the page loads
# and draws the title menu on a phone-sized touch screen, input reaches the game, a round is
# played, left and restored after a reload, settings survive reloads, the page plays offline and
# takes a new build whole on its next load. Each test has a one-minute
# limit (in the test file: node's --test-timeout would also limit the whole file). Prints the
# download size and the time to the first frame.
# The page under test is the test build (tools/web.sh --test-hooks); the shipped page is built too,
# and checked to export none of the test hooks.
#   usage: bash tools/web-test.sh [SITE_DIR]    (default build/web/test-site; screenshots in build/web/shots)
# Installs what it needs: emscripten, chromium and Node.js (tools/deps.sh --web-tests), and the
# Node packages of tests/web (npm ci, from its package-lock.json).
set -euo pipefail
cd "$(dirname "$0")/.."
site=${1:-build/web/test-site}
shots=build/web/shots
bash tools/deps.sh --web-tests
bash tools/web.sh --test-hooks "$site"
bash tools/web.sh build/web/site >/dev/null
hooks='_lumora(InputLog|GetSetting|SetSetting|EventCount|ReadFile|OpenURL|Share|Board|ReplayResult|LoadFile|LoadedBytes)'
if grep -Eq "$hooks" build/web/site/lumora.js || grep -q 'lumora *= *{' build/web/site/lumora.js build/web/site/index.html; then
  echo "web-test.sh: the shipped page exports test hooks:" >&2
  grep -Eo "$hooks" build/web/site/lumora.js | sort -u >&2
  exit 1
fi
[ "$(grep -Eo "$hooks" "$site/lumora.js" | sort -u | wc -l)" -eq 11 ] ||
  { echo "web-test.sh: the test page lacks some of its hooks" >&2; exit 1; }
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
rm -rf "$shots" && mkdir -p "$shots"
LUMORA_WEB_SITE="$PWD/$site" LUMORA_WEB_OUT="$PWD/$shots" CHROMIUM=${CHROMIUM:-/usr/bin/chromium} \
  node --test --test-reporter=spec tests/web/web.test.js
echo "== download size (bytes: as built / gzip -9)"
total=0; totalGz=0
for f in lumora.wasm lumora.data lumora.js index.html; do
  raw=$(stat -c %s "$site/$f"); gz=$(gzip -9c "$site/$f" | wc -c)
  printf '  %-12s %9d  %9d\n' "$f" "$raw" "$gz"
  total=$((total + raw)); totalGz=$((totalGz + gz))
done
printf '  %-12s %9d  %9d\n' "all" "$total" "$totalGz"
echo "== time to first frame (ms since navigation, headless Chromium): $(tr -d '\n ' <"$shots/timing.json")"
