# Files, the settings store and the native-call registry (headless).
add_library(lumora_engine_store STATIC
  engine/app/FileUtils.cpp
  engine/app/UserDefault.cpp
  engine/app/NativeCallRegistry.cpp
)
target_include_directories(lumora_engine_store PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(lumora_engine_store PUBLIC lumora_engine_core PkgConfig::SQLITE3)
target_compile_definitions(lumora_engine_store PRIVATE LUMORA_SOURCE_ASSETS_ROOT="${LUMORA_SOURCE_ASSETS_ROOT}")

lumora_add_test(engine_store_tests
  SOURCES
    tests/unit/store/UserDefaultTest.cpp
    tests/unit/store/FileUtilsTest.cpp
    tests/unit/store/NativeCallRegistryTest.cpp
  LIBS lumora_engine_store lumora_test_support)

if(LUMORA_BENCH AND benchmark_FOUND)
  add_executable(bench_store bench/store_bench.cpp)
  target_link_libraries(bench_store PRIVATE lumora_engine_store lumora_test_support benchmark::benchmark)
endif()

lumora_add_fuzzer(settings_store_fuzz SOURCES tests/fuzz/settings_store_fuzz.cpp LIBS lumora_engine_store)
