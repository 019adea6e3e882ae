#pragma once
// Each test gets its own settings file and fresh progression singletons.
#include "Classes/Data/EventCollector.h"
#include "Classes/Data/ObjectsCollector.h"
#include "Classes/Data/Ranks.h"
#include "Classes/Data/Unlockables.h"
#include "engine/core/Director.h"
#include "tests/support/FreshProcessTest.h"

class DataTest : public lumora_test::FreshProcessTest {};
