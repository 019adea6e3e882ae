# The start-up with the game scene (lumora_scene).
add_library(lumora_scene STATIC
  scene/AppDelegate.cpp
  scene/GameScene.cpp
  scene/GameSceneInput.cpp
  scene/GameSceneKeys.cpp
  scene/GameSceneHud.cpp
  scene/GameSceneSave.cpp
  scene/GameSceneRoundEnd.cpp
  scene/GameSceneTutorial.cpp
  scene/SavedGame.cpp
  scene/RoundRecorder.cpp
  scene/ReplayPlayer.cpp
  scene/ShareImage.cpp
)
target_include_directories(lumora_scene PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(lumora_scene PUBLIC lumora_screens lumora_board lumora_ui lumora_data lumora_items
                                          lumora_managers lumora_vnd lumora_engine_audio lumora_engine_gfx
                                          lumora_engine_store
                                          lumora_engine_core)

lumora_add_test(scene_tests
  SOURCES
    tests/unit/scene/GameManagerTest.cpp
    tests/unit/scene/SoundManagerTest.cpp
    tests/unit/scene/AppDelegateTest.cpp
    tests/unit/scene/SavedGameTextTest.cpp
    tests/unit/scene/RoundRecorderTest.cpp
    tests/unit/scene/GameSceneInputTest.cpp
    tests/unit/scene/GameSceneKeysTest.cpp
    tests/unit/scene/GameSceneFlowTest.cpp
    tests/unit/scene/GameSceneHudTest.cpp
    tests/unit/scene/RoundEndTest.cpp
    tests/unit/scene/SavedGameTest.cpp
    tests/unit/scene/TutorialTest.cpp
    tests/unit/scene/DailyRoundSceneTest.cpp
    tests/unit/scene/LayoutBoxesTest.cpp
  LIBS lumora_scene lumora_test_support)

# Kills a saving process hundreds of times; a binary of its own so that it runs beside the rest.
lumora_add_test(saved_game_crash_tests
  SOURCES tests/unit/scene/SavedGameCrashTest.cpp
  LIBS lumora_scene lumora_test_support)

lumora_add_test(scene_render_tests
  SOURCES
    tests/render/scene/ShareImageTest.cpp
    tests/render/scene/BoardDrawCallsTest.cpp
    tests/render/scene/OverlaySnapshotTest.cpp
    tests/render/scene/HudPixelsTest.cpp
  LIBS lumora_scene lumora_test_gl)

lumora_add_fuzzer(saved_game_fuzz SOURCES tests/fuzz/saved_game_fuzz.cpp LIBS lumora_scene)

# The round's ends through the real executable (defined with the desktop build).
lumora_add_test(e2e_round_tests
  SOURCES tests/e2e/RoundRunTest.cpp
  LIBS lumora_engine_gfx lumora_engine_store PkgConfig::SQLITE3)
if(TARGET e2e_round_tests)
  target_compile_definitions(e2e_round_tests PRIVATE LUMORA_EXECUTABLE="$<TARGET_FILE:lumora>"
                                                     LUMORA_E2E_DIR="${CMAKE_SOURCE_DIR}/tests/e2e")
  add_dependencies(e2e_round_tests lumora)
endif()

# The busiest in-game frame of the real scene against a hand-written GLES2 loop (bench/README.md).
if(LUMORA_BENCH AND benchmark_FOUND)
  add_executable(bench_scene bench/scene_bench.cpp)
  target_compile_definitions(bench_scene PRIVATE LUMORA_BENCH_ASSETS_ROOT="${CMAKE_SOURCE_DIR}")
  target_link_libraries(bench_scene PRIVATE lumora_scene lumora_test_gl benchmark::benchmark)
endif()

# Recorded rounds played again through the real executable (defined with the desktop build).
lumora_add_test(e2e_replay_tests
  SOURCES tests/e2e/ReplayRunTest.cpp
  LIBS lumora_data)
if(TARGET e2e_replay_tests)
  target_compile_definitions(e2e_replay_tests PRIVATE LUMORA_EXECUTABLE="$<TARGET_FILE:lumora>"
                                                      LUMORA_E2E_DIR="${CMAKE_SOURCE_DIR}/tests/e2e")
  add_dependencies(e2e_replay_tests lumora)
endif()
