# The `lumora` executable: the game on the desktop, and the harness of the end-to-end tests. It is
# the one place that links platform back ends: SDL2 (the default) and the null one (--backend null).
add_executable(lumora desktop/main.cpp desktop/PlayerHistory.cpp)
target_include_directories(lumora PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(lumora PRIVATE lumora_scene lumora_bot lumora_board lumora_desktop_services
                                     lumora_engine_sdl lumora_engine_null)

# `cmake --install`: the executable, the assets it opens, its desktop entry and icons, in the standard
# places under the prefix (/usr/local unless told otherwise; DESTDIR is honoured). The game finds the
# assets from its own location as <exe dir>/../share/lumora, so the two folders stay "bin" and
# "share" side by side. The fonts' licences go with the documentation, not with the assets.
install(TARGETS lumora RUNTIME DESTINATION bin)
install(DIRECTORY assets DESTINATION share/lumora
        PATTERN "*LICENSE*" EXCLUDE PATTERN "README*" EXCLUDE)
install(FILES assets/fonts/README.txt assets/fonts/gidole.LICENSE.txt assets/fonts/GOGOIA.LICENSE.txt
              assets/fonts/norwester.LICENSE.txt
        DESTINATION share/doc/lumora/fonts)
install(FILES desktop/lumora.desktop DESTINATION share/applications)
foreach(size 48 64 128 256)
  install(FILES desktop/icons/${size}/lumora.png DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES desktop/icons/scalable/lumora.svg DESTINATION share/icons/hicolor/scalable/apps)

# End-to-end: the real executable, headless and scripted, checked through the files it leaves.
lumora_add_test(e2e_tests
  SOURCES tests/e2e/RunTest.cpp
  LIBS lumora_engine_gfx lumora_engine_store PkgConfig::SQLITE3)
if(TARGET e2e_tests)
  target_compile_definitions(e2e_tests PRIVATE LUMORA_EXECUTABLE="$<TARGET_FILE:lumora>"
                                               LUMORA_E2E_DIR="${CMAKE_SOURCE_DIR}/tests/e2e")
  add_dependencies(e2e_tests lumora)
endif()

# Textures alive in GL over a bot game and a tour of the menus, from every frame's --stats line.
lumora_add_test(e2e_texture_tests
  SOURCES tests/e2e/TextureMemoryRunTest.cpp
  LIBS lumora_engine_gfx)
if(TARGET e2e_texture_tests)
  target_compile_definitions(e2e_texture_tests PRIVATE LUMORA_EXECUTABLE="$<TARGET_FILE:lumora>")
  add_dependencies(e2e_texture_tests lumora)
endif()

# The game killed at random moments while a scripted player plays, and restarted on the same data
# folder each time (LUMORA_KILLS sets the count).
lumora_add_test(e2e_kill_tests
  SOURCES tests/e2e/KillRunTest.cpp
  LIBS lumora_scene lumora_engine_gfx lumora_engine_store)
if(TARGET e2e_kill_tests)
  target_compile_definitions(e2e_kill_tests PRIVATE LUMORA_EXECUTABLE="$<TARGET_FILE:lumora>")
  add_dependencies(e2e_kill_tests lumora)
  set_tests_properties(e2e_kill_tests PROPERTIES TIMEOUT 900)
endif()

# The install: `cmake --install` into a DESTDIR, the tree checked, the installed game run headless
# from outside the source tree with nothing pointing it at its assets.
if(LUMORA_TESTS)
  add_test(NAME e2e_install_tests
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/InstallTest.sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR}
                   ${CMAKE_SOURCE_DIR})
  set_tests_properties(e2e_install_tests PROPERTIES ENVIRONMENT
    "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0")
endif()

# The Debian package and the software centre's entry.
include(desktop/package.cmake)
