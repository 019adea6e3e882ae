# The menu overlays the title menu opens: settings, cosmic events, the unlockable card and the
# objects list.
add_library(lumora_screens_overlays STATIC
  screens/MenuDust.cpp
  screens/ScreenLayout.cpp
  screens/AdvancedSettingsOverlay.cpp
  screens/EventCollectorOverlay.cpp
  screens/UnlockableInfoOverlay.cpp
  screens/ObjectsOverlay.cpp
)
target_include_directories(lumora_screens_overlays PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(lumora_screens_overlays PUBLIC lumora_ui lumora_data lumora_vnd lumora_managers
                                                     lumora_engine_gfx lumora_engine_store lumora_engine_core)

lumora_add_test(screens_tests
  SOURCES
    tests/unit/screens/OverlaysTest.cpp
  LIBS lumora_screens_overlays lumora_test_support)

lumora_add_test(screens_render_tests
  SOURCES
    tests/render/screens/OverlayScreenshotTest.cpp
  LIBS lumora_screens_overlays lumora_test_gl)
