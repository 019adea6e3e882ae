# The shipped assets: a test that loads every picture, sheet, sound, font, shader and text file the
# game names; the contact-sheet and screen mock-up tools (docs/art.png, docs/screens.png); the sheet
# fuzzer.
lumora_add_test(assets_tests
  SOURCES
    tests/unit/assets/AssetsTest.cpp
  LIBS lumora_engine_core lumora_engine_store lumora_engine_gfx lumora_test_gl PkgConfig::TINYXML2)

if(LUMORA_TESTS)
  # Not a test: `lumora_contact_sheet docs/art.png` redraws the contact sheet after art changes.
  add_executable(lumora_contact_sheet tests/unit/assets/ContactSheet.cpp)
  target_include_directories(lumora_contact_sheet PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(lumora_contact_sheet PRIVATE LUMORA_NO_GTEST
                                                         LUMORA_TEST_ASSETS_ROOT="${CMAKE_SOURCE_DIR}")
  target_link_libraries(lumora_contact_sheet PRIVATE lumora_test_gl)
  # Not a test either: `lumora_screen_mock docs/screens.png` shows the art laid out on three screens.
  add_executable(lumora_screen_mock tests/unit/assets/ScreenMock.cpp)
  target_include_directories(lumora_screen_mock PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(lumora_screen_mock PRIVATE LUMORA_NO_GTEST LUMORA_TEST_ASSETS_ROOT="${CMAKE_SOURCE_DIR}")
  target_link_libraries(lumora_screen_mock PRIVATE lumora_test_gl)
endif()

lumora_add_fuzzer(plist_fuzz
  SOURCES tests/fuzz/plist_fuzz.cpp
  LIBS lumora_engine_gfx)
