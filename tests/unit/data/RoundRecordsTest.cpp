// A finished round's records: what each value of the round changes in the store, under the keys
// the store has always had, and what the round end is told to announce and to post.
#include "Classes/Data/RoundRecords.h"
#include "tests/unit/data/DataTestSupport.h"

#include <string>
#include <vector>

namespace {

FinishedRound finished(int score, int phase, bool serviceLoggedIn, RoundKind kind = RoundKind::Normal,
                       const std::string& day = "") {
    FinishedRound round;
    round.score = score;
    round.phase = phase;
    round.serviceLoggedIn = serviceLoggedIn;
    round.kind = kind;
    round.day = day;
    return round;
}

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

    const RoundRecord record = RoundRecords::recordRound(finished(450, 3, false));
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
        EXPECT_FALSE(RoundRecords::recordRound(finished(score, phase, false)).newRecord);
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
    EXPECT_EQ(RoundRecords::recordRound(finished(2000, 0, false)).unlockedItems, (std::vector<int>{0}));
    EXPECT_EQ(RoundRecords::recordRound(finished(20000, 0, false)).unlockedItems,
              (std::vector<int>{2, 3, 5}));
    eng::UserDefault* disk = onDisk();
    for (int i : {0, 1, 2, 3, 5})
        EXPECT_TRUE(disk->getBoolForKey("unlocked_item_" + std::to_string(i))) << i;
    EXPECT_FALSE(disk->getBoolForKey("unlocked_item_4"));
}

TEST_F(RoundRecordsTest, ScoreAchievementsAreDueOnceAndOnlyWhileLoggedIn) {
    EXPECT_TRUE(RoundRecords::recordRound(finished(5000, 0, false)).achievements.empty());
    EXPECT_FALSE(onDisk()->getBoolForKey("d_a_lumora_score_300"));

    EXPECT_EQ(RoundRecords::recordRound(finished(1000, 0, true)).achievements,
              (std::vector<std::string>{"lumora_score_300", "lumora_score_600", "lumora_score_1000"}));
    EXPECT_EQ(RoundRecords::recordRound(finished(5000, 0, true)).achievements,
              (std::vector<std::string>{"lumora_score_2000", "lumora_score_4000"}));
    EXPECT_TRUE(RoundRecords::recordRound(finished(5000, 0, true)).achievements.empty());
    eng::UserDefault* disk = onDisk();
    for (const char* key : {"d_a_lumora_score_300", "d_a_lumora_score_600", "d_a_lumora_score_1000",
                            "d_a_lumora_score_2000", "d_a_lumora_score_4000"})
        EXPECT_TRUE(disk->getBoolForKey(key)) << key;
}

} // namespace

namespace {

// The first finished daily round of a day is its result; another round of the day (practice, or a
// daily round finished after the result was in) changes nothing of the day's result or streaks.
TEST_F(RoundRecordsTest, TheFirstDailyRoundOfADayIsItsResultAndPracticeIsNotCounted) {
    EXPECT_EQ(RoundRecords::dailyResult("2027-01-01"), -1);
    EXPECT_TRUE(
        RoundRecords::recordRound(finished(1234, 2, false, RoundKind::Daily, "2027-01-01")).dailyResult);
    EXPECT_FALSE(
        RoundRecords::recordRound(finished(5000, 4, false, RoundKind::Practice, "2027-01-01")).dailyResult);
    EXPECT_FALSE(
        RoundRecords::recordRound(finished(6000, 4, false, RoundKind::Daily, "2027-01-01")).dailyResult);
    EXPECT_FALSE(
        RoundRecords::recordRound(finished(7000, 4, false, RoundKind::Normal, "2027-01-02")).dailyResult);
    EXPECT_EQ(onDisk()->getIntegerForKey("daily_result_2027-01-01", -1), 1234);
    EXPECT_EQ(RoundRecords::dailyResult("2027-01-02"), -1);
    EXPECT_EQ(RoundRecords::currentStreak("2027-01-01"), 1);
    EXPECT_EQ(RoundRecords::bestStreak(), 1);
    // Practice still counts as a round: its score is the best.
    EXPECT_EQ(settings()->getIntegerForKey("high_score", 0), 7000);
}

// Streaks across days: a day missed ends the current streak, the best is kept, and a day played
// late (a round resumed the next day) joins the days on both sides.
TEST_F(RoundRecordsTest, StreaksCountConsecutiveDaysWithAResult) {
    for (const char* day : {"2026-12-30", "2026-12-31", "2027-01-01"})
        RoundRecords::recordRound(finished(100, 0, false, RoundKind::Daily, day));
    struct Case {
        const char* today;
        int current;
    };
    for (const Case& c : {Case{"2027-01-01", 3}, Case{"2027-01-02", 3}, Case{"2027-01-03", 0},
                          Case{"2026-12-31", 2}, Case{"not a day", 0}})
        EXPECT_EQ(RoundRecords::currentStreak(c.today), c.current) << c.today;
    EXPECT_EQ(RoundRecords::bestStreak(), 3);

    // 2027-01-02 missed: a new streak starts on the 3rd; the best stays.
    RoundRecords::recordRound(finished(100, 0, false, RoundKind::Daily, "2027-01-03"));
    EXPECT_EQ(RoundRecords::currentStreak("2027-01-03"), 1);
    EXPECT_EQ(RoundRecords::bestStreak(), 3);
    // The missing day's round, finished late, joins both runs into one of five.
    RoundRecords::recordRound(finished(100, 0, false, RoundKind::Daily, "2027-01-02"));
    EXPECT_EQ(RoundRecords::currentStreak("2027-01-03"), 5);
    EXPECT_EQ(RoundRecords::bestStreak(), 5);
    EXPECT_EQ(onDisk()->getIntegerForKey("daily_best_streak", 0), 5);
}

} // namespace
