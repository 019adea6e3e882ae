# Files, the settings store and the native-call registry (headless). The settings store is SQLite on
# the desktop; the browser, which has no SQLite, gets the key-value file store behind the same
# interface.
add_library(lumora_engine_store STATIC
  engine/store/FileUtils.cpp
  engine/store/NativeCallRegistry.cpp
  engine/store/UserDefaultAccess.cpp
)
target_include_directories(lumora_engine_store PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(lumora_engine_store PUBLIC lumora_engine_core)
target_compile_definitions(lumora_engine_store PRIVATE LUMORA_SOURCE_ASSETS_ROOT="${LUMORA_SOURCE_ASSETS_ROOT}")
if(EMSCRIPTEN)
  target_sources(lumora_engine_store PRIVATE engine/store/UserDefaultFile.cpp)
else()
  target_sources(lumora_engine_store PRIVATE engine/store/UserDefault.cpp engine/store/SqliteStoreFile.cpp)
  target_link_libraries(lumora_engine_store PUBLIC PkgConfig::SQLITE3)
endif()

lumora_add_test(engine_store_tests
  SOURCES
    tests/unit/store/UserDefaultTest.cpp
    tests/unit/store/StoreFailureTest.cpp
    tests/support/FaultVfs.cpp
    tests/unit/store/FileUtilsTest.cpp
    tests/unit/store/NativeCallRegistryTest.cpp
  LIBS lumora_engine_store lumora_test_support)

# The browser's file store, built natively so that the store's own tests (and its damage cases)
# run on it too.
if(NOT EMSCRIPTEN AND (LUMORA_TESTS OR LUMORA_FUZZ))
  add_library(lumora_engine_store_file STATIC
    engine/store/FileUtils.cpp
    engine/store/NativeCallRegistry.cpp
    engine/store/UserDefaultAccess.cpp
    engine/store/UserDefaultFile.cpp
  )
  target_include_directories(lumora_engine_store_file PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(lumora_engine_store_file PUBLIC lumora_engine_core)
  lumora_add_test(engine_store_file_tests
    SOURCES
      tests/unit/store/UserDefaultTest.cpp
      tests/unit/store/UserDefaultFileTest.cpp
    LIBS lumora_test_process_file lumora_engine_store_file PkgConfig::SQLITE3)
  # The SQLite store's damage cases are the SQLite file's; the file store has its own.
  if(TARGET engine_store_file_tests)
    set_tests_properties(engine_store_file_tests PROPERTIES ENVIRONMENT
      "GTEST_FILTER=UserDefaultTest.*:UserDefaultFileTest.*:Damages/DamagedFileStoreTest.*;ASAN_OPTIONS=detect_leaks=1")
  endif()
endif()

if(LUMORA_BENCH AND benchmark_FOUND)
  add_executable(bench_store bench/store_bench.cpp)
  target_link_libraries(bench_store PRIVATE lumora_engine_store lumora_test_support benchmark::benchmark)
  if(TARGET lumora_engine_store_file)
    add_executable(bench_store_file bench/store_bench.cpp tests/support/ProcessSupport.cpp)
    target_link_libraries(bench_store_file PRIVATE lumora_engine_store_file benchmark::benchmark)
  endif()
endif()

lumora_add_fuzzer(settings_store_fuzz SOURCES tests/fuzz/settings_store_fuzz.cpp LIBS lumora_engine_store)
lumora_add_fuzzer(settings_file_store_fuzz SOURCES tests/fuzz/settings_store_fuzz.cpp LIBS lumora_engine_store_file)
