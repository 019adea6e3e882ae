// The game flow of the scene: title menu and game slides, the back key, start bonuses, tutorial
// gating, the background, and the rating prompt.
#include "tests/unit/scene/GameSceneTestSupport.h"

#include "Classes/Data/EventCollector.h"
#include "Classes/Data/Unlockables.h"
#include "screens/TitleMenuView.h"
#include "ui/MessageOverlay.h"
#include "ui/OverlayManager.h"
#include "ui/UIButton.h"
#include "ui/OverlayView.h"
#include "vnd/Links.h"

namespace play_test {
namespace {

class GameSceneFlowTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        GameScene::endApplication = [this] { ++ended; };
        recordLinks();
    }
    // The links the game opens, recorded (again after a relaunch, which resets the registry).
    void recordLinks() {
        eng::NativeCallRegistry::getInstance()->registerStaticMethod(
            vnd::Links::kClassName, "openLink", vnd::Links::kOpenSignature,
            [this](const std::vector<eng::NativeValue>& args) {
                opened.push_back(std::get<std::string>(args.at(0)));
                return eng::NativeValue{};
            });
    }
    void TearDown() override {
        GameScene::endApplication = [] { eng::Director::getInstance()->end(); };
        PlayTest::TearDown();
    }
    static void back() {
        eng::EventKeyboard released(eng::EventKeyboard::KeyCode::KEY_BACK, false);
        eng::Director::getInstance()->getEventDispatcher()->dispatchEvent(&released);
    }
    static int overlays() { return OverlayManager::getInstance()->getNumberOfStackedOverlays(); }
    int floatingLabels(const std::string& text) const {
        int n = 0;
        for (eng::Node* child : scene->getGameLayer()->getChildren())
            if (auto* label = dynamic_cast<eng::Label*>(child); label && label->getString() == text) ++n;
        return n;
    }

    // How often the game asked to end the application; compared with exact counts, so a second
    // request would be noticed.
    int ended = 0;
    std::vector<std::string> opened;
};

TEST_F(GameSceneFlowTest, StartGameSlidesTheGameInAndTheRoundSurvivesAVisitToTheMenu) {
    ASSERT_NE(launch(), nullptr);
    EXPECT_FALSE(scene->isInGame());
    EXPECT_TRUE(scene->isPaused());
    EXPECT_EQ(scene->getGameLayer()->getPosition(), eng::Vec2(540, 0));
    startRound();
    EXPECT_TRUE(scene->isInGame());
    EXPECT_FALSE(scene->isPaused());
    EXPECT_EQ(scene->getGameLayer()->getPosition(), eng::Vec2(0, 0));
    EXPECT_EQ(scene->getTitleMenu()->getPosition(), eng::Vec2(-540, 0));
    EXPECT_FALSE(scene->getTitleMenu()->isVisible()) << "off-screen, it draws nothing";

    board->setScore(40, true);
    back();
    stepSeconds(0.5f);
    EXPECT_FALSE(scene->isInGame());
    EXPECT_EQ(scene->getTitleMenu()->getPosition(), eng::Vec2(0, 0));
    EXPECT_TRUE(scene->getTitleMenu()->isVisible());
    EXPECT_FALSE(scene->getGameLayer()->isVisible());
    send("startGame");
    stepSeconds(0.5f);
    EXPECT_FLOAT_EQ(board->getScore(), 40.f) << "entering again shows the round as it was left";
    EXPECT_TRUE(scene->getGameLayer()->isVisible());
    EXPECT_TRUE(scene->isPaused());
}

// Without GL no picture of the menu can be made, and the menu must stand where a drawing run puts
// it all the same: out of the way as soon as the game slides in, in its place as soon as it slides
// back, so that a tap during either slide meets it there (a recorded round plays alike anywhere).
TEST_F(GameSceneFlowTest, TheMenuStandsInItsPlaceDuringTheSlidesAndATapThenMeetsItThere) {
    ASSERT_NE(launch(), nullptr);
    settings()->setIntegerForKey("tutorial_step", 6);
    tap(scene->getTitleMenu()->getPlayIcon()->getPosition());
    stepSeconds(0.1f);
    EXPECT_EQ(scene->getTitleMenu()->getPosition(), eng::Vec2(-540, 0));
    EXPECT_FALSE(scene->getTitleMenu()->isVisible());
    stepSeconds(0.4f);
    back();
    stepSeconds(0.1f);
    EXPECT_FALSE(scene->isInGame());
    EXPECT_EQ(scene->getTitleMenu()->getPosition(), eng::Vec2(0, 0));
    EXPECT_FALSE(scene->getTitleMenu()->isVisible()) << "shown when the slide has brought it";
    tap(scene->getTitleMenu()->getPlayIcon()->getPosition());
    stepSeconds(0.5f);
    EXPECT_TRUE(scene->isInGame()) << "the tap met the play icon";
    EXPECT_EQ(scene->getChildByTag(GameScene::kMenuPictureTag), nullptr)
        << "the stand-in went with its slide";
}

