// A finished round's records: what each value of the round changes in the store, under the keys
// the store has always had, and what the round end is told to announce and to post.
#include "Classes/Data/RoundRecords.h"
#include "tests/unit/data/DataTestSupport.h"

#include <string>
#include <vector>

namespace {

class RoundRecordsTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        Unlockables::getInstance()->init();
    }
    // What a restart finds on disk.
    eng::UserDefault* onDisk() {
        eng::UserDefault::destroyInstance();
        return settings();
    }
};

TEST_F(RoundRecordsTest, ABetterRoundRaisesTheRecordsAndEndsTheSavedRound) {
    settings()->setIntegerForKey("high_score", 400);
    settings()->setIntegerForKey("high_phase", 2);
    settings()->setBoolForKey("has_unfinished_game", true);
    settings()->flush();

    const RoundRecord record = RoundRecords::recordRound({450, 3, false});
    EXPECT_TRUE(record.newRecord);
    eng::UserDefault* disk = onDisk();
    EXPECT_EQ(disk->getIntegerForKey("high_score"), 450);
    EXPECT_EQ(disk->getIntegerForKey("high_phase"), 3);
    EXPECT_EQ(disk->getIntegerForKey("prev_score"), 450);
    EXPECT_FALSE(disk->getBoolForKey("has_unfinished_game", true));
}

TEST_F(RoundRecordsTest, AnEqualOrLowerRoundKeepsTheRecordsButIsThePreviousScore) {
    settings()->setIntegerForKey("high_score", 400);
    settings()->setIntegerForKey("high_phase", 2);
    settings()->flush();
    for (const auto& [score, phase] : std::vector<std::pair<int, int>>{{400, 2}, {120, 1}}) {
        SCOPED_TRACE(score);
        EXPECT_FALSE(RoundRecords::recordRound({score, phase, false}).newRecord);
        eng::UserDefault* disk = onDisk();
        EXPECT_EQ(disk->getIntegerForKey("high_score"), 400);
        EXPECT_EQ(disk->getIntegerForKey("high_phase"), 2);
        EXPECT_EQ(disk->getIntegerForKey("prev_score"), score);
    }
}

TEST_F(RoundRecordsTest, UnlocksWhatTheScoreIsStrictlyAboveInNoticeOrder) {
    // Unlock values: 0 at 100, 1 at 500, 2 at 2000, 3 at 4000, 5 at 10000; 4 only by a combination.
    settings()->setBoolForKey("unlocked_item_1", true);
    settings()->flush();
    EXPECT_EQ(RoundRecords::recordRound({2000, 0, false}).unlockedItems, (std::vector<int>{0}));
    EXPECT_EQ(RoundRecords::recordRound({20000, 0, false}).unlockedItems, (std::vector<int>{2, 3, 5}));
    eng::UserDefault* disk = onDisk();
    for (int i : {0, 1, 2, 3, 5})
        EXPECT_TRUE(disk->getBoolForKey("unlocked_item_" + std::to_string(i))) << i;
    EXPECT_FALSE(disk->getBoolForKey("unlocked_item_4"));
}

TEST_F(RoundRecordsTest, ScoreAchievementsAreDueOnceAndOnlyWhileLoggedIn) {
    EXPECT_TRUE(RoundRecords::recordRound({5000, 0, false}).achievements.empty());
    EXPECT_FALSE(onDisk()->getBoolForKey("d_a_lumora_score_300"));

    EXPECT_EQ(RoundRecords::recordRound({1000, 0, true}).achievements,
              (std::vector<std::string>{"lumora_score_300", "lumora_score_600", "lumora_score_1000"}));
    EXPECT_EQ(RoundRecords::recordRound({5000, 0, true}).achievements,
              (std::vector<std::string>{"lumora_score_2000", "lumora_score_4000"}));
    EXPECT_TRUE(RoundRecords::recordRound({5000, 0, true}).achievements.empty());
    eng::UserDefault* disk = onDisk();
    for (const char* key : {"d_a_lumora_score_300", "d_a_lumora_score_600", "d_a_lumora_score_1000",
                            "d_a_lumora_score_2000", "d_a_lumora_score_4000"})
        EXPECT_TRUE(disk->getBoolForKey(key)) << key;
}

} // namespace
