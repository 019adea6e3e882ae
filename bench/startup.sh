#!/usr/bin/env bash
# Start to first frame of the game against the empty SDL2 + GLES2 + OpenAL program (bench/README.md):
#   bash bench/startup.sh [RUNS]           (default 15 runs of each, alternately)
# Builds what it needs in build/plain (RelWithDebInfo) and runs on cores 2-14.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/plain -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMORA_WERROR=ON >/dev/null
cmake --build build/plain -j6 --target bench_startup >/dev/null
uptime
taskset -c 2-14 build/plain/bench_startup first-frame "${1:-15}"
