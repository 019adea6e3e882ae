# Headless engine core: reference counting, math, nodes, actions, scheduler, events, director.
add_library(lumora_engine_core STATIC
  engine/base/Ref.cpp
  engine/base/Math.cpp
  engine/base/Log.cpp
  engine/base/ReducedMotion.cpp
  engine/base/UserText.cpp
  engine/base/RandomStream.cpp
  engine/base/RandomSeed.cpp
  engine/base/AppName.cpp
  engine/scene/Node.cpp
  engine/scene/Scene.cpp
  engine/scene/Layer.cpp
  engine/action/Action.cpp
  engine/action/Bounce.cpp
  engine/action/Easing.cpp
  engine/action/ActionManager.cpp
  engine/action/VanishGroup.cpp
  engine/event/Touch.cpp
  engine/event/EventListener.cpp
  engine/event/EventDispatcher.cpp
  engine/core/Scheduler.cpp
  engine/core/Director.cpp
  engine/core/Application.cpp
  engine/core/GLView.cpp
)
target_include_directories(lumora_engine_core PUBLIC ${CMAKE_SOURCE_DIR})

lumora_add_test(engine_core_tests
  SOURCES
    tests/unit/engine/RefTest.cpp
    tests/unit/engine/NodeTest.cpp
    tests/unit/engine/ActionTest.cpp
    tests/unit/engine/SchedulerTest.cpp
    tests/unit/engine/EventDispatcherTest.cpp
    tests/unit/engine/SingletonsTest.cpp
  LIBS lumora_engine_core lumora_test_support)

if(LUMORA_BENCH AND benchmark_FOUND)
  add_executable(bench_engine_core bench/engine_core_bench.cpp)
  target_link_libraries(bench_engine_core PRIVATE lumora_engine_core benchmark::benchmark)
endif()
