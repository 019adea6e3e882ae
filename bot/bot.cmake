# The automatic player (the executable's --bot): plays rounds through the app core's input source,
# reading the scene and the board to choose its touches.
add_library(lumora_bot STATIC
  bot/BotBoard.cpp
  bot/BotPlayer.cpp
)
target_include_directories(lumora_bot PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(lumora_bot PUBLIC lumora_scene lumora_engine_app)

lumora_add_test(bot_tests
  SOURCES tests/unit/bot/BotOptionsTest.cpp
  LIBS lumora_bot)

# The player through the real executable: seeded rounds, the tutorial, replay, the same rounds for
# the same seed on both back ends.
lumora_add_test(e2e_bot_tests
  SOURCES tests/e2e/BotRunTest.cpp
  LIBS lumora_engine_store)
if(TARGET e2e_bot_tests)
  target_compile_definitions(e2e_bot_tests PRIVATE LUMORA_EXECUTABLE="$<TARGET_FILE:lumora>")
  add_dependencies(e2e_bot_tests lumora)
  # The soak: 200 short rounds under the sanitizers, the live heap measured after each (about half
  # a minute on two cores, one process at a time); in the sanitizer build only, where leaks and
  # memory errors show. It runs with the other tests' settings.
  if(LUMORA_SANITIZE)
    add_test(NAME e2e_bot_soak COMMAND e2e_bot_tests --gtest_filter=BotRunTest.Soak*)
    get_test_property(e2e_bot_tests ENVIRONMENT _bot_test_env)
    set_tests_properties(e2e_bot_soak PROPERTIES ENVIRONMENT "${_bot_test_env};LUMORA_BOT_SOAK=1")
  endif()
endif()
