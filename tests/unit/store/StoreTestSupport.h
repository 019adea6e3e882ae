#pragma once
// A fresh temporary folder per test, removed afterwards, and a settings store pointed into it.
#include "engine/app/UserDefault.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <string>

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        dir = folder.path();
        storePath = folder.file("settings.sqlite");
        lumora_test::resetProcessState();
        eng::UserDefault::setStorePath(storePath);
    }
    void TearDown() override { lumora_test::resetProcessState(); }
    // Closes the store without a flush, as a relaunch would see it.
    static eng::UserDefault* reopen() {
        eng::UserDefault::destroyInstance();
        return eng::UserDefault::getInstance();
    }
    lumora_test::TempDir folder{"lumora-store"};
    std::string dir;
    std::string storePath;
};
