// The one reset of the process-wide objects: newest first, kept objects reset in place, objects
// brought back to life by a reset reset again, and an early destroy leaving one entry.
#include "engine/base/Ref.h"
#include "engine/base/Singletons.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_log;

struct First {
    static First* _instance;
    static First* getInstance() { return eng::Singletons::get(_instance); }
    ~First() { g_log.push_back("first"); }
};
First* First::_instance = nullptr;

// Reaches First from its destructor, as GameManager reaches the game service.
struct Second {
    static Second* _instance;
    static Second* getInstance() { return eng::Singletons::get(_instance); }
    ~Second() {
        g_log.push_back("second");
        First::getInstance();
    }
};
Second* Second::_instance = nullptr;

struct Kept {
    static Kept* _instance;
    static Kept* getInstance() {
        return eng::Singletons::getKept(_instance, [] {
            g_log.push_back("kept reset");
            _instance->value = 0;
        });
    }
    int value = 0;
};
Kept* Kept::_instance = nullptr;

// A reference-counted singleton, as a node kept for the whole run would be.
struct Shared : eng::Ref {
    static Shared* _instance;
    static Shared* getInstance() { return eng::Singletons::get(_instance); }
    ~Shared() override { g_log.push_back("shared"); }
};
Shared* Shared::_instance = nullptr;

class SingletonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Singletons::resetAll();
        g_log.clear();
    }
    void TearDown() override { eng::Singletons::resetAll(); }
};

TEST_F(SingletonsTest, ResetGoesNewestFirstAndResetsWhatAResetBringsBack) {
    Kept::getInstance();
    Second::getInstance();
    First* first = First::getInstance();
    EXPECT_EQ(First::getInstance(), first);

    eng::Singletons::resetAll();
    // First (the newest) goes first; Second's destructor brings it back, and the new one is reset
    // before resetAll returns; the kept one, the oldest, comes last.
    EXPECT_EQ(g_log, (std::vector<std::string>{"first", "second", "first", "kept reset"}));
    EXPECT_EQ(First::_instance, nullptr);
    EXPECT_EQ(Second::_instance, nullptr);
}

TEST_F(SingletonsTest, KeptObjectsStayAndAreResetEveryTime) {
    Kept* kept = Kept::getInstance();
    for (int round = 0; round < 2; ++round) {
        kept->value = 5;
        g_log.clear();
        eng::Singletons::resetAll();
        EXPECT_EQ(Kept::getInstance(), kept);
        EXPECT_EQ(kept->value, 0);
        EXPECT_EQ(g_log, std::vector<std::string>{"kept reset"});
    }
}

TEST_F(SingletonsTest, DestroyedAheadAndCreatedAgainIsResetOnce) {
    First::getInstance();
    eng::Singletons::destroy(First::_instance);
    First::getInstance();
    g_log.clear();
    eng::Singletons::resetAll();
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "first"), 1);
}

TEST_F(SingletonsTest, AReferenceCountedOneGivesUpOnlyItsOwnReference) {
    Shared* held = Shared::getInstance();
    held->retain();
    eng::Singletons::resetAll();
    EXPECT_EQ(Shared::_instance, nullptr);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "shared"), 0);
    held->release();
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "shared"), 1);
}

} // namespace
