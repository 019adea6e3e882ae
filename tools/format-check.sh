#!/usr/bin/env bash
# The format check: every C++ source and header of ours is as clang-format writes it with the
# root's .clang-format (Debian 12's clang-format 14; tools/deps.sh --tests installs it).
#   usage: tools/format-check.sh          lists the files that differ and fails when there is any
#          tools/format-check.sh --fix    formats them in place
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.hpp' '*.cc' '*.inl')
[ ${#files[@]} -gt 0 ] || exit 0
if [ "${1:-}" = --fix ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -r -n 50 -P "$(nproc)" clang-format -i
  exit 0
fi
bad=()
for f in "${files[@]}"; do
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
  printf '%s: not formatted (bash tools/format-check.sh --fix)\n' "${bad[@]}"
  echo "format check: ${#bad[@]} of ${#files[@]} files differ" >&2
  exit 1
fi
echo "format check: ${#files[@]} files formatted"
