#!/usr/bin/env bash
# Checks the layers and the format first, then builds and runs every test: once plain (and its
# Debian package in a clean root, tests/e2e/PackageTest.sh), once under AddressSanitizer + UndefinedBehaviorSanitizer
# (LeakSanitizer on) followed by the fault test over damaged assets, then each libFuzzer target briefly
# (corpus replay and a short run), then the browser build and its tests in headless Chromium
# (tools/web-test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/layercheck.sh
bash tools/deps.sh --tests
bash tools/format-check.sh
jobs=$(nproc)
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

echo "== plain build"
cmake -S . -B build/plain -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMORA_WERROR=ON >/dev/null
cmake --build build/plain -j"$jobs"
(cd build/plain && ctest --output-on-failure -j"$jobs")

echo "== Debian package: installed, run and removed in a clean Debian 12 root"
bash tools/package.sh --test --from build/plain

echo "== sanitizer build"
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DLUMORA_SANITIZE=ON -DLUMORA_WERROR=ON -DLUMORA_BENCH=OFF >/dev/null
cmake --build build/asan -j"$jobs"
(cd build/asan && ctest --output-on-failure -j"$jobs")

echo "== fault test"
bash tools/fault-test.sh

echo "== fuzzers"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMORA_FUZZ=ON \
  -DLUMORA_TESTS=OFF -DLUMORA_BENCH=OFF >/dev/null
# Only the fuzz targets (and what they link) are built here.
mapfile -t fuzz_targets < build/fuzz/fuzzers.txt
cmake --build build/fuzz -j"$jobs" --target "${fuzz_targets[@]}"
fuzz_seconds=${LUMORA_FUZZ_SECONDS:-10}
# A fixed seed keeps the short run repeatable: a slower machine explores a part of what a faster one
# does, so a result is not down to chance. Longer campaigns pick their own (LUMORA_FUZZ_SEED=0).
fuzz_seed=${LUMORA_FUZZ_SEED:-20261226}
passed=0; failed=0
while read -r f; do
  [ -n "$f" ] || continue
  corpus="tests/fuzz/corpus/$f"
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  if (cd build/fuzz && LUMORA_ASSETS="$PWD/../.." "./$f" -max_total_time="$fuzz_seconds" -seed="$fuzz_seed" -rss_limit_mb=2048 \
        -print_final_stats=0 "$work" >"$work.log" 2>&1); then
    passed=$((passed + 1)); echo "fuzz $f: ok"
  else
    failed=$((failed + 1)); echo "fuzz $f: FAILED"; tail -n 40 "$work.log"
  fi
  rm -rf "$work" "$work.log"
done < build/fuzz/fuzzers.txt
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

echo "== browser build and tests"
bash tools/web-test.sh
