# The automatic player (the executable's --bot): plays rounds through the app core's input source,
# reading the scene and the board to choose its touches.
add_library(lumora_bot STATIC
  scene/bot/BotBoard.cpp
  scene/bot/BotPlayer.cpp
)
target_include_directories(lumora_bot PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(lumora_bot PUBLIC lumora_scene)
