// The heads-up display: score text, lives indicator, wave icons, phase notices, hand rewards and
// cosmic-event banners.
#include "tests/unit/scene/GameSceneTestSupport.h"

#include "Classes/Data/EventCollector.h"
#include "engine/action/ActionManager.h"

namespace play_test {
namespace {

// Each test begins with a round that has run for three seconds, so what it sees moving or written
// afterwards comes from its own action. A test changes the board, sends an event or calls the
// scene, then reads the outcome from the scene's fields, the labels on the game layer and the
// banners. Time moves only through the step calls, which lets a test look at a moment in the
// middle of an animation.
class GameSceneHudTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        // A fatal failure here leaves SetUp, and GoogleTest then skips the test body, so nothing
        // goes on to use a null scene.
        ASSERT_NE(launch(), nullptr);
        startRound();
        stepSeconds(3); // the round's own banners and spins are over
    }
    // Counts only actions that target this node itself; one running on a child or parent does not
    // show.
    static bool animating(eng::Node* node) {
        return eng::Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(node) > 0;
    }
    // Leaves out the two permanent labels, so the result is the floating texts, in child order.
    // Only direct children of the layer are looked at.
    std::vector<std::string> gameLayerLabels() const {
        std::vector<std::string> texts;
        for (eng::Node* child : scene->getGameLayer()->getChildren())
            if (auto* label = dynamic_cast<eng::Label*>(child);
                label && label != fieldsOf(scene)._scoreLabel && label != fieldsOf(scene)._dailyLabel)
                texts.push_back(label->getString());
        return texts;
    }
};

// The default stream format keeps six significant digits and drops trailing zeros, so a million
// turns into 1e+06. The bonus is added before formatting: 99.25 with a bonus of 1 reads 100.25.
TEST_F(GameSceneHudTest, ScoreIsWrittenAsTheStreamWritesAFloat) {
    struct Case {
        float score;
        int bonus;
        const char* text;
    };
    for (const Case& c : {Case{100, 0, "100"}, Case{100.5f, 0, "100.5"}, Case{1e6f, 0, "1e+06"},
                          Case{99.25f, 1, "100.25"}, Case{0, 0, "0"}}) {
        // Writing the bonus field redraws nothing, so it comes before setScore, which rewrites the
        // label from both values.
        fieldsOf(scene)._bonusPoints = c.bonus;
        board->setScore(c.score, true);
        EXPECT_EQ(fieldsOf(scene)._scoreLabel->getString(), c.text);
    }
}

// The label shows the direction of the change, not its size: 2 -> 7 still gives "+1". With a score
// of zero there is no label, though picture and spin still change. Seven lives use the life_0
// picture.
TEST_F(GameSceneHudTest, LivesIndicatorPictureSpinAndLabels) {
    struct Case {
        int from, to;
        float score;
        const char* picture;
        float spin;        // rotation after the spin
        const char* label; // floating label, or nullptr
    };
    const Case cases[] = {
        {3, 2, 120, "assets/sprites/life_2.png", -360, "-1"},
        {2, 3, 120, "assets/sprites/life_3.png", 360, "+1"},
        {3, 2, 0, "assets/sprites/life_2.png", -360, nullptr},
        {1, 4, 0, "assets/sprites/life_4.png", 360, nullptr},
        {2, 7, 120, "assets/sprites/life_0.png", 360, "+1"},
        {1, 0, 120, "assets/sprites/life_0.png", -360, "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        board->setLives(c.from);
        // Setting the starting lives may spin the picture and float a label too; the wait clears
        // both before the change under test.
        stepSeconds(3.5f);
        // The expected angles are absolute, and an earlier spin leaves the picture at a full turn,
        // so each row starts again from 0.
        fieldsOf(scene)._livesSprite->setRotation(0);
        board->score = c.score;
        board->setLives(c.to);
        EXPECT_TRUE(showsPicture(fieldsOf(scene)._livesSprite, c.picture));
        const std::vector<std::string> labels = gameLayerLabels();
        EXPECT_EQ(labels, c.label ? std::vector<std::string>{c.label} : std::vector<std::string>{});
        EXPECT_EQ(fieldsOf(scene)._shownLives, c.to);
        stepSeconds(0.6f);
        EXPECT_FLOAT_EQ(fieldsOf(scene)._livesSprite->getRotation(), c.spin);
    }
}

// Going from 3 waves to 2 loses the icon at index 2, the only one that may have an action running.
TEST_F(GameSceneHudTest, OnlyTheChangedWaveIconAnimates) {
    board->setNumberOfGravityWaves(3);
    // Lets the animations from setting three waves finish, or they would be counted below.
    stepSeconds(1);
    board->setNumberOfGravityWaves(2);
    const std::vector<bool> expected = {false, false, true, false, false};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        eng::Sprite* icon = fieldsOf(scene)._gravityWaveIcons[i];
        EXPECT_EQ(animating(icon), expected[i]);
        // No time has passed since the change, so opacity and colour must switch at once: indexes
        // 0 and 1 stay full and white, 2 to 4 are dimmed.
        EXPECT_EQ(icon->getOpacity(), i < 2 ? 255 : 50);
        EXPECT_EQ(icon->getColor(), i < 2 ? eng::Color3B(255, 255, 255) : eng::Color3B(140, 140, 140));
    }
    stepSeconds(0.5f);
    EXPECT_FLOAT_EQ(fieldsOf(scene)._gravityWaveIcons[2]->getScale(), fieldsOf(scene)._waveIconScale);
}

