#!/usr/bin/env bash
# The two frame-time ratios of bench/README.md, each measured side by side in one run, five runs
# each, on two pinned cores (2 and 3) and on all cores:
#   bench_scene                  the busiest in-game frame against the hand-written GLES2 loop
#                                (median of the main thread's CPU time per frame)
#   bench_startup first-frame    start to first frame against the empty SDL2 + GLES2 + OpenAL
#                                program (median of the rounds of the run)
#   bash bench/ratios.sh [RUNS] [ROUNDS]    (defaults: 5 runs; 11 start-up rounds a run)
# Builds what it needs in build/plain (RelWithDebInfo). Prints the load average with every run.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-5}"
rounds="${2:-11}"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
cmake -S . -B build/plain -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMORA_WERROR=ON >/dev/null
cmake --build build/plain -j6 --target bench_scene bench_startup >/dev/null
for cores in "2,3" "all"; do
  pin=()
  [ "$cores" != "all" ] && pin=(taskset -c "$cores")
  for i in $(seq "$runs"); do
    load="$(cut -d' ' -f1-3 /proc/loadavg)"
    out="$("${pin[@]}" build/plain/bench_scene 2>&1)"
    cpu="$(grep 'ratio (median, thread CPU)' <<<"$out" | grep -o '[0-9.]* x')"
    game="$(grep 'game, thread CPU' <<<"$out" | grep -o 'median [0-9.]* ms')"
    loop="$(grep 'hand-written loop, thread CPU' <<<"$out" | grep -o 'median [0-9.]* ms')"
    echo "cores $cores  scene run $i  load $load  game $game  loop $loop  ratio $cpu"
  done
  for i in $(seq "$runs"); do
    load="$(cut -d' ' -f1-3 /proc/loadavg)"
    out="$("${pin[@]}" build/plain/bench_startup first-frame "$rounds" 2>&1)"
    echo "cores $cores  start run $i  load $load  $(grep '^start to first frame' <<<"$out")"
  done
done
