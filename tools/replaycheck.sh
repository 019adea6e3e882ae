#!/usr/bin/env bash
# Plays the automatic player's rounds again from their replays: N rounds headless on the null back
# end in a fresh data directory, as tools/bot.sh plays them, each round's replay kept; then every
# replay is played again (--replay) and counted: how many reproduce their score and every turn.
#   usage: tools/replaycheck.sh N [SEED]          (SEED defaults to 1)
# LUMORA_BUILD_DIR names another build folder (default build/plain). Exit 1 when any replay fails.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:?usage: tools/replaycheck.sh N [SEED]}
seed=${2:-1}
build=${LUMORA_BUILD_DIR:-build/plain}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/replays"
# The rounds as tools/bot.sh plays them (it builds the game when needed), each replay kept.
LUMORA_BOT_REPLAYS="$work/replays" bash tools/bot.sh "$rounds" "$seed" >"$work/bot" ||
  { tail -n 20 "$work/bot" >&2; exit 1; }

played=0 matched=0
for replay in "$work/replays"/round-*.lmr; do
  played=$((played + 1))
  if "$build/lumora" --backend null --replay "$replay" >"$work/out" 2>&1; then
    matched=$((matched + 1))
  else
    echo "$(basename "$replay"): $(grep '^replay:' "$work/out" | tail -n 1)"
  fi
done
echo "$matched of $played replays reproduce their round (seed $seed)"
[ "$matched" -eq "$played" ] && [ "$played" -eq "$rounds" ]
