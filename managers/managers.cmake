# The application singletons every screen uses (lumora_managers). The sound manager is the player
# behind the toolkit's UISoundPlayer.
add_library(lumora_managers STATIC
  managers/GameManager.cpp
  managers/SoundManager.cpp
)
target_include_directories(lumora_managers PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(lumora_managers PUBLIC lumora_ui lumora_data lumora_vnd lumora_engine_audio lumora_engine_store lumora_engine_core)
