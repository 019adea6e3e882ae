# The `lumora` executable: the game on the desktop, and the harness of the end-to-end tests.
add_executable(lumora desktop/main.cpp)
target_link_libraries(lumora PRIVATE lumora_engine_platform)
# The game's start-up; nothing of it is linked in until main() runs its AppDelegate.
if(TARGET lumora_scene)
  target_link_libraries(lumora PRIVATE lumora_scene)
endif()

# End-to-end: the real executable, headless and scripted, checked through the files it leaves.
lumora_add_test(e2e_tests
  SOURCES tests/e2e/RunTest.cpp
  LIBS lumora_engine_platform)
if(TARGET e2e_tests)
  target_compile_definitions(e2e_tests PRIVATE LUMORA_EXECUTABLE="$<TARGET_FILE:lumora>"
                                               LUMORA_E2E_DIR="${CMAKE_SOURCE_DIR}/tests/e2e")
  add_dependencies(e2e_tests lumora)
endif()
