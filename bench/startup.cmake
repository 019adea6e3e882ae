# Start to first frame and peak memory of the game against an empty SDL2 + GLES2 + OpenAL program
# (bench/README.md). Desktop only; not part of the tests.
if(LUMORA_BENCH AND NOT EMSCRIPTEN)
  add_executable(bench_empty_frame bench/empty_frame.cpp)
  target_link_libraries(bench_empty_frame PRIVATE PkgConfig::SDL2 PkgConfig::GLES2 PkgConfig::OPENAL)

  add_library(first_frame_mark SHARED bench/first_frame_mark.cpp)
  target_link_libraries(first_frame_mark PRIVATE ${CMAKE_DL_LIBS})

  add_executable(bench_startup bench/startup_bench.cpp)
  target_link_libraries(bench_startup PRIVATE lumora_engine_store)
  target_compile_definitions(bench_startup PRIVATE
    LUMORA_GAME="$<TARGET_FILE:lumora>" LUMORA_EMPTY="$<TARGET_FILE:bench_empty_frame>"
    LUMORA_MARK_LIBRARY="$<TARGET_FILE:first_frame_mark>" LUMORA_ASSETS_ROOT="${CMAKE_SOURCE_DIR}")
  add_dependencies(bench_startup lumora bench_empty_frame first_frame_mark)
endif()

# Saving the round in progress against the same bytes written and fdatasync'ed by hand.
if(LUMORA_BENCH AND benchmark_FOUND AND NOT EMSCRIPTEN)
  add_executable(bench_save bench/save_bench.cpp)
  target_link_libraries(bench_save PRIVATE lumora_scene lumora_test_support benchmark::benchmark)
endif()

# Recording a round, per frame, against appending the same to vectors by hand.
if(LUMORA_BENCH AND benchmark_FOUND AND NOT EMSCRIPTEN)
  add_executable(bench_replay bench/replay_bench.cpp)
  target_link_libraries(bench_replay PRIVATE lumora_scene lumora_test_support benchmark::benchmark)
endif()
