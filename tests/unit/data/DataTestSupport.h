#pragma once
// Each test gets its own settings file and fresh progression singletons.
#include "Classes/Data/EventCollector.h"
#include "Classes/Data/ObjectsCollector.h"
#include "Classes/Data/Ranks.h"
#include "Classes/Data/Unlockables.h"
#include "engine/app/Director.h"
#include "engine/app/UserDefault.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <string>

class DataTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        dir = folder.path();
        relaunch();
    }
    void TearDown() override { lumora_test::resetProcessState(); }
    // What a relaunch sees: the store reopened from disk and the singletons rebuilt.
    void relaunch() {
        lumora_test::resetProcessState();
        eng::UserDefault::setStorePath(folder.file("settings.sqlite"));
    }
    static eng::UserDefault* settings() { return eng::UserDefault::getInstance(); }
    lumora_test::TempDir folder{"lumora-data"};
    std::string dir;
};
