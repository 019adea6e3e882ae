#!/usr/bin/env bash
# The automatic player over many rounds: builds the game if needed, plays N rounds headless on the
# null back end in a fresh data directory (the tutorial first, then progress carries over from
# round to round as for a player), and sums them up: the score distribution, the round lengths in
# seconds of game time, the turns, and a histogram of the highest phase reached.
#   usage: tools/bot.sh N [SEED]          (SEED defaults to 1)
# LUMORA_BUILD_DIR names another build folder (default build/plain); LUMORA_BOT_REPORT=FILE keeps
# the per-round CSV; LUMORA_BOT_REPLAYS=DIR keeps every round's replay there (round-NNNN.lmr).
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:?usage: tools/bot.sh N [SEED]}
seed=${2:-1}
build=${LUMORA_BUILD_DIR:-build/plain}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j"${LUMORA_JOBS:-6}" --target lumora >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
report=${LUMORA_BOT_REPORT:-$work/report.csv}
start=$(date +%s.%N)
replays=()
[ -n "${LUMORA_BOT_REPLAYS:-}" ] && replays=(--keep-replays "$LUMORA_BOT_REPLAYS")
"$build/lumora" --backend null --bot "$rounds" --seed "$seed" --data-dir "$work/data" \
  --bot-report "$report" "${replays[@]}" >"$work/log" 2>&1 || { tail -n 20 "$work/log" >&2; exit 1; }
end=$(date +%s.%N)

awk -F, -v start="$start" -v end="$end" -v seed="$seed" '
  NR == 1 { for (i = 1; i <= NF; ++i) col[$i] = i; next }
  {
    n++
    score[n] = $col["score"]; secs[n] = $col["seconds"]; turns[n] = $col["turns"]
    phase[n] = $col["phase"]; frames += $col["frames"]; tut += $col["tutorial"]
    hist[$col["phase"]]++
    if ($col["phase"] > top) top = $col["phase"]
  }
  function sortv(a, m,   i, j, t) {
    for (i = 2; i <= m; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
  }
  # Nearest-rank percentile of a sorted list.
  function pct(a, m, p,   k) { k = int(p / 100 * m + 0.999999); if (k < 1) k = 1; if (k > m) k = m; return a[k] }
  function row(name, a, fmt) {
    sortv(a, n)
    printf "%-8s", name
    printf fmt, a[1]; printf fmt, pct(a, n, 10); printf fmt, pct(a, n, 25); printf fmt, pct(a, n, 50)
    printf fmt, pct(a, n, 75); printf fmt, pct(a, n, 90); printf fmt, a[n]
    printf "\n"
  }
  END {
    wall = end - start
    if (n == 0) { print "no rounds played" > "/dev/stderr"; exit 1 }
    printf "%d rounds (seed %d, %d with a lesson) in %.1f s: %.1f rounds/s, %.0f frames/s (%.0f x real time)\n",
      n, seed, tut, wall, n / wall, frames / wall, frames / 60 / wall
    printf "%-8s%9s%9s%9s%9s%9s%9s%9s\n", "", "min", "p10", "p25", "p50", "p75", "p90", "max"
    row("score", score, "%9d")
    row("seconds", secs, "%9.1f")
    row("turns", turns, "%9d")
    row("phase", phase, "%9d")
    print "highest phase reached:"
    for (p = 1; p <= top; p++) {
      bar = ""; for (i = 0; i < hist[p]; i++) bar = bar "#"
      printf "  %2d %4d %s\n", p, hist[p] + 0, bar
    }
  }' "$report"
