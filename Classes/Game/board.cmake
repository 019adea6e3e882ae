# The board: grid, placement, movement, reactions and spawning.
add_library(lumora_board STATIC
  Classes/Game/GameField.cpp
  Classes/Game/GameFieldMovement.cpp
  Classes/Game/GameFieldReactions.cpp
  Classes/Game/GameFieldHash.cpp
  Classes/Game/GameFieldHelper.cpp
)
target_include_directories(lumora_board PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(lumora_board PUBLIC lumora_items lumora_data lumora_ui lumora_vnd lumora_engine_gfx
                                          lumora_engine_audio lumora_engine_store lumora_engine_core)

lumora_add_test(board_tests
  SOURCES
    tests/unit/board/GridTest.cpp
    tests/unit/board/PlacementTest.cpp
    tests/unit/board/MovementTest.cpp
    tests/unit/board/ReactionsTest.cpp
    tests/unit/board/SpawnTest.cpp
    tests/unit/board/SimulationTest.cpp
    tests/unit/board/DailyArrivalsTest.cpp
  LIBS lumora_board lumora_test_board)

if(LUMORA_BENCH AND benchmark_FOUND)
  add_executable(bench_board bench/board_bench.cpp)
  target_link_libraries(bench_board PRIVATE lumora_test_board benchmark::benchmark)
endif()
