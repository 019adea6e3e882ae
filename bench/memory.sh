#!/usr/bin/env bash
# Peak resident memory of a scripted run (title menu, a lost round, the game-over panel and its
# share) against the empty SDL2 + GLES2 + OpenAL program (bench/README.md):
#   bash bench/memory.sh [RUNS]            (default 3 runs of each, alternately)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/plain -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMORA_WERROR=ON >/dev/null
cmake --build build/plain -j6 --target bench_startup >/dev/null
uptime
taskset -c 2-14 build/plain/bench_startup memory "${1:-3}"
