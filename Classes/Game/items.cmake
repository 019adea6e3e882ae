# Game items, their special effects and the spawn phases.
add_library(lumora_items STATIC
  Classes/Game/GameItem.cpp
  Classes/Game/BoardPictures.cpp
  Classes/Game/Phases.cpp
  Classes/Game/GammaRayEffect.cpp
  Classes/Game/SuperNovaEffect.cpp
  Classes/Game/BlackholeEffect.cpp
  Classes/Game/ExplosionParticle.cpp
)
target_include_directories(lumora_items PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(lumora_items PUBLIC lumora_engine_core lumora_engine_store lumora_engine_gfx
                                          PkgConfig::TINYXML2)

lumora_add_test(items_tests
  SOURCES
    tests/unit/items/GameItemTest.cpp
    tests/unit/items/PhasesTest.cpp
    tests/unit/items/EffectsTest.cpp
  LIBS lumora_items lumora_test_support)

lumora_add_fuzzer(phases_fuzz
  SOURCES tests/fuzz/phases_fuzz.cpp
  LIBS lumora_items)
