#!/usr/bin/env bash
# Runs the layer check on small trees with one include each: the allowed ones pass, each
# crossing fails with its file, line and rule.
set -uo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/tools/layercheck.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# file | include line | expected rule ("" = allowed)
cases=(
  'engine/scene/Node.cpp|#include "engine/base/Ref.h"|'
  'engine/app/sdl/Window.cpp|#include <SDL.h>|'
  'desktop/main.cpp|#include "engine/app/sdl/AppRunner.h"|'
  'tests/unit/X.cpp|#include "engine/app/null/Runner.h"|'
  'web/main.cpp|#include "engine/app/web/WebBackend.h"|'
  'engine/app/web/WebBackend.cpp|#include <emscripten/html5.h>|'
  'Classes/Game/GameField.cpp|#include "ui/LabelHeader.h"|'
  'scene/GameScene.cpp|  #  include "screens/TitleMenuView.h"|'
  'engine/scene/Node.cpp|#include "scene/GameManager.h"|engine'
  'engine/render/Renderer.cpp|#include <ui/UIButton.h>|engine'
  'Classes/Game/GameField.cpp|#include <SDL2/SDL.h>|system'
  'vnd/Config.cpp|#include <sqlite3.h>|system'
  'screens/TitleMenuView.cpp|#include <GLES2/gl2.h>|system'
  'scene/ShareImage.cpp|#include "stb_image_write.h"|system'
  'ui/UIView.cpp|#include <emscripten/html5.h>|system'
  'ui/UIButton.cpp|#include "scene/SoundManager.h"|ui'
  'ui/UIView.cpp|#include "Classes/Game/GameField.h"|ui'
  'scene/AppDelegate.cpp|#include "engine/app/sdl/GLViewImpl.h"|backend'
  'bench/board_bench.cpp|#include "engine/app/null/Runner.h"|backend'
  'screens/TitleMenuView.cpp|#include "engine/app/web/WebBackend.h"|backend'
  'web/main.cpp|#include <emscripten.h>|'
)
for c in "${cases[@]}"; do
  IFS='|' read -r file include rule <<<"$c"
  tree="$work/tree"
  rm -rf "$tree"
  mkdir -p "$tree/$(dirname "$file")"
  printf '// a comment\n\n%s\n' "$include" >"$tree/$file"
  out=$(bash "$check" "$tree" 2>/dev/null)
  status=$?
  if [ -z "$rule" ]; then
    if [ $status -ne 0 ] || [ -n "$out" ]; then
      echo "FAIL: $file with '$include' should pass, got status $status: $out"; failures=$((failures + 1))
    fi
  elif [ $status -ne 1 ] || [[ "$out" != "$file:3: $rule: "* ]]; then
    echo "FAIL: $file with '$include' should fail rule $rule at line 3, got status $status: $out"
    failures=$((failures + 1))
  fi
done
echo "layer check: ${#cases[@]} cases, $failures failed"
[ $failures -eq 0 ]
