# The menu screens: the title menu and the overlays it opens (settings, cosmic events, the
# unlockable card and the objects list).
add_library(lumora_screens STATIC
  screens/TitleMenuView.cpp
  screens/MenuDust.cpp
  screens/ScreenLayout.cpp
  screens/AdvancedSettingsOverlay.cpp
  screens/EventCollectorOverlay.cpp
  screens/UnlockableInfoOverlay.cpp
  screens/ObjectsOverlay.cpp
  screens/StatisticsOverlay.cpp
)
target_include_directories(lumora_screens PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(lumora_screens PUBLIC lumora_board lumora_data lumora_ui lumora_managers lumora_vnd
                                            lumora_engine_gfx lumora_engine_store lumora_engine_core)

lumora_add_test(screens_tests
  SOURCES
    tests/unit/screens/OverlaysTest.cpp
    tests/unit/screens/TitleMenuTest.cpp
  LIBS lumora_screens lumora_test_support)

lumora_add_test(screens_render_tests
  SOURCES
    tests/render/screens/OverlayScreenshotTest.cpp
  LIBS lumora_screens lumora_test_gl)

# The menus through the real executable (defined with the desktop build).
lumora_add_test(e2e_menu_tests
  SOURCES tests/e2e/MenuRunTest.cpp
  LIBS lumora_engine_gfx lumora_engine_store)
if(TARGET e2e_menu_tests)
  target_compile_definitions(e2e_menu_tests PRIVATE LUMORA_EXECUTABLE="$<TARGET_FILE:lumora>")
  add_dependencies(e2e_menu_tests lumora)
endif()

if(LUMORA_BENCH AND benchmark_FOUND)
  add_executable(bench_title_menu bench/title_menu_bench.cpp)
  target_compile_definitions(bench_title_menu PRIVATE LUMORA_NO_GTEST LUMORA_TEST_ASSETS_ROOT="${CMAKE_SOURCE_DIR}")
  target_link_libraries(bench_title_menu PRIVATE lumora_screens lumora_test_gl benchmark::benchmark)
endif()