TEST_F(GameSceneFlowTest, TheFirstRoundsLivesArriveAsAGainAndSpin) {
    // The built scene has shown no lives yet (the round prepared behind the menu is set up before
    // the scene runs), so the first round's lives are a gain: the indicator spins once.
    ASSERT_NE(startRound(), nullptr);
    stepSeconds(0.2f);
    EXPECT_FLOAT_EQ(fieldsOf(scene)._livesSprite->getRotation(), 360.f);
    EXPECT_EQ(fieldsOf(scene)._shownLives, board->getLifes());
    EXPECT_EQ(floatingLabels("+1"), 0) << "set up at score 0, silently";
}

TEST_F(GameSceneFlowTest, TheTitleMenusPlayIconStartsTheGame) {
    ASSERT_NE(launch(), nullptr);
    settings()->setIntegerForKey("tutorial_step", 6);
    tap(scene->getTitleMenu()->getPlayIcon()->getPosition());
    stepSeconds(0.5f);
    EXPECT_TRUE(scene->isInGame());
    EXPECT_FALSE(fieldsOf(scene)._restartOnStart) << "the prepared round was replaced by a new one";
    EXPECT_EQ(scene->getGameLayer()->getPosition(), eng::Vec2(0, 0));
}

TEST_F(GameSceneFlowTest, BackKey) {
    ASSERT_NE(launch(), nullptr);

    // An overlay open: only it closes, on the menu and in a round alike.
    for (bool inGame : {false, true}) {
        SCOPED_TRACE(inGame);
        if (inGame) startRound();
        OverlayManager::getInstance()->pushBack(OverlayView::create());
        ASSERT_EQ(overlays(), 1);
        back();
        EXPECT_EQ(overlays(), 0);
        EXPECT_EQ(scene->isInGame(), inGame);
        EXPECT_EQ(scene->isPaused(), !inGame) << "nothing else happens";
        EXPECT_EQ(ended, 0);
        stepSeconds(1);
    }

    // A running round: saved, paused, back to the menu.
    ASSERT_FALSE(settings()->getBoolForKey("has_unfinished_game", false));
    back();
    EXPECT_TRUE(settings()->getBoolForKey("has_unfinished_game", false));
    EXPECT_TRUE(scene->isPaused());
    EXPECT_FALSE(scene->isInGame());
    EXPECT_EQ(ended, 0);

    // On the title menu: the application ends.
    back();
    EXPECT_EQ(ended, 1);
}

// The paused round's buttons stay where they are in the game layer, one screen to the right while
// the menu shows: a tap on the menu where the replay button sits in play restarts nothing.
TEST_F(GameSceneFlowTest, TapOnTheTitleMenuNeverReachesThePausedRoundsButtons) {
    ASSERT_NE(launch(), nullptr);
    startRound();
    board->setScore(40, true);
    back();
    stepSeconds(0.5f);
    ASSERT_TRUE(scene->isPaused());
    tap(fieldsOf(scene)._replayButton->getPosition());
    EXPECT_FLOAT_EQ(board->getScore(), 40.f);
    EXPECT_TRUE(scene->isPaused());
    EXPECT_FALSE(scene->isInGame());
}

TEST_F(GameSceneFlowTest, BackKeyAfterGameOverReturnsWithoutSaving) {
    ASSERT_NE(launch(), nullptr);
    startRound();
    scene->makeGameOver();
    settings()->setBoolForKey("has_unfinished_game", false);
    back();
    EXPECT_FALSE(scene->isInGame());
    EXPECT_FALSE(settings()->getBoolForKey("has_unfinished_game", false));
}

// A closing overlay still covers the screen while it slides out: a tap then reaches neither the
// round's swipe area nor the title menu's play icon beneath it.
TEST_F(GameSceneFlowTest, TapDuringAnOverlaysSlideOutLaunchesNothing) {
    ASSERT_NE(launch(), nullptr);
    for (bool inGame : {false, true}) {
        SCOPED_TRACE(inGame ? "in a round, on the trackpad" : "on the title menu, on the play icon");
        if (inGame) startRound();
        const eng::Vec2 target =
            inGame ? trackpadCentre() : scene->getTitleMenu()->getPlayIcon()->getPosition();
        auto launched = [&] { return inGame ? board->gameState != GameState::Orbit : scene->isInGame(); };
        OverlayManager::getInstance()->pushBack(OverlayView::create());
        stepSeconds(0.5f);
        OverlayManager::getInstance()->popBack();
        step(3);
        tap(target);
        EXPECT_FALSE(launched());
        stepSeconds(0.5f); // the overlay is gone
        tap(target);
        EXPECT_TRUE(launched()) << "the same tap works once nothing covers it";
        stepSeconds(0.5f);
    }
}

