# Sound effects on OpenAL (OpenAL Soft on the desktop, the browser's Web Audio through emscripten),
# from WAV files read by our own reader.
add_library(lumora_engine_audio STATIC
  engine/audio/AudioEngine.cpp
  engine/audio/WavReader.cpp
)
target_include_directories(lumora_engine_audio PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(lumora_engine_audio PUBLIC lumora_engine_core lumora_engine_store
                                          PRIVATE PkgConfig::OPENAL)

lumora_add_test(engine_audio_tests
  SOURCES
    tests/unit/audio/AudioEngineTest.cpp
    tests/unit/audio/WavReaderTest.cpp
  LIBS lumora_engine_audio)
if(TARGET engine_audio_tests)
  # The same binary on a machine without any audio device: the game must run silently.
  add_test(NAME engine_audio_without_device COMMAND engine_audio_tests --gtest_filter=AudioWithoutDeviceTest.*)
  set_tests_properties(engine_audio_without_device PROPERTIES ENVIRONMENT
    "ALSOFT_DRIVERS=no-such-driver;ASAN_OPTIONS=detect_leaks=1")
endif()

lumora_add_fuzzer(wav_fuzz SOURCES tests/fuzz/wav_fuzz.cpp LIBS lumora_engine_audio)
