#!/usr/bin/env bash
# Runs the text step of assets-src/build.sh into a scratch tree and requires every file it writes
# to be byte for byte the one shipped under assets/: the tables the game's tests pin and the
# sources they are regenerated from must not drift apart.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# build.sh writes beside its own folder, so a copy of it with the text sources writes into $work.
mkdir -p "$work/assets-src"
cp "$root/assets-src/build.sh" "$work/assets-src/"
cp -r "$root/assets-src/text" "$work/assets-src/text"
if ! bash "$work/assets-src/build.sh" --text-only >"$work/log" 2>&1; then
  echo "FAILED: the text step of assets-src/build.sh did not run"
  cat "$work/log"
  exit 1
fi

checked=0 failures=0
while IFS= read -r -d '' made; do
  rel=${made#"$work/"}
  checked=$((checked + 1))
  if ! cmp -s "$made" "$root/$rel"; then
    failures=$((failures + 1))
    echo "FAILED: $rel differs from what assets-src makes"
    diff "$made" "$root/$rel" | head -n 10
  fi
done < <(find "$work/assets" -type f -print0 | sort -z)

# The text step writes at least the phases, the rank table and the two ini files.
if [ "$checked" -lt 4 ]; then
  echo "FAILED: the text step wrote $checked files"
  failures=$((failures + 1))
fi
echo "asset sources: $checked files checked, $failures differ"
[ "$failures" -eq 0 ]
