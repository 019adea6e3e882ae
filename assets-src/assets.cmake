# The shipped assets: a test that loads every picture, sheet, sound, font and text file the
# game names (the list is assets-src/AssetList.h); the art tools in assets-src/tools/, contact sheet
# and screen mock-up (docs/art.png, docs/screens.png); the sheet fuzzer.
lumora_add_test(assets_tests
  SOURCES
    tests/unit/assets/AssetsTest.cpp
  LIBS lumora_engine_core lumora_engine_store lumora_engine_gfx lumora_test_gl PkgConfig::TINYXML2)

# The art tools draw through the tests' offscreen GL context, so they build with the tests.
if(LUMORA_TESTS)
  # `lumora_contact_sheet docs/art.png` redraws the contact sheet after art changes.
  add_executable(lumora_contact_sheet assets-src/tools/ContactSheet.cpp)
  target_include_directories(lumora_contact_sheet PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(lumora_contact_sheet PRIVATE LUMORA_NO_GTEST
                                                         LUMORA_TEST_ASSETS_ROOT="${CMAKE_SOURCE_DIR}")
  target_link_libraries(lumora_contact_sheet PRIVATE lumora_test_gl)
  # `lumora_screen_mock docs/screens.png` shows the art laid out on three screens.
  add_executable(lumora_screen_mock assets-src/tools/ScreenMock.cpp)
  target_include_directories(lumora_screen_mock PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(lumora_screen_mock PRIVATE LUMORA_NO_GTEST LUMORA_TEST_ASSETS_ROOT="${CMAKE_SOURCE_DIR}")
  target_link_libraries(lumora_screen_mock PRIVATE lumora_test_gl)
endif()

lumora_add_fuzzer(plist_fuzz
  SOURCES tests/fuzz/plist_fuzz.cpp
  LIBS lumora_engine_gfx)

# The text step of build.sh must make exactly the shipped tables and ini files.
if(LUMORA_TESTS)
  add_test(NAME asset_sources_tests COMMAND bash ${CMAKE_SOURCE_DIR}/tests/tools/AssetSourcesTest.sh)
endif()
