# Sound effects on OpenAL (OpenAL Soft on the desktop, the browser's Web Audio through emscripten).
# The desktop decodes WAV with SDL2; the browser build has no SDL and uses our own PCM reader.
add_library(lumora_engine_audio STATIC
  engine/audio/AudioEngine.cpp
)
target_include_directories(lumora_engine_audio PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(lumora_engine_audio PUBLIC lumora_engine_core lumora_engine_store PRIVATE PkgConfig::OPENAL)
if(EMSCRIPTEN)
  target_sources(lumora_engine_audio PRIVATE engine/audio/WavDecoderPcm.cpp)
else()
  target_sources(lumora_engine_audio PRIVATE engine/audio/WavDecoderSdl.cpp)
  target_link_libraries(lumora_engine_audio PRIVATE PkgConfig::SDL2)
endif()

lumora_add_test(engine_audio_tests
  SOURCES tests/unit/audio/AudioEngineTest.cpp
  LIBS lumora_engine_audio)
if(TARGET engine_audio_tests)
  # The same binary on a machine without any audio device: the game must run silently.
  add_test(NAME engine_audio_without_device COMMAND engine_audio_tests --gtest_filter=AudioWithoutDeviceTest.*)
  set_tests_properties(engine_audio_without_device PROPERTIES ENVIRONMENT
    "ALSOFT_DRIVERS=no-such-driver;ASAN_OPTIONS=detect_leaks=1")
endif()

# The browser's WAV reader, checked natively against SDL's decoder on every shipped sound.
lumora_add_test(engine_wav_tests
  SOURCES tests/unit/audio/WavDecoderPcmTest.cpp engine/audio/WavDecoderPcm.cpp
  LIBS lumora_engine_store PkgConfig::SDL2)
