#!/usr/bin/env bash
# Runs the layer check on small trees with one include each: the allowed ones pass, each
# crossing fails with its file, line and rule.
set -uo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/tools/layercheck.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# file | include line | expected rule ("" = allowed) | its line (3 unless given)
cases=(
  'engine/scene/Node.cpp|#include "engine/base/Ref.h"|'
  'engine/app/sdl/Window.cpp|#include <SDL.h>|'
  'engine/app/sdl/Window.cpp|#include "engine/app/AppCore.h"|'
  'desktop/main.cpp|#include "engine/app/sdl/AppRunner.h"|'
  'tests/unit/X.cpp|#include "engine/app/null/Runner.h"|'
  'web/main.cpp|#include "engine/app/web/WebBackend.h"|'
  'engine/app/web/WebBackend.cpp|#include <emscripten/html5.h>|'
  'Classes/Game/GameField.cpp|#include "ui/LabelHeader.h"|'
  'scene/GameScene.cpp|  #  include "screens/TitleMenuView.h"|'
  'screens/TitleMenuView.cpp|#include "managers/SoundManager.h"|'
  'desktop/services/LocalGameService.cpp|#include <sqlite3.h>|'
  'web/services/WebServices.cpp|#include "vnd/WebAddress.h"|'
  'web/main.cpp|#include <emscripten.h>|'
  'bench/scene_bench.cpp|#include "scene/GameScene.h"|'
  'engine/scene/Node.cpp|#include "managers/GameManager.h"|engine'
  'engine/render/Renderer.cpp|#include <ui/UIButton.h>|engine'
  'Classes/Game/GameField.cpp|#include <SDL2/SDL.h>|system'
  'vnd/Config.cpp|#include <sqlite3.h>|system'
  'screens/TitleMenuView.cpp|#include <GLES2/gl2.h>|system'
  'scene/ShareImage.cpp|#include "stb_image_write.h"|system'
  'ui/UIView.cpp|#include <emscripten/html5.h>|system'
  'ui/UIButton.cpp|#include "managers/SoundManager.h"|layer'
  'ui/UIView.cpp|#include "Classes/Game/GameField.h"|layer'
  'Classes/Game/GameField.cpp|#include "scene/GameScene.h"|layer'
  'Classes/Data/Unlockables.cpp|#include "Classes/Game/GameField.h"|layer'
  'vnd/Config.cpp|#include "ui/UIView.h"|layer'
  'vnd/Links.cpp|#include "scene/GameScene.h"|layer'
  'screens/TitleMenuView.cpp|#include "scene/GameScene.h"|layer'
  'desktop/services/LocalGameService.cpp|#include "scene/GameScene.h"|layer'
  'web/services/WebServices.cpp|#include "desktop/services/DesktopShare.h"|layer'
  'web/main.cpp|#include "desktop/services/DesktopServices.h"|layer'
  'managers/GameManager.cpp|#include "screens/TitleMenuView.h"|layer'
  'scene/GameScene.cpp|#include "bot/BotPlayer.h"|layer'
  'engine/base/Ref.cpp|#include "engine/render/Renderer.h"|layer'
  'engine/render/Label.cpp|#include "engine/audio/AudioEngine.h"|layer'
  'engine/store/FileUtils.cpp|#include "engine/app/AppCore.h"|layer'
  'engine/core/Director.cpp|#include "engine/app/sdl/GLViewImpl.h"|backend'
  'scene/AppDelegate.cpp|#include "engine/app/sdl/GLViewImpl.h"|backend'
  'screens/TitleMenuView.cpp|#include "engine/app/web/WebBackend.h"|backend'
  'engine/app/AppCore.cpp|#include "engine/app/null/NullBackend.h"|backend'
  'engine/app/template/BackendTemplate.cpp|#include "engine/app/sdl/SdlBackend.h"|backend'
  'engine/app/null/NullBackend.cpp|#include "engine/app/sdl/SdlBackend.h"|backend'
  'scene/GameScene.cpp|#include "engine/app/android/AndroidBackend.h"|backend'
  'Classes/Game/GameItem.cpp|#include "Classes/Game/GameField.h"|layer'
  'Classes/Game/GameItem.cpp|#include "Classes/Data/Unlockables.h"|layer'
  'Classes/Game/GameFieldMovement.cpp|#include "Classes/Game/GameItem.h"|'
  'newfolder/Thing.cpp|#include "engine/base/Ref.h"|layer|1'
)
for c in "${cases[@]}"; do
  IFS='|' read -r file include rule line <<<"$c"
  line=${line:-3}
  tree="$work/tree"
  rm -rf "$tree"
  mkdir -p "$tree/$(dirname "$file")"
  mkdir -p "$tree/engine/app/sdl" "$tree/engine/app/null" "$tree/engine/app/web" "$tree/engine/app/android" \
    "$tree/engine/app/template"
  printf '// a comment\n\n%s\n' "$include" >"$tree/$file"
  out=$(bash "$check" "$tree" 2>/dev/null)
  status=$?
  if [ -z "$rule" ]; then
    if [ $status -ne 0 ] || [ -n "$out" ]; then
      echo "FAIL: $file with '$include' should pass, got status $status: $out"; failures=$((failures + 1))
    fi
  elif [ $status -ne 1 ] || [[ "$out" != "$file:$line: $rule: "* ]]; then
    echo "FAIL: $file with '$include' should fail rule $rule at line $line, got status $status: $out"
    failures=$((failures + 1))
  fi
done
echo "layer check: ${#cases[@]} cases, $failures failed"
[ $failures -eq 0 ]
