#pragma once
// Each test gets its own settings file and fresh progression singletons.
#include "Classes/Data/EventCollector.h"
#include "Classes/Data/ObjectsCollector.h"
#include "Classes/Data/Ranks.h"
#include "Classes/Data/Unlockables.h"
#include "engine/app/Director.h"
#include "engine/app/UserDefault.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

class DataTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/lumora-data-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        eng::UserDefault::destroyInstance();
        eng::UserDefault::setStorePath(dir + "/settings.sqlite");
        destroySingletons();
    }
    void TearDown() override {
        destroySingletons();
        eng::Director::reset();
        eng::UserDefault::destroyInstance();
        eng::UserDefault::setStorePath("");
        std::filesystem::remove_all(dir);
    }
    static void destroySingletons() {
        Unlockables::destroyInstance();
        EventCollector::destroyInstance();
        ObjectsCollector::destroyInstance();
        Ranks::destroyInstance();
    }
    // What a relaunch sees: the store reopened from disk and the singletons rebuilt.
    static void relaunch() {
        destroySingletons();
        eng::UserDefault::destroyInstance();
    }
    static eng::UserDefault* settings() { return eng::UserDefault::getInstance(); }
    std::string dir;
};
