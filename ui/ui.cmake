# The game's UI toolkit: controls, the overlay stack and message dialogs.
add_library(lumora_ui STATIC
  ui/SNode.cpp
  ui/UIView.cpp
  ui/UIButton.cpp
  ui/UISwitch.cpp
  ui/LabelHeader.cpp
  ui/StarsUI.cpp
  ui/OverlayView.cpp
  ui/OverlayManagerView.cpp
  ui/OverlayManager.cpp
  ui/Message.cpp
  ui/MessageOverlay.cpp
  ui/UISoundPlayer.cpp
)
target_include_directories(lumora_ui PUBLIC ${CMAKE_SOURCE_DIR})
# The game's managers sit above the toolkit: the controls reach the menu sounds through UISoundPlayer.
target_link_libraries(lumora_ui PUBLIC lumora_vnd lumora_engine_gfx lumora_engine_store lumora_engine_core)

lumora_add_test(ui_tests
  SOURCES
    tests/unit/ui/ControlsTest.cpp
    tests/unit/ui/OverlayTest.cpp
    tests/unit/ui/MessageOverlayTest.cpp
    tests/unit/ui/MenuSoundTest.cpp
  LIBS lumora_ui lumora_test_support)

lumora_add_test(ui_render_tests
  SOURCES
    tests/render/ui/MessageScreenshotTest.cpp
    tests/render/ui/StarsRenderTest.cpp
  LIBS lumora_ui lumora_test_gl)
