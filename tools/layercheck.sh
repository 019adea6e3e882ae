#!/usr/bin/env bash
# The layer check: fails when an #include crosses a layer boundary the wrong way.
#   usage: tools/layercheck.sh [ROOT]      (ROOT defaults to the project root)
# Rules (docs/ARCHITECTURE.md draws them):
#   engine   the engine includes nothing outside engine/: its own headers as "engine/...",
#            system and third-party headers as <...>
#   system   no game folder (Classes, scene, ui, screens, vnd) includes SDL, GL/GLES, EGL, OpenAL,
#            sqlite3, stb or emscripten headers: the game reaches the platform through the engine
#   ui       ui/ includes nothing from Classes/, screens/ or scene/
#   backend  only the entry points, desktop/ and web/ (besides the engine itself and tests),
#            include a platform back end header (engine/app/sdl/..., engine/app/null/...,
#            engine/app/web/...)
# Each violation prints FILE:LINE: rule: the include; the exit status is 1 when there is any.
set -euo pipefail
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
cd "$root"

dirs=()
for d in engine Classes scene ui screens vnd desktop web bench tools assets-src; do
  [ -d "$d" ] && dirs+=("$d")
done
[ ${#dirs[@]} -gt 0 ] || exit 0

find "${dirs[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cc' \
  -o -name '*.cpp' -o -name '*.mm' -o -name '*.inl' \) -print0 | sort -z |
  xargs -0 -r awk '
    FNR == 1 {
      top = FILENAME; sub(/\/.*/, "", top)
      game = (top == "Classes" || top == "scene" || top == "ui" || top == "screens" || top == "vnd")
    }
    /^[ \t]*#[ \t]*include[ \t]*[<"]/ {
      line = $0
      sub(/^[ \t]*#[ \t]*include[ \t]*/, "", line)
      quoted = substr(line, 1, 1) == "\""
      path = substr(line, 2)
      sub(/[>"].*/, "", path)

      if (top == "engine") {
        if (quoted && path !~ /^engine\//)
          report("engine", "the engine includes only \"engine/...\" headers and <system> headers")
        else if (!quoted && path ~ /^(Classes|scene|ui|screens|vnd|desktop|tests|bench)\//)
          report("engine", "the engine includes no game or desktop header")
      }
      if (game && path ~ /^(SDL2?\/|SDL(_[A-Za-z0-9_]+)?\.h$|GLES[0-9]*\/|GL\/|EGL\/|AL\/|sqlite3\.h$|stb_[A-Za-z0-9_]+\.h$|stb\/|emscripten(\.h$|\/))/)
        report("system", "game code reaches SDL, GL, EGL, OpenAL, sqlite3, stb and emscripten only through the engine")
      if (top == "ui" && path ~ /^(Classes|screens|scene)\//)
        report("ui", "ui/ includes nothing from Classes/, screens/ or scene/")
      if (top != "engine" && top != "desktop" && top != "web" && path ~ /^engine\/app\/(sdl|null|web)\//)
        report("backend", "only desktop/ and web/ know which platform back end runs")
    }
    function report(rule, why) {
      printf "%s:%d: %s: %s (#include %s)\n", FILENAME, FNR, rule, why, (quoted ? "\"" path "\"" : "<" path ">")
      failed = 1
    }
    END { exit failed }
  ' || { echo "layer check: failed (see docs/ARCHITECTURE.md)" >&2; exit 1; }