TEST_F(GameSceneHudTest, TwoCosmicEventsGiveBannersTwoSecondsApart) {
    EventCollector* events = EventCollector::getInstance();
    // The collector's queue is filled directly; the event makes the scene announce what is queued
    // and empty it.
    events->_startedEvents = {1, 3};
    send("cosmicEventStarted");
    EXPECT_TRUE(events->_startedEvents.empty());
    EXPECT_EQ(bannerTexts(),
              (std::vector<std::string>{"Cosmic Event Started: " + events->getEventInfoForIndex(1).name,
                                        "Cosmic Event Started: " + events->getEventInfoForIndex(3).name}));
    // A banner waits at y 1872 and comes to rest at 912, so a height strictly between the two
    // means it is on the move.
    const float hidden = 1.95f * 960, shown = 0.95f * 960;
    const std::vector<eng::Node*> b = banners();
    ASSERT_EQ(b.size(), 2u);
    stepSeconds(1.f);
    EXPECT_FLOAT_EQ(b[0]->getPositionY(), shown);
    EXPECT_FLOAT_EQ(b[1]->getPositionY(), hidden);
    // Now 2.2 s after the event: the second banner started at 2 s and is still on its way.
    stepSeconds(1.2f);
    EXPECT_LT(b[1]->getPositionY(), hidden);
    EXPECT_GT(b[1]->getPositionY(), shown);
    stepSeconds(7);
    EXPECT_TRUE(banners().empty()) << "banners remove themselves";
}

// Banners share one place at the top: one that comes while another has just begun waits for its
// turn, two seconds after the other's, while one that comes later keeps its own time.
TEST_F(GameSceneHudTest, ABannerComingWithAnotherWaitsItsTurn) {
    const float hidden = 1.95f * 960, shown = 0.95f * 960;
    struct Case {
        float secondAfter;      // seconds between the two spawns
        float secondMovesAfter; // seconds after its spawn when the second starts to move
    };
    // For a second banner within two seconds, gap and wait add up to two: 0 + 2 and 1 + 1. After
    // 2.5 s the place is free and the wait is 0.
    for (const Case c : {Case{0.f, 2.f}, Case{1.f, 1.f}, Case{2.5f, 0.f}}) {
        SCOPED_TRACE(c.secondAfter);
        scene->spawnNotification("assets/sprites/gravitywave.png", "GRAVITY WAVES UNLOCKED!", 0);
        stepSeconds(c.secondAfter);
        EventCollector::getInstance()->_startedEvents = {2};
        send("cosmicEventStarted");
        const std::vector<eng::Node*> b = banners();
        ASSERT_EQ(b.size(), 2u);
        // Without a wait the banner is due at once, so there is no hidden period to check.
        if (c.secondMovesAfter > 0) {
            stepSeconds(c.secondMovesAfter - 0.1f);
            EXPECT_FLOAT_EQ(b[1]->getPositionY(), hidden);
            EXPECT_FALSE(b[1]->isVisible()) << "a waiting banner is not drawn";
        }
        // The check above stopped 0.1 s short of the start, so this lands 0.2 s into the move, or
        // 0.3 s for the row without a wait.
        stepSeconds(0.3f);
        EXPECT_TRUE(b[1]->isVisible());
        EXPECT_LT(b[1]->getPositionY(), hidden);
        EXPECT_GT(b[1]->getPositionY(), shown);
        // Both banners must be gone before the next row, which expects exactly two.
        stepSeconds(9);
        EXPECT_TRUE(banners().empty());
    }
}

// The stored key is what silences the second call: the phase is the same both times.
TEST_F(GameSceneHudTest, SpecialNoticeOncePerInstallation) {
    board->currentPhase = 1;
    scene->phaseChanged();
    EXPECT_EQ(bannerTexts(), std::vector<std::string>{"SUPERNOVA UNLOCKED!"});
    EXPECT_TRUE(settings()->getBoolForKey("supernova_unlocked", false));
    // Long enough for the first banner to leave; otherwise its text would be found again below.
    stepSeconds(6);
    scene->phaseChanged();
    EXPECT_TRUE(bannerTexts().empty());
}

TEST_F(GameSceneHudTest, HandCollected) {
    // No hand on the board (it faded already): only the first-hand key.
    scene->handCollected();
    EXPECT_TRUE(settings()->getBoolForKey("first_hand_collected", false));
    EXPECT_EQ(fieldsOf(scene)._bonusPoints, 0);
    EXPECT_TRUE(bannerTexts().empty());

    board->spawnHand();
    ASSERT_TRUE(board->hand);
    scene->handCollected();
    EXPECT_FALSE(board->hand);
    EXPECT_GT(fieldsOf(scene)._bonusPoints, 0);
    // The board's own score is still zero, so the label shows the bonus alone, without waiting for
    // a score change.
    EXPECT_EQ(fieldsOf(scene)._scoreLabel->getString(), std::to_string(fieldsOf(scene)._bonusPoints));
    const std::vector<std::string> texts = bannerTexts();
    ASSERT_EQ(texts.size(), 1u);
    // rfind from position 0 can match only at the start, which makes this a prefix test; the
    // object's name after it is left open.
    EXPECT_EQ(texts[0].rfind("Object found: ", 0), 0u);
}

} // namespace
} // namespace play_test
