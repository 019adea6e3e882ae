# What the tests, benchmarks and art tools share, built once: temporary folders, the reset of every
# singleton between tests, plain pictures and frames (lumora_test_support); the offscreen GL
# context (lumora_test_gl); the headless board world (lumora_test_board).
if(LUMORA_TESTS OR LUMORA_BENCH)
  add_library(lumora_test_support STATIC tests/support/TestSupport.cpp tests/support/ProcessSupport.cpp)
  target_include_directories(lumora_test_support PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(lumora_test_support PUBLIC lumora_engine_gfx lumora_engine_store lumora_engine_core)

  add_library(lumora_test_gl STATIC tests/support/GLTestContext.cpp)
  target_include_directories(lumora_test_gl PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(lumora_test_gl PUBLIC lumora_test_support lumora_engine_gfx PkgConfig::SDL2)

  add_library(lumora_test_board STATIC tests/support/BoardWorld.cpp)
  target_include_directories(lumora_test_board PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(lumora_test_board PUBLIC lumora_test_support lumora_board)
endif()

# The same folders and reset over the browser's file store, for the tests that run that store natively.
if(TARGET lumora_engine_store_file)
  add_library(lumora_test_process_file STATIC tests/support/ProcessSupport.cpp)
  target_include_directories(lumora_test_process_file PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(lumora_test_process_file PUBLIC lumora_engine_store_file lumora_engine_core)
endif()
