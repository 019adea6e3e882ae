// Touch input of the game scene, driven through the dispatcher: launch, lock-out, halt, swipes by
// axis, taps, the long press, fast-forward and the pause button's circle.
#include "tests/unit/scene/GameSceneTestSupport.h"

#include "Classes/Game/Phases.h"

namespace play_test {
namespace {

// The tests put fingers down and lift them at points taken from the scene's own sprites, step time
// by hand, and read the board's gameState, the counted events and the pictures on the board. Where
// the finger lands, how far it has moved at the lift and how long it stayed decide the outcome.
// These two pictures tell an answered swipe from one made with no wave left.
const char* const kWaveEffect = "assets/sprites/gravityWaveEffect.png";
const char* const kFailFlash = "assets/sprites/gravityWaveFail.png";

// Only launches the scene; each test starts its own round, in orbit or in flight, because the same
// touch means a launch in one and a halt in the other.
class GameSceneInputTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        ASSERT_NE(launch(), nullptr);
    }
};

TEST_F(GameSceneInputTest, TouchInTheSwipeAreaLaunchesUnlessInsideTheLockOut) {
    struct Case {
        const char* name;
        double blockedFor; // seconds of lock-out still ahead of the board's clock
        int expected;
    };
    const Case cases[] = {
        {"free", -0.01, GameState::LaunchRequested},
        {"locked out for 0.2 s more", 0.2, GameState::Orbit},
    };
    startRound();
    for (const Case& c : cases) {
        board->gameState = GameState::Orbit;
        // The lock-out is a moment on the board's clock, not a duration, so the offset is added to
        // elapsedTime: -0.01 has just passed, 0.2 is still to come.
        board->launchBlockedUntil = static_cast<float>(board->elapsedTime + c.blockedFor);
        eng::Touch* t = down(trackpadCentre());
        EXPECT_EQ(board->gameState, c.expected) << c.name;
        board->gameState = GameState::Orbit; // the lift must not end a turn
        up(t, trackpadCentre());
    }
}