TEST_F(GameSceneFlowTest, StartBonuses) {
    struct Case {
        const char* name;
        std::vector<int> unlocked;
        std::vector<int> events;
        int previousScore;
        int extraLives; // over the board's maximum; -1: exactly 4
        int bonus;
    };
    const Case cases[] = {
        {"nothing", {}, {}, 0, 0, 0},
        {"unlockables 0 and 2", {0, 2}, {}, 0, 2, 0},
        {"unlockables 0 and 2 with event 6", {0, 2}, {6}, 0, -1, 0},
        {"event 0 alone", {}, {0}, 0, 0, 100},
        {"unlockable 5 with 1239", {5}, {}, 1239, 0, 123},
        {"unlockable 4 and event 2", {4}, {2}, 0, 0, 400},
    };
    ASSERT_NE(launch(), nullptr);
    startRound();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Unlockables* unlockables = Unlockables::getInstance();
        for (int i = 0; i < 6; ++i)
            unlockables->setUnlocked(i, false);
        for (int i : c.unlocked)
            unlockables->setUnlocked(i, true);
        unlockables->setPreviousScore(c.previousScore);
        EventCollector* events = EventCollector::getInstance();
        events->_activeEvents.clear();
        for (int id : c.events)
            events->_activeEvents.push_back({id, 5});
        stepSeconds(2.5f); // earlier labels are gone

        scene->restart(true);
        EXPECT_EQ(board->getLifes(), c.extraLives < 0 ? 4 : board->getMaxLifes() + c.extraLives);
        EXPECT_EQ(fieldsOf(scene)._bonusPoints, c.bonus);
        EXPECT_EQ(fieldsOf(scene)._scoreLabel->getString(), std::to_string(c.bonus));
        EXPECT_EQ(floatingLabels(std::string("+").append(std::to_string(c.bonus))), c.bonus > 0 ? 1 : 0);
        for (const auto& tracker : events->_activeEvents)
            EXPECT_EQ(tracker.gamesLeft, 4) << "a started round counts one game off";
    }
}

TEST_F(GameSceneFlowTest, TutorialGatingAtStepFour) {
    struct Case {
        int highScore;
        bool wavesEnabled;
        int tutorialStep;
    };
    for (const Case& c : {Case{149, false, 4}, Case{150, true, 5}}) {
        SCOPED_TRACE(c.highScore);
        settings()->setIntegerForKey("high_score", c.highScore);
        settings()->setIntegerForKey("tutorial_step", 4);
        settings()->flush();
        ASSERT_NE(relaunch(), nullptr);
        startRound(4);
        EXPECT_EQ(scene->areGravityWavesDisabled(), !c.wavesEnabled);
        for (eng::Sprite* icon : fieldsOf(scene)._gravityWaveIcons)
            EXPECT_EQ(icon->isVisible(), c.wavesEnabled);
        EXPECT_EQ(scene->getTutorialStep(), c.tutorialStep);
        EXPECT_EQ(fieldsOf(scene)._tutorialNodes.empty(), !c.wavesEnabled)
            << "no lesson text without the step-5 lesson";
        // Lessons done: eight planets around the centre and the first hand between 80 and 179.
        EXPECT_EQ(board->occupancy.size(), 8u);
        EXPECT_GE(fieldsOf(scene)._nextHandScore, 80);
        EXPECT_LE(fieldsOf(scene)._nextHandScore, 179);
    }
}

TEST_F(GameSceneFlowTest, BackgroundOnTheMenuSavesThePreparedRoundWithoutPausingAgain) {
    ASSERT_NE(launch(), nullptr);
    send("leavesApp");
    EXPECT_TRUE(settings()->getBoolForKey("has_unfinished_game", false));
    EXPECT_FALSE(fieldsOf(scene)._dimmer->isVisible())
        << "the prepared round is flagged paused, not paused again";

    startRound();
    send("leavesApp");
    EXPECT_TRUE(scene->isPaused());
    EXPECT_TRUE(fieldsOf(scene)._dimmer->isVisible());
}

