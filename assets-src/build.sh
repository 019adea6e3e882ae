#!/usr/bin/env bash
# Regenerates everything under assets/ from the sources in assets-src/.
# Needs python3, librsvg2-bin (rsvg-convert), ImageMagick and sox; the fonts
# are copied from Debian's fonts-quicksand, fonts-comfortaa and fonts-dejavu-core.
# The outputs are committed, so a normal build never runs this. Running it
# twice gives byte-identical files.
set -euo pipefail
src="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$src")"
out="$root/assets"
export SOURCE_DATE_EPOCH=0 LC_ALL=C TZ=UTC

step() { printf '== %s\n' "$*"; }

# --- text assets -------------------------------------------------------------
step text
mkdir -p "$out/config"
cp "$src/text/phases.xml" "$out/phases.xml"
cp "$src/text/starShader.fsh" "$out/starShader.fsh"
cp "$src/text/config.ini" "$out/config/config.ini"
cp "$src/text/theme.ini" "$out/config/theme.ini"
python3 "$src/text/make_ranks.py" "$out/ranks.txt"

if [ "${1:-}" = "--text-only" ]; then exit 0; fi
