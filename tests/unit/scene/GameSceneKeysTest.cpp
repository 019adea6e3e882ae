// Keyboard play of the game scene, driven through the dispatcher: Space and Enter as the play icon
// and the trackpad (a press and release, a hold as the long press), the arrows as swipes of a
// halted flight, F held as the fast-forward button, P as pause and play, R as replay, and no key
// but the back key past an open overlay.
#include "tests/unit/scene/GameSceneTestSupport.h"

#include "screens/AdvancedSettingsOverlay.h"
#include "ui/OverlayManager.h"

namespace play_test {
namespace {

using Key = eng::EventKeyboard::KeyCode;

class GameSceneKeysTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        ASSERT_NE(launch(), nullptr);
    }
    static void key(Key code, bool pressed) {
        eng::EventKeyboard event(code, pressed);
        eng::Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    }
    static void press(Key code) {
        key(code, true);
        key(code, false);
    }
    // A flight halted by a held Space.
    void haltedFlight() {
        flyingRound();
        key(Key::KEY_SPACE, true);
        ASSERT_EQ(board->gameState, GameState::HaltRequested);
    }
};

TEST_F(GameSceneKeysTest, SpaceStartsTheGameThenLaunchesHaltsAndEndsTheTurn) {
    settings()->setIntegerForKey("tutorial_step", 6);
    press(Key::KEY_SPACE);
    EXPECT_TRUE(scene->isInGame());
    stepSeconds(0.5f);
    int* stopped = count("stoppedPlanets");
    for (Key k : {Key::KEY_SPACE, Key::KEY_ENTER}) {
        SCOPED_TRACE(k == Key::KEY_SPACE ? "space" : "enter");
        scene->restart(true);
        board->launchBlockedUntil = -1;
        press(k);
        EXPECT_EQ(board->gameState, GameState::LaunchRequested);
        for (int i = 0; i < 120 && board->gameState != GameState::Flight; ++i)
            step();
        ASSERT_EQ(board->gameState, GameState::Flight);
        key(k, true);
        EXPECT_EQ(board->gameState, GameState::HaltRequested);
        key(k, false);
        EXPECT_EQ(board->gameState, GameState::TurnEndRequested);
    }
    EXPECT_EQ(*stopped, 2);
}

TEST_F(GameSceneKeysTest, HoldingSpaceAfterTheHaltEndsTheTurnAfterASecond) {
    haltedFlight();
    int* stopped = count("stoppedPlanets");
    stepSeconds(0.9f);
    EXPECT_EQ(board->gameState, GameState::HaltRequested);
    EXPECT_EQ(*stopped, 0);
    stepSeconds(0.2f);
    EXPECT_NE(board->gameState, GameState::HaltRequested);
    EXPECT_EQ(*stopped, 1);
    key(Key::KEY_SPACE, false);
    EXPECT_EQ(*stopped, 1) << "the release after the long press does not end it again";
}

TEST_F(GameSceneKeysTest, ArrowsSwipeAHaltedFlightOneWaveEach) {
    const struct {
        Key arrow;
        eng::Vec2 impulse;
        int waves, wavesAfter;
        bool wavesEnabled;
        int state;        // after the arrow
        int afterRelease; // after Space is let go
    } cases[] = {
        {Key::KEY_UP_ARROW, {0, 1}, 3, 2, true, GameState::Flight, GameState::Flight},
        {Key::KEY_DOWN_ARROW, {0, -1}, 3, 2, true, GameState::Flight, GameState::Flight},
        {Key::KEY_RIGHT_ARROW, {1, 0}, 1, 0, true, GameState::Flight, GameState::Flight},
        {Key::KEY_LEFT_ARROW, {-1, 0}, 3, 2, true, GameState::Flight, GameState::Flight},
        // None left: the failure, and the turn ends, as a swipe's.
        {Key::KEY_LEFT_ARROW, {0, 0}, 0, 0, true, GameState::TurnEndRequested, GameState::TurnEndRequested},
        // Waves switched off (the lessons): an arrow does nothing; the release is a tap's.
        {Key::KEY_UP_ARROW, {0, 0}, 3, 3, false, GameState::HaltRequested, GameState::TurnEndRequested},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string((int)c.arrow) + " with " + std::to_string(c.waves) + " waves");
        haltedFlight();
        scene->setGravityWavesEnabled(c.wavesEnabled);
        board->setNumberOfGravityWaves(c.waves);
        const int flashes = boardSprites("assets/sprites/gravityWaveFail.png");
        press(c.arrow);
        EXPECT_EQ(board->getNumberGravityWaves(), c.wavesAfter);
        EXPECT_EQ(board->gameState, c.state);
        if (c.impulse != eng::Vec2(0, 0)) {
            for (GameItem* item : board->flyingItems)
                EXPECT_EQ(item->impulse, c.impulse);
        }
        if (c.waves == 0) {
            EXPECT_EQ(boardSprites("assets/sprites/gravityWaveFail.png"), flashes + 1);
        }
        key(Key::KEY_SPACE, false);
        EXPECT_EQ(board->gameState, c.afterRelease);
    }
    // A flight that is not halted is not swiped.
    flyingRound();
    press(Key::KEY_UP_ARROW);
    EXPECT_EQ(board->getNumberGravityWaves(), 3);
}

TEST_F(GameSceneKeysTest, HoldingFFastForwardsUntilReleasedEvenThroughAPause) {
    flyingRound();
    const float base = board->baseStepDuration;
    key(Key::KEY_F, true);
    EXPECT_TRUE(board->speedBoost);
    stepSeconds(1.f);
    EXPECT_LT(board->stepDuration, base);
    press(Key::KEY_P);
    ASSERT_TRUE(scene->isPaused());
    key(Key::KEY_F, false);
    EXPECT_FALSE(board->speedBoost);
    EXPECT_EQ(board->stepDuration, base);
}

TEST_F(GameSceneKeysTest, PPausesAndResumesAndRReplays) {
    startRound();
    press(Key::KEY_P);
    EXPECT_TRUE(scene->isPaused());
    EXPECT_TRUE(settings()->getBoolForKey("has_unfinished_game", false)) << "a pause saves the round";
    press(Key::KEY_P);
    EXPECT_FALSE(scene->isPaused());
    EXPECT_FALSE(settings()->getBoolForKey("has_unfinished_game", true));

    press(Key::KEY_R);
    EXPECT_EQ(board->getLifes(), board->getMaxLifes()) << "R does nothing in a running round";
    board->setScore(40, false);
    press(Key::KEY_P);
    press(Key::KEY_R);
    EXPECT_FALSE(scene->isPaused());
    EXPECT_EQ(board->getScore(), 0) << "R on the pause screen replays";

    scene->makeGameOver();
    ASSERT_TRUE(scene->isGameOver());
    press(Key::KEY_SPACE);
    press(Key::KEY_P);
    EXPECT_TRUE(scene->isGameOver()) << "Space and P do nothing on the game-over screen";
    press(Key::KEY_R);
    EXPECT_FALSE(scene->isGameOver());
}

TEST_F(GameSceneKeysTest, AnOpenOverlayTakesNoKeyButTheBackKey) {
    OverlayManager::getInstance()->pushBack(AdvancedSettingsOverlay::create());
    step();
    press(Key::KEY_SPACE);
    EXPECT_FALSE(scene->isInGame());
    press(Key::KEY_BACK);
    EXPECT_EQ(OverlayManager::getInstance()->getNumberOfStackedOverlays(), 0);
    press(Key::KEY_SPACE);
    EXPECT_TRUE(scene->isInGame());
}

} // namespace
} // namespace play_test
