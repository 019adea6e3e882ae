#pragma once
// A fresh temporary folder per test, removed afterwards, and a settings store pointed into it.
#include "engine/app/UserDefault.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/lumora-store-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        storePath = dir + "/settings.sqlite";
        eng::UserDefault::destroyInstance();
        eng::UserDefault::setStorePath(storePath);
    }
    void TearDown() override {
        eng::UserDefault::destroyInstance();
        eng::UserDefault::setStorePath("");
        std::filesystem::remove_all(dir);
    }
    // Closes the store without a flush, as a relaunch would see it.
    static eng::UserDefault* reopen() {
        eng::UserDefault::destroyInstance();
        return eng::UserDefault::getInstance();
    }
    std::string dir;
    std::string storePath;
};