// The finger's travel decides: up to 50 points is a tap and ends the turn, more is a swipe along
// its longer axis. A swipe spends one wave and sends the items off again. At exactly 45 degrees
// neither axis wins, so the effect shows but no wave is spent and the turn goes on.
TEST_F(GameSceneInputTest, ReleaseAfterAHaltSwipesTapsOrFails) {
    struct Case {
        const char* name;
        eng::Vec2 from, to;   // offsets from the trackpad's centre
        bool haltByThisTouch; // else the board is halted already and the finger starts elsewhere
        bool wavesEnabled;
        int waves;
        eng::Vec2 impulse; // (0, 0): nothing redirected
        int wavesAfter;
        bool turnEnds;
        const char* effect; // picture flashed on the board, or nullptr
        float rotation;
    };
    const eng::Vec2 c0(0, 0);
    // Only the difference between the two offsets sets the direction: from (-240, 250) to (-20,
    // 250) is 220 points to the right, whichever end lies in the swipe area.
    const Case cases[] = {
        {"exactly 50 points is a tap", c0, {0, 50}, true, true, 3, {0, 0}, 3, true, nullptr, 0},
        {"51 points up redirects up", c0, {0, 51}, true, true, 3, {0, 1}, 2, false, kWaveEffect, 0},
        {"down", c0, {0, -80}, true, true, 3, {0, -1}, 2, false, kWaveEffect, 180},
        {"right", c0, {80, 0}, true, true, 3, {1, 0}, 2, false, kWaveEffect, 90},
        {"left", c0, {-80, 0}, true, true, 3, {-1, 0}, 2, false, kWaveEffect, -90},
        {"45 degrees redirects nothing and spends nothing",
         c0,
         {60, 60},
         true,
         true,
         3,
         {0, 0},
         3,
         false,
         kWaveEffect,
         0},
        {"starts outside, ends inside",
         {-240, 250},
         {-20, 250},
         false,
         true,
         3,
         {1, 0},
         2,
         false,
         kWaveEffect,
         90},
        {"starts inside, ends outside",
         {-20, 250},
         {-240, 250},
         true,
         true,
         3,
         {-1, 0},
         2,
         false,
         kWaveEffect,
         -90},
        {"waves disabled: a swipe ends the turn like a tap",
         c0,
         {0, 120},
         true,
         false,
         3,
         {0, 0},
         3,
         true,
         nullptr,
         0},
        {"no wave left: failure flash, turn ends",
         c0,
         {0, 120},
         true,
         true,
         0,
         {0, 0},
         0,
         true,
         kFailFlash,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flyingRound();
        scene->setGravityWavesEnabled(c.wavesEnabled);
        board->setNumberOfGravityWaves(c.waves);
        // Counted anew for each row, since the expectation below is for one release.
        int* stopped = count("stoppedPlanets");
        const eng::Vec2 from = trackpadCentre() + c.from, to = trackpadCentre() + c.to;
        // A finger landing in the swipe area would halt the flight itself, so a row that claims an
        // earlier halt must start outside it.
        ASSERT_FALSE(scene->getSwipeArea().containsPoint(from) && !c.haltByThisTouch);
        // Stands in for the earlier halt, because a touch outside the area does not ask for one.
        if (!c.haltByThisTouch) board->gameState = GameState::HaltRequested;
        eng::Touch* t = down(from);
        ASSERT_EQ(board->gameState, GameState::HaltRequested);
        step(); // the board freezes its items
        up(t, to);

        EXPECT_EQ(board->getNumberGravityWaves(), c.wavesAfter);
        EXPECT_EQ(board->gameState == GameState::TurnEndRequested, c.turnEnds);
        // A tap sends the event at the lift. The row with no wave left also ends the turn, but has
        // not sent it by this point.
        EXPECT_EQ(*stopped, c.turnEnds && !c.effect ? 1 : 0);
        if (c.impulse == eng::Vec2(0, 0)) {
            // The 45-degree row belongs here too: its turn has not ended, yet the items must not
            // fly on.
            EXPECT_NE(board->gameState, GameState::Flight);
        } else {
            EXPECT_EQ(board->gameState, GameState::Flight);
            for (const GameItem* item : board->flyingItems)
                EXPECT_EQ(item->impulse, c.impulse);
        }
        // This compares pointers, not text, so rows must name the shared constants rather than
        // repeat the path.
        EXPECT_EQ(boardSprites(kWaveEffect), c.effect == kWaveEffect ? 1 : 0);
        EXPECT_EQ(boardSprites(kFailFlash), c.effect == kFailFlash ? 1 : 0);
        if (c.effect) {
            // Degrees clockwise from up: right is 90, down 180, left -90.
            EXPECT_FLOAT_EQ(lastBoardSprite(c.effect)->getRotation(), c.rotation);
        }
        stepSeconds(1.2f); // the effect removes itself
        EXPECT_EQ(boardSprites(kWaveEffect) + boardSprites(kFailFlash), 0);
    }
}

// The checks at 0.95 s and 1.05 s close in on the one-second limit from both sides, with the
// finger never lifted in between.
TEST_F(GameSceneInputTest, HeldFingerEndsTheTurnAfterOneSecond) {
    flyingRound();
    int* stopped = count("stoppedPlanets");
    eng::Touch* t = down(trackpadCentre());
    stepSeconds(0.95f);
    EXPECT_EQ(board->gameState, GameState::HaltRequested);
    EXPECT_EQ(*stopped, 0);
    stepSeconds(0.1f);
    EXPECT_EQ(*stopped, 1);
    // Only the halt is ruled out, since the board may have moved on from the turn's end during
    // these steps.
    EXPECT_NE(board->gameState, GameState::HaltRequested);
    up(t, trackpadCentre()); // lifting later changes nothing more
    EXPECT_EQ(*stopped, 1);
}

TEST_F(GameSceneInputTest, FastForwardSpeedsUpWhileHeldAndNeverLaunches) {
    startRound();
    // Read before the press, which shrinks the button to 0.7 of this.
    const float rest = fieldsOf(scene)._forwardButton->getScale();
    eng::Touch* t = down(fieldsOf(scene)._forwardButton->getPosition());
    EXPECT_TRUE(board->speedBoost);
    EXPECT_FLOAT_EQ(fieldsOf(scene)._forwardButton->getScale(), 0.7f * rest);
    stepSeconds(0.5f);
    EXPECT_LT(board->stepDuration, board->baseStepDuration);
    up(t, fieldsOf(scene)._forwardButton->getPosition());
    EXPECT_FALSE(board->speedBoost);
    // The press and lift happened in orbit, where a touch in the swipe area would have launched.
    EXPECT_EQ(board->gameState, GameState::Orbit);
    // The board's own listener still saw the lift and restored the step.
    EXPECT_FLOAT_EQ(board->stepDuration, board->baseStepDuration);
    // The button grows back over time, so its size is checked only after the animation.
    stepSeconds(0.4f);
    EXPECT_FLOAT_EQ(fieldsOf(scene)._forwardButton->getScale(), rest);
}

// The finger on the fast-forward button can stop being held while the round does not run (the
// back key pauses it, leaving the application cancels the touch): the round must not stay boosted.
TEST_F(GameSceneInputTest, FastForwardLetGoWhileNotRunningLeavesNoBoost) {
    for (bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "touch cancelled" : "lifted after the back key");
        startRound();
        const eng::Vec2 button = fieldsOf(scene)._forwardButton->getPosition();
        eng::Touch* t = down(button);
        stepSeconds(0.5f);
        ASSERT_LT(board->stepDuration, board->baseStepDuration);
        if (cancelled) {
            // This path does not go through up(), so the test gives up its reference to the touch
            // itself.
            dispatch(eng::EventTouch::EventCode::CANCELLED, t);
            t->release();
        } else {
            // The false makes this the key's release, and that alone is enough to pause the round.
            eng::EventKeyboard released(eng::EventKeyboard::KeyCode::KEY_BACK, false);
            eng::Director::getInstance()->getEventDispatcher()->dispatchEvent(&released);
            ASSERT_TRUE(scene->isPaused());
            up(t, button);
            // The round is resumed so that the checks below cover running play as well as the
            // moment of the lift.
            send("startGame");
            tap(fieldsOf(scene)._playButton->getPosition());
            ASSERT_FALSE(scene->isPaused());
        }
        EXPECT_FALSE(board->speedBoost);
        // Time for a leftover boost to shorten the step again, as the half second at the start of
        // the row did.
        stepSeconds(0.5f);
        EXPECT_FLOAT_EQ(board->stepDuration, board->baseStepDuration);
        EXPECT_FLOAT_EQ(fieldsOf(scene)._forwardButton->getScale(), fieldsOf(scene)._forwardScale);
    }
}

