#!/usr/bin/env bash
# Frame CPU time of the end-to-end tests' scripted rounds, and the frames over 4 ms (bench/README.md):
#   bash bench/frames.sh [RUNS]            (default 3 runs of each round)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/plain -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMORA_WERROR=ON >/dev/null
cmake --build build/plain -j6 --target bench_startup >/dev/null
uptime
taskset -c 2-14 build/plain/bench_startup frames "${1:-3}"
