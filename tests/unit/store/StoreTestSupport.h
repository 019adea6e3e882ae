#pragma once
// A fresh temporary folder per test, removed afterwards, and a settings store pointed into it.
#include "tests/support/FreshProcessTest.h"

class TempDirTest : public lumora_test::FreshProcessTest {
protected:
    // Closes the store without a flush, as a relaunch would see it.
    static eng::UserDefault* reopen() {
        eng::UserDefault::destroyInstance();
        return eng::UserDefault::getInstance();
    }
};
