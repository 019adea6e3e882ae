// The daily round through the real scene: its start (equal for everyone), its result, practice,
// the play icon's normal round after it, the share text, and a daily round saved on one day and
// resumed the next.
#include "tests/unit/scene/RoundTestSupport.h"

#include "Classes/Data/DailyRound.h"
#include "Classes/Data/EventCollector.h"
#include "Classes/Data/RoundRecords.h"
#include "engine/base/RandomStream.h"
#include "vnd/Share.h"

#include <string>
#include <vector>

namespace {

using namespace round_test;

class DailyRoundSceneTest : public RoundTest {
protected:
    void TearDown() override {
        daily::setToday("");
        eng::RandomStream::release();
        RoundTest::TearDown();
    }
    GameScene* startDaily(const std::string& day) {
        daily::setToday(day);
        settings()->setIntegerForKey("tutorial_step", 6);
        settings()->flush();
        if (!scene && !launch()) return nullptr;
        send("startDailyGame");
        stepSeconds(0.5f);
        return scene;
    }
    void lose(float score) {
        board->setScore(score, true);
        board->setLives(0);
        send("roundEnd");
    }
};

TEST_F(DailyRoundSceneTest, EveryoneStartsEqualAndNoEventGameIsUsed) {
    // Unlockables and active events that give lives and points in a normal round.
    for (int i : {0, 2, 4, 5})
        settings()->setBoolForKey("unlocked_item_" + std::to_string(i), true);
    settings()->setIntegerForKey("prev_score", 5000);
    settings()->setStringForKey("event_active_events", "0,3,6,3,");
    ASSERT_NE(startDaily("2027-01-01"), nullptr);
    EXPECT_EQ(scene->getRoundKind(), RoundKind::Daily);
    EXPECT_EQ(board->getLifes(), daily::kLives);
    EXPECT_EQ(fieldsOf(scene)._bonusPoints, 0);
    EXPECT_TRUE(eng::RandomStream::isKeyed());
    EXPECT_EQ(settings()->getStringForKey("event_active_events", ""), "0,3,6,3,");
    EXPECT_TRUE(fieldsOf(scene)._dailyLabel->isVisible());
    EXPECT_EQ(fieldsOf(scene)._dailyLabel->getString(), "DAILY 2027-01-01");
}

TEST_F(DailyRoundSceneTest, TheFirstRoundIsTheResultThenPracticeThenTheNormalRoundIsAsBefore) {
    std::vector<std::string> shares;
    eng::NativeCallRegistry::getInstance()->registerStaticMethod(
        vnd::Share::kClassName, "shareDefault", vnd::Share::kShareSignature,
        [&](const std::vector<eng::NativeValue>& args) {
            shares.push_back(std::get<std::string>(args.at(0)));
            return eng::NativeValue{};
        });
    ASSERT_NE(startDaily("2027-01-01"), nullptr);
    lose(1234);
    ASSERT_TRUE(scene->isGameOver());
    EXPECT_EQ(RoundRecords::dailyResult("2027-01-01"), 1234);
    EXPECT_EQ(fieldsOf(scene)._dailyLabel->getString(), "DAILY 2027-01-01   STREAK 1");
    send("shareImageReady");

    // The game over's replay: practice, recorded as such, the result unchanged.
    scene->restart(true);
    EXPECT_EQ(scene->getRoundKind(), RoundKind::Practice);
    EXPECT_EQ(fieldsOf(scene)._dailyLabel->getString(), "PRACTICE 2027-01-01");
    lose(9000);
    EXPECT_EQ(RoundRecords::dailyResult("2027-01-01"), 1234);
    EXPECT_EQ(fieldsOf(scene)._dailyLabel->getString(), "PRACTICE 2027-01-01   RESULT 1,234");
    send("shareImageReady");

    // The play icon after it starts a normal round on the one random sequence.
    scene->translateFromGameToMenu();
    send("startGame");
    stepSeconds(0.5f);
    EXPECT_EQ(scene->getRoundKind(), RoundKind::Normal);
    EXPECT_FALSE(scene->isGameOver());
    EXPECT_FALSE(eng::RandomStream::isKeyed());
    EXPECT_FALSE(fieldsOf(scene)._dailyLabel->isVisible());
    lose(50);
    send("shareImageReady");
    EXPECT_EQ(shares, (std::vector<std::string>{"Lumora daily 2027-01-01: 1,234",
                                                "Lumora daily 2027-01-01 (practice): 9,000",
                                                "I scored 50 Points in Lumora. No one can beat me! "}));
}

TEST_F(DailyRoundSceneTest, ADailyRoundSavedOnOneDayIsStillThatDaysRoundTheNextDay) {
    ASSERT_NE(startDaily("2027-01-01"), nullptr);
    // Turns that lose their orbiting planets on the rim: lives to spare, then three as saved.
    for (int turn = 0; turn < 3; ++turn) {
        board->setLives(100);
        board->gameState = GameState::TurnEndRequested;
        stepSeconds(0.5f);
    }
    ASSERT_EQ(board->turnsEnded, 3);
    ASSERT_FALSE(scene->isGameOver());
    board->setLives(3);
    scene->leavesApp();
    const std::string saved = savedGame();
    EXPECT_NE(saved.find("-2,1,1,20270101,3,"), std::string::npos) << saved;

    // The next day: the saved round comes back as the 1st's, and the daily entry resumes it.
    daily::setToday("2027-01-02");
    ASSERT_NE(relaunch(), nullptr);
    EXPECT_EQ(scene->getRoundKind(), RoundKind::Daily);
    EXPECT_EQ(scene->getRoundDay(), "2027-01-01");
    EXPECT_EQ(board->turnsEnded, 3);
    send("startGame");
    stepSeconds(0.5f);
    EXPECT_EQ(scene->getRoundDay(), "2027-01-01");
    EXPECT_EQ(savedGame(), saved);
    lose(777);
    EXPECT_EQ(RoundRecords::dailyResult("2027-01-01"), 777);
    EXPECT_EQ(RoundRecords::dailyResult("2027-01-02"), -1);
    // The streak is still alive on the 2nd.
    EXPECT_EQ(RoundRecords::currentStreak("2027-01-02"), 1);

    // The 2nd's own round is a new daily round.
    scene->translateFromGameToMenu();
    send("startDailyGame");
    stepSeconds(0.5f);
    EXPECT_EQ(scene->getRoundKind(), RoundKind::Daily);
    EXPECT_EQ(scene->getRoundDay(), "2027-01-02");
    EXPECT_FALSE(scene->isGameOver());
}

} // namespace
