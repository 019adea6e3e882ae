# The `lumora` executable: the game on the desktop, and the harness of the end-to-end tests. It is
# the one place that links platform back ends: SDL2 (the default) and the null one (--backend null).
add_executable(lumora desktop/main.cpp)
target_include_directories(lumora PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(lumora PRIVATE lumora_scene lumora_board lumora_desktop_services lumora_engine_sdl
                                     lumora_engine_null)

# End-to-end: the real executable, headless and scripted, checked through the files it leaves.
lumora_add_test(e2e_tests
  SOURCES tests/e2e/RunTest.cpp
  LIBS lumora_engine_gfx lumora_engine_store PkgConfig::SQLITE3)
if(TARGET e2e_tests)
  target_compile_definitions(e2e_tests PRIVATE LUMORA_EXECUTABLE="$<TARGET_FILE:lumora>"
                                               LUMORA_E2E_DIR="${CMAKE_SOURCE_DIR}/tests/e2e")
  add_dependencies(e2e_tests lumora)
endif()