// A restart must replace both durations. The base counts as much as the current step, because
// letting go of fast-forward restores the step from it.
TEST_F(GameSceneInputTest, NewRoundOrbitsAtTheFirstPhasesStep) {
    startRound();
    board->stepDuration = 0.05f; // as a held fast-forward leaves it
    scene->restart(true);
    EXPECT_FLOAT_EQ(board->stepDuration, Phases::getInstance()->getPhaseForScore(0).turnTime);
    EXPECT_FLOAT_EQ(board->baseStepDuration, board->stepDuration);
}

TEST_F(GameSceneInputTest, PauseButtonAnswersWithinOnePointSevenWidths) {
    startRound();
    // The width as drawn, with the button's scale included. The taps go straight down from the
    // centre, at 0, 1.6 and 1.8 of these widths, either side of the 1.7 limit.
    const float w = fieldsOf(scene)._pauseButton->getBoundingBox().size.width;
    for (float widths : {0.f, 1.6f, 1.8f}) {
        SCOPED_TRACE(widths);
        // The row before may have paused the round, and a paused round would make the next result
        // meaningless.
        scene->setPause(false);
        tap(fieldsOf(scene)._pauseButton->getPosition() - eng::Vec2(0, widths * w));
        EXPECT_EQ(scene->isPaused(), widths < 1.7f);
    }
    // The last tap missed, so this flag dates from an earlier row: setPause(false) does not clear
    // it, whereas the play button does.
    EXPECT_TRUE(settings()->getBoolForKey("has_unfinished_game", false)) << "pausing saves the round";
}

// The same trackpad tap is made before and after resuming; that it launches the second time shows
// the pause was what held it back.
TEST_F(GameSceneInputTest, PausedRoundIgnoresTheSwipeAreaAndResumesWithThePlayButton) {
    startRound();
    tap(fieldsOf(scene)._pauseButton->getPosition());
    ASSERT_TRUE(scene->isPaused());
    EXPECT_TRUE(showsPicture(fieldsOf(scene)._pauseButton, "assets/sprites/icon_back.png"));
    tap(trackpadCentre());
    EXPECT_EQ(board->gameState, GameState::Orbit);
    tap(fieldsOf(scene)._playButton->getPosition());
    EXPECT_FALSE(scene->isPaused());
    EXPECT_TRUE(showsPicture(fieldsOf(scene)._pauseButton, "assets/sprites/pauseIcon.png"));
    // The default is the opposite of what is expected, so a key that was never written fails here.
    EXPECT_FALSE(settings()->getBoolForKey("has_unfinished_game", true));
    tap(trackpadCentre());
    EXPECT_EQ(board->gameState, GameState::LaunchRequested);
}

TEST_F(GameSceneInputTest, TouchEndingOnTheScoreShowsThePhaseBanner) {
    startRound();
    // Lets the round's own phase label go, so that the count starts from zero.
    stepSeconds(3);
    auto phaseLabels = [this] {
        int n = 0;
        for (eng::Node* child : scene->getGameLayer()->getChildren())
            if (auto* label = dynamic_cast<eng::Label*>(child); label && label->getString() == "Phase 1") ++n;
        return n;
    };
    ASSERT_EQ(phaseLabels(), 0);
    // The finger goes down on the trackpad and only the lift is on the score, so it is the end
    // point that counts.
    swipe(trackpadCentre(), fieldsOf(scene)._scoreLabel->getPosition());
    EXPECT_EQ(phaseLabels(), 1);
}

} // namespace
} // namespace play_test
