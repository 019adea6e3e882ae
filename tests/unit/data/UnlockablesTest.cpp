/*
 * These tests check the fixed table of six items and the state kept beside it: one unlocked flag
 * per item and the previous score. The texts are compared as complete strings after init,
 * including the unlock numbers they contain. State set through the collector must come back from
 * the settings after a relaunch, once the instance is fetched and initialised again.
 */
#include "tests/unit/data/DataTestSupport.h"

namespace {

class UnlockablesTest : public DataTest {};

// One row of expectations. The value and the lock text are listed separately so that a changed
// number shows up in both, such as 12 and "Combine 12+ Planets" for item 4.
struct ItemTexts {
    int item;
    const char* name;
    int value;
    const char* lockText;
    const char* unlockText;
    const char* image;
};

TEST_F(UnlockablesTest, TableHoldsTheTextsWithTheirNumbers) {
    // Comparison is exact, down to the blank before each line break and the one at the end of item
    // 2's unlock text. Image paths carry no file extension. Item 2 has the value 2000 although its
    // lock text gives the condition as unknown.
    const ItemTexts expected[] = {
        {0, "VY Canis Majoris", 100, "Effect: Start with +1 life \nUnlock: Score 100 Points",
         "One of the biggest stars known. It is about 1800 times bigger than the sun. \nEffect: Start with "
         "+1 life",
         "assets/unlockables/canis"},
        {1, "Sombrero Galaxy", 500, "Effect: +10% Points for planet combinations \nUnlock: Score 500 Points",
         "A galaxy far far away. \nEffect: +10% Points for planet combinations",
         "assets/unlockables/sombrero"},
        {2, "Hoags's Object", 2000, "Effect: Start with +1 life \nUnlock: Unknown",
         "A galaxy with a near-perfect ring of hot blue stars. \nEffect: Start with +1 life ",
         "assets/unlockables/hoags"},
        {3, "Supernova 1987A", 4000, "Effect: Unknown \nUnlock: Score 4000 Points",
         "One of the most important supernovas. \nEffect: +10% points for planet combinations",
         "assets/unlockables/supernova"},
        {4, "Proxima Centauri b", 12, "Effect: Unknown \nUnlock: Combine 12+ Planets",
         "Next potential earth-like planet. Distance: 4,2 lightyears from earth. \nEffect: Start with +200 "
         "points",
         "assets/unlockables/proxima"},
        {5, "Crab Nebula", 10000, "Effect: Unknown \nUnlock: Score 10000 Points",
         "A beautiful supernova remnant. \nEffect: Start with +10% Points of the previous game",
         "assets/unlockables/crab_nebula"},
    };
    auto* u = Unlockables::getInstance();
    u->init();
    for (const auto& e : expected) {
        SCOPED_TRACE(e.item);
        EXPECT_EQ(u->getNameForItem(e.item), e.name);
        EXPECT_EQ(u->getUnlockValueForItem(e.item), e.value);
        EXPECT_EQ(u->getLockTextForItem(e.item), e.lockText);
        EXPECT_EQ(u->getUnlockTextForItem(e.item), e.unlockText);
        EXPECT_EQ(u->getImageForItem(e.item), e.image);
    }
}

TEST_F(UnlockablesTest, FlagsAndPreviousScorePersistAcrossARelaunch) {
    auto* u = Unlockables::getInstance();
    u->init();
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(u->isItemUnlocked(i));
    EXPECT_EQ(u->getPreviousScore(), 0);

    // Only one flag is set, so the loop after the relaunch also catches flags that share a key or
    // shift by one.
    u->setUnlocked(4, true);
    u->setPreviousScore(1234);
    relaunch();

    u = Unlockables::getInstance();
    u->init();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(u->isItemUnlocked(i), i == 4) << i;
    EXPECT_EQ(u->getPreviousScore(), 1234);
    // The key names are part of the saved format: renaming them would lose the progress of
    // existing players.
    EXPECT_TRUE(settings()->getBoolForKey("unlocked_item_4"));
    EXPECT_EQ(settings()->getIntegerForKey("prev_score"), 1234);
}

TEST_F(UnlockablesTest, ItemOutsideTheTableStopsTheProgram) {
    auto* u = Unlockables::getInstance();
    u->init();
    // The two calls try both ends, 6 just past the last item and -1 just before the first, through
    // different getters that must make the same check.
    EXPECT_DEATH(u->getNameForItem(6), "item>=0 && item<6");
    EXPECT_DEATH(u->getUnlockValueForItem(-1), "item>=0 && item<6");
}

} // namespace
