# Desktop platform layer: SDL2 window, input and the app runner (with scripted headless runs),
# sound effects on OpenAL Soft, and the scroll view.
add_library(lumora_engine_platform STATIC
  engine/app/sdl/AppRunner.cpp
  engine/app/sdl/GLViewImpl.cpp
  engine/app/sdl/InputScript.cpp
  engine/app/sdl/RunOptions.cpp
  engine/app/sdl/TouchTracker.cpp
  engine/audio/AudioEngine.cpp
  engine/audio/WavReader.cpp
  engine/scene/ScrollView.cpp
)
target_include_directories(lumora_engine_platform PUBLIC ${CMAKE_SOURCE_DIR})
target_include_directories(lumora_engine_platform PRIVATE ${STB_INCLUDE_DIR})
target_link_libraries(lumora_engine_platform PUBLIC lumora_engine_core lumora_engine_store
  PkgConfig::SDL2 PkgConfig::OPENAL PkgConfig::GLES2)
if(TARGET lumora_engine_gfx)
  target_link_libraries(lumora_engine_platform PUBLIC lumora_engine_gfx)
endif()

lumora_add_test(platform_tests
  SOURCES
    tests/unit/audio/AudioEngineTest.cpp
    tests/unit/audio/WavReaderTest.cpp
    tests/unit/platform/InputScriptTest.cpp
    tests/unit/platform/RunOptionsTest.cpp
    tests/unit/platform/TouchTrackerTest.cpp
  LIBS lumora_engine_platform)
if(TARGET platform_tests)
  # The same binary on a machine without any audio device: the game must run silently.
  add_test(NAME platform_audio_without_device COMMAND platform_tests --gtest_filter=AudioWithoutDeviceTest.*)
  set_tests_properties(platform_audio_without_device PROPERTIES ENVIRONMENT
    "ALSOFT_DRIVERS=no-such-driver;ASAN_OPTIONS=detect_leaks=1")
endif()

lumora_add_fuzzer(wav_fuzz SOURCES tests/fuzz/wav_fuzz.cpp LIBS lumora_engine_platform)
lumora_add_fuzzer(platform_script_fuzz
  SOURCES tests/fuzz/InputScriptFuzz.cpp
  LIBS lumora_engine_platform)

# The app runner in-process: owns its window and GL context, so it has a binary of its own.
lumora_add_test(platform_runner_tests
  SOURCES tests/unit/platform/AppRunnerTest.cpp
  LIBS lumora_engine_platform)

# Drawing checks on a real offscreen GL context (the renderer's test context).
lumora_add_test(platform_render_tests
  SOURCES
    tests/render/GLTestContext.cpp
    tests/render/ScrollViewTest.cpp
  LIBS lumora_engine_platform)
