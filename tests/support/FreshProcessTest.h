#pragma once
// Fixture: every test runs as in a freshly started process, with its own settings file in a
// temporary folder that goes with the test.
#include "engine/store/UserDefault.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace lumora_test {

class FreshProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        dir = folder.path();
        storePath = folder.file("settings.sqlite");
        relaunch();
    }
    void TearDown() override { resetProcessState(); }
    // What a relaunch sees: every singleton rebuilt and the store reopened from disk.
    void relaunch() {
        resetProcessState();
        eng::UserDefault::setStorePath(storePath);
    }
    static eng::UserDefault* settings() { return eng::UserDefault::getInstance(); }

    TempDir folder;
    std::string dir;
    std::string storePath;
};

} // namespace lumora_test