// The first case meets every condition and each later one breaks exactly one of them. The numbers
// sit on the limits: a high score of 1200 is enough and 1199 is not, event 3 is enough and event 2
// is not.
TEST_F(GameSceneFlowTest, RatingPromptOnlyWhenAllFourConditionsHoldAndOnlyOnce) {
    struct Case {
        const char* name;
        bool rated, shown;
        int highScore, eventId;
        bool prompt;
    };
    const Case cases[] = {
        {"all hold", false, false, 1200, 3, true},      {"already rated", true, false, 1200, 3, false},
        {"already shown", false, true, 1200, 3, false}, {"high score 1199", false, false, 1199, 3, false},
        {"event 2", false, false, 1200, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All four values are written in each pass, since a prompt that was shown leaves its own
        // flag set for the cases after it.
        settings()->setBoolForKey("app_rated", c.rated);
        settings()->setBoolForKey("app_rated_message_shown", c.shown);
        settings()->setIntegerForKey("high_score", c.highScore);
        settings()->setIntegerForKey("event_current_id", c.eventId);
        settings()->flush();
        ASSERT_NE(relaunch(), nullptr);
        // Makes sure the stored event was really taken up; otherwise a missing prompt could have
        // the wrong cause.
        ASSERT_EQ(EventCollector::getInstance()->_currentEvent.eventId, c.eventId);
        ASSERT_EQ(overlays(), c.prompt ? 1 : 0);
        if (!c.prompt) continue;
        EXPECT_EQ(OverlayManager::getInstance()->getTopOverlay()->getTag(), GameScene::RATING_DIALOG_TAG);
        EXPECT_TRUE(settings()->getBoolForKey("app_rated_message_shown", false));
        OverlayManager::getInstance()->popBack();
        stepSeconds(1);
        // Only the flag set by the prompt differs from the launch before, so it alone keeps the
        // second launch quiet.
        ASSERT_NE(relaunch(), nullptr);
        EXPECT_EQ(overlays(), 0) << "shown at most once";
    }
}

// The rating dialog's two buttons, tapped on screen: "No thanks" only closes it; "Rate Now" opens
// the store page, remembers the rating and credits the points.
TEST_F(GameSceneFlowTest, RatingDialogAnswers) {
    // Declining runs first, since accepting sets app_rated, which would suppress the dialog in a
    // later pass.
    for (bool rate : {false, true}) {
        SCOPED_TRACE(rate ? "Rate Now" : "No thanks");
        settings()->setBoolForKey("app_rated_message_shown", false);
        settings()->setIntegerForKey("high_score", 1500);
        settings()->setIntegerForKey("event_current_id", 4);
        settings()->flush();
        opened.clear();
        ASSERT_NE(relaunch(), nullptr);
        recordLinks();
        // The cast gives null when the overlay on top is of another type, and the assertion then
        // stops before the dialog is used.
        auto* dialog = dynamic_cast<MessageOverlay*>(OverlayManager::getInstance()->getTopOverlay());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getTitleLabel()->getString(), "Ruviz Ezovav");
        EXPECT_EQ(dialog->getTextLabel()->getString(),
                  "Enjoying Lumora? Would you like to rate Lumora? (+10.000 Event points)");
        ASSERT_EQ(dialog->getButtons().size(), 2u);
        EventCollector* events = EventCollector::getInstance();
        // Points and events are noted before the tap, because the credit is judged by what
        // changed.
        const uint32_t before = events->_eventPoints;
        // Started and active events are added up, so an event that moves from one list to the
        // other does not count as bought.
        const size_t startedBefore = events->_startedEvents.size() + events->_activeEvents.size();
        stepSeconds(1); // the dialog has dropped in

        UIButton* button = dialog->getButtons().at(rate ? 1 : 0);
        EXPECT_EQ(button->getLabel()->getString(), rate ? "Rate Now" : "No thanks");
        // The centre is the box's origin plus half its size, taken in the button's own coordinates
        // and converted to the screen for the tap.
        const eng::Rect box = button->getBoundingBox();
        tap(button->convertToWorldSpace(box.origin +
                                        eng::Vec2(0.5f * box.size.width, 0.5f * box.size.height)));
        EXPECT_EQ(overlays(), 0);
        // Declining must leave app_rated false: closing the dialog is not an answer that counts as
        // a rating.
        EXPECT_EQ(settings()->getBoolForKey("app_rated", false), rate);
        if (!rate) {
            EXPECT_TRUE(opened.empty());
            EXPECT_EQ(events->_eventPoints, before);
            continue;
        }
        // Comparing the whole list also proves that the link was opened once and no other link
        // with it.
        EXPECT_EQ(opened, std::vector<std::string>{vnd::Links::getStorePageURL()});
        EXPECT_NE(opened.front().find("details?id="), std::string::npos);
        // The points either sit in the balance or bought events.
        EXPECT_TRUE(events->_eventPoints > before ||
                    events->_startedEvents.size() + events->_activeEvents.size() > startedBefore);
    }
}

} // namespace
} // namespace play_test
