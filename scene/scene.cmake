# The application singletons beside the scene (lumora_managers) and the start-up with the game
# scene (lumora_scene). The UI toolkit links lumora_managers for its menu sounds.
add_library(lumora_managers STATIC
  scene/GameManager.cpp
  scene/SoundManager.cpp
)
target_include_directories(lumora_managers PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(lumora_managers PUBLIC lumora_vnd lumora_engine_platform lumora_engine_store lumora_engine_core)
