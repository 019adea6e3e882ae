# The app core (platform-neutral: options, input scripts, touches, the frame step, screenshots,
# statistics, the order of start and end) and one library per platform back end. The game links
# none of these: only desktop/ picks and links a back end.
add_library(lumora_engine_app STATIC
  engine/app/AppCore.cpp
  engine/app/InputScript.cpp
  engine/app/RunOptions.cpp
  engine/app/TouchTracker.cpp
  engine/app/WindowLayout.cpp
)
target_include_directories(lumora_engine_app PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(lumora_engine_app PUBLIC lumora_engine_core lumora_engine_store lumora_engine_gfx
                                        lumora_engine_audio PRIVATE PkgConfig::GLES2)

# Desktop: SDL2 window, GL context, events and loop.
if(NOT EMSCRIPTEN)
  add_library(lumora_engine_sdl STATIC
    engine/app/sdl/SdlBackend.cpp
    engine/app/sdl/GLViewImpl.cpp
  )
  target_include_directories(lumora_engine_sdl PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(lumora_engine_sdl PUBLIC lumora_engine_app PRIVATE PkgConfig::SDL2 PkgConfig::GLES2)
endif()

# No window, no GL, no sound device: the game's logic frame by frame.
add_library(lumora_engine_null STATIC
  engine/app/null/NullBackend.cpp
)
target_include_directories(lumora_engine_null PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(lumora_engine_null PUBLIC lumora_engine_app)

# What a new back end provides; compiled so that it keeps matching the interfaces, linked nowhere.
add_library(lumora_engine_backend_template OBJECT engine/app/template/BackendTemplate.cpp)
target_include_directories(lumora_engine_backend_template PRIVATE ${CMAKE_SOURCE_DIR})

lumora_add_test(engine_app_tests
  SOURCES
    tests/unit/platform/AppCoreTest.cpp
    tests/unit/platform/InputScriptTest.cpp
    tests/unit/platform/RunOptionsTest.cpp
    tests/unit/platform/TouchTrackerTest.cpp
    tests/unit/platform/WindowLayoutTest.cpp
  LIBS lumora_engine_null)

lumora_add_fuzzer(platform_script_fuzz
  SOURCES tests/fuzz/InputScriptFuzz.cpp
  LIBS lumora_engine_app)

# The SDL back end in-process: owns its window and GL context, so it has a binary of its own.
lumora_add_test(engine_sdl_tests
  SOURCES tests/unit/platform/SdlBackendTest.cpp
  LIBS lumora_engine_sdl PkgConfig::SDL2)

# The browser (emscripten, html5.h): canvas, WebGL 1, touches, visibility, IndexedDB for the
# writable folder.
if(EMSCRIPTEN)
  add_library(lumora_engine_web STATIC engine/app/web/WebBackend.cpp)
  target_include_directories(lumora_engine_web PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(lumora_engine_web PUBLIC lumora_engine_app PRIVATE PkgConfig::GLES2)
  target_link_options(lumora_engine_web INTERFACE -lidbfs.js)
endif()
