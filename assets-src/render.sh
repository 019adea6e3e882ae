#!/usr/bin/env bash
# render.sh SVG_DIR OUT_DIR: renders every picture of SVG_DIR/manifest.tsv to a PNG
# of its listed size. PNGs are written without time stamps so reruns are identical.
set -euo pipefail
svg="$1"
out="$2"
jobs=()
while IFS=$'\t' read -r src dst w h; do
  [ -n "$src" ] || continue
  mkdir -p "$(dirname "$out/$dst")"
  (
    rsvg-convert -w "$w" -h "$h" -f png "$svg/$src" -o "$out/$dst.tmp.png"
    convert "$out/$dst.tmp.png" -strip -define png:exclude-chunks=date,time "PNG32:$out/$dst"
    rm -f "$out/$dst.tmp.png"
  ) &
  jobs+=($!)
  if [ ${#jobs[@]} -ge 8 ]; then wait "${jobs[0]}"; jobs=("${jobs[@]:1}"); fi
done < "$svg/manifest.tsv"
for j in "${jobs[@]}"; do wait "$j"; done
