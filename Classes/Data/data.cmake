# The progression tables: unlockables, cosmic events, found objects and the rank table.
add_library(lumora_data STATIC
  Classes/Data/Unlockables.cpp
  Classes/Data/EventCollector.cpp
  Classes/Data/ObjectsCollector.cpp
  Classes/Data/Ranks.cpp
  Classes/Data/SettingsKeys.cpp
  Classes/Data/RoundRecords.cpp
  Classes/Data/RoundHistory.cpp
  Classes/Data/RoundStatistics.cpp
  Classes/Data/DailyRound.cpp
  Classes/Data/ReplayFile.cpp
)
target_include_directories(lumora_data PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(lumora_data PUBLIC lumora_engine_core lumora_engine_store)

lumora_add_test(data_tests
  SOURCES
    tests/unit/data/UnlockablesTest.cpp
    tests/unit/data/EventCollectorTest.cpp
    tests/unit/data/ObjectsCollectorTest.cpp
    tests/unit/data/RanksTest.cpp
    tests/unit/data/RoundRecordsTest.cpp
    tests/unit/data/RoundHistoryTest.cpp
    tests/unit/data/DailyRoundTest.cpp
    tests/unit/data/ReplayFileTest.cpp
  LIBS lumora_data lumora_test_support)

lumora_add_fuzzer(event_string_fuzz SOURCES tests/fuzz/event_string_fuzz.cpp LIBS lumora_data)
lumora_add_fuzzer(replay_fuzz SOURCES tests/fuzz/replay_fuzz.cpp LIBS lumora_data)
lumora_add_fuzzer(ranks_fuzz SOURCES tests/fuzz/ranks_fuzz.cpp LIBS lumora_data)
lumora_add_fuzzer(round_history_fuzz SOURCES tests/fuzz/round_history_fuzz.cpp LIBS lumora_data)
