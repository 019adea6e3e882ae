#!/usr/bin/env bash
# The layer check: fails when an #include reaches a layer above the including file's own.
#   usage: tools/layercheck.sh [ROOT]      (ROOT defaults to the project root)
#
# The layers, lowest first. A file belongs to the layer whose folder is the longest prefix of its
# path (a folder ending in * is a prefix of file names: the board's files beside the items'); a
# quoted include is classified the same way. The one rule: a file includes headers of its
# own layer or of a lower rank. Layers of one rank are siblings and never include each other (the
# renderer and the audio engine; the desktop's and the browser's services; the two entry points).
# Every platform back end (each folder under engine/app/ but the template) is a layer of its own
# that only the entry points and the tests may include.
#   rank layer      folders
layers='
  1  core       engine/base engine/scene engine/action engine/event engine/core
  2  store      engine/store
  3  gfx        engine/render
  3  audio      engine/audio
  4  app        engine/app engine
  5  vnd        vnd
  6  desktop-services desktop/services
  6  web-services     web/services
  7  data       Classes/Data
  7  items      Classes/Game
  8  ui         ui
  9  managers   managers
  10 board      Classes/Game/GameField*
  11 screens    screens
  12 scene      scene
  13 bot        bot
  20 desktop    desktop
  20 web        web
'
# Besides the order, game code (ranks 5–13 but the services) reaches SDL, GL, EGL, OpenAL,
# sqlite3, stb and emscripten only through the engine, and the engine includes nothing outside it.
# Folders outside every layer (tests, bench, tools, assets-src) may include anything. A source
# file in any other folder is an error: a new folder takes its place in the list first.
# Each violation prints FILE:LINE: rule: why (#include ...); the exit status is 1 when there is any.
set -euo pipefail
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
cd "$root"

backends=()
if [ -d engine/app ]; then
  for d in engine/app/*/; do
    d=${d%/}
    [ "$(basename "$d")" = template ] && continue
    backends+=("$d")
  done
fi

table=$(printf '%s\n' "$layers" | awk 'NF >= 3 { for (i = 3; i <= NF; i++) print $1, $2, $i }')
for b in ${backends[@]+"${backends[@]}"}; do
  table+=$'\n'"4.5 backend:${b#engine/app/} $b"
done

mapfile -d '' files < <(find . -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cc' \
  -o -name '*.cpp' -o -name '*.mm' -o -name '*.inl' \) \
  -not -path './build/*' -not -path './tests/*' -not -path './bench/*' -not -path './tools/*' \
  -not -path './assets-src/*' -not -path './.git/*' -not -path './node_modules/*' -print0 | sort -z)
[ ${#files[@]} -gt 0 ] || exit 0

printf '%s\n' "$table" | awk -v list="${files[*]}" '
  function layerOf(path,    i, best, bestLen, prefix) {
    best = ""; bestLen = 0
    for (i = 1; i <= n; i++)
      if (folder[i] ~ /\*$/) {
        prefix = substr(folder[i], 1, length(folder[i]) - 1)
        if (index(path, prefix) == 1 && length(prefix) > bestLen) { best = i; bestLen = length(prefix) }
      } else if ((path == folder[i] || index(path, folder[i] "/") == 1) && length(folder[i]) > bestLen) {
        best = i; bestLen = length(folder[i])
      }
    return best
  }
  function report(rule, why) {
    printf "%s:%d: %s: %s (#include %s)\n", file, lineNo, rule, why, (quoted ? "\"" path "\"" : "<" path ">")
    failed = 1
  }
  { n++; rank[n] = $1 + 0; name[n] = $2; folder[n] = $3 }
  END {
    count = split(list, paths, " ")
    for (f = 1; f <= count; f++) {
      file = paths[f]; sub(/^\.\//, "", file)
      own = layerOf(file)
      if (own == "") {
        printf "%s:1: layer: a source file outside every layer (add its folder to tools/layercheck.sh)\n", file
        failed = 1; continue
      }
      ownName = name[own]
      engine = (file ~ /^engine\//)
      game = (rank[own] >= 5 && rank[own] < 20 && ownName !~ /services$/)
      lineNo = 0
      while ((getline line < file) > 0) {
        lineNo++
        if (line !~ /^[ \t]*#[ \t]*include[ \t]*[<"]/) continue
        sub(/^[ \t]*#[ \t]*include[ \t]*/, "", line)
        quoted = substr(line, 1, 1) == "\""
        path = substr(line, 2)
        sub(/[>"].*/, "", path)

        if (engine && (quoted ? path !~ /^engine\// : path ~ /^(Classes|managers|bot|scene|ui|screens|vnd|desktop|web|tests|bench)\//)) {
          report("engine", "the engine includes only \"engine/...\" headers and <system> headers"); continue
        }
        if (game && path ~ /^(SDL2?\/|SDL(_[A-Za-z0-9_]+)?\.h$|GLES[0-9]*\/|GL\/|EGL\/|AL\/|sqlite3\.h$|stb_[A-Za-z0-9_]+\.h$|stb\/|emscripten(\.h$|\/))/) {
          report("system", "game code reaches SDL, GL, EGL, OpenAL, sqlite3, stb and emscripten only through the engine"); continue
        }
        target = layerOf(path)
        if (target == "" || target == own || name[target] == ownName) continue
        if (name[target] ~ /^backend:/) {
          if (rank[own] < 20)
            report("backend", "only desktop/ and web/ know which platform back end runs (" name[target] ")")
          continue
        }
        # The desktop and the browser are two platforms: neither takes pieces of the other.
        famOwn = ownName; sub(/-.*/, "", famOwn); famTarget = name[target]; sub(/-.*/, "", famTarget)
        if (famOwn ~ /^(desktop|web)$/ && famTarget ~ /^(desktop|web)$/ && famOwn != famTarget) {
          report("layer", ownName " is another platform than " name[target]); continue
        }
        if (rank[target] >= rank[own])
          report("layer", ownName " (rank " rank[own] ") includes " name[target] " (rank " rank[target] ")")
      }
      close(file)
    }
    exit failed
  }
' || { echo "layer check: failed (see docs/ARCHITECTURE.md)" >&2; exit 1; }
