# The application singletons beside the scene (lumora_managers) and the start-up with the game
# scene (lumora_scene). The sound manager is the player behind the toolkit's UISoundPlayer.
add_library(lumora_managers STATIC
  scene/GameManager.cpp
  scene/SoundManager.cpp
)
target_include_directories(lumora_managers PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(lumora_managers PUBLIC lumora_ui lumora_vnd lumora_engine_audio lumora_engine_store lumora_engine_core)

add_library(lumora_scene STATIC
  scene/AppDelegate.cpp
)
target_include_directories(lumora_scene PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(lumora_scene PUBLIC lumora_ui lumora_data lumora_items lumora_managers lumora_vnd
                                          lumora_engine_audio lumora_engine_gfx lumora_engine_store
                                          lumora_engine_core)

lumora_add_test(scene_tests
  SOURCES
    tests/unit/scene/GameManagerTest.cpp
    tests/unit/scene/SoundManagerTest.cpp
    tests/unit/scene/AppDelegateTest.cpp
  LIBS lumora_scene lumora_test_support)
