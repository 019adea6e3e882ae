// The title menu as the player meets it: its texts from the settings store, its unlockable
// pictures, and taps injected through the touch dispatcher, which open the screens, start the
// game or ask the game service for the leaderboard.
#include "tests/unit/ui/UITestSupport.h"

#include "Classes/Data/EventCollector.h"
#include "Classes/Data/ObjectsCollector.h"
#include "Classes/Data/Ranks.h"
#include "Classes/Data/Unlockables.h"
#include "engine/store/NativeCallRegistry.h"
#include "engine/store/UserDefault.h"
#include "engine/render/SpriteFrameCache.h"
#include "screens/AdvancedSettingsOverlay.h"
#include "screens/EventCollectorOverlay.h"
#include "screens/ObjectsOverlay.h"
#include "screens/TitleMenuView.h"
#include "screens/UnlockableInfoOverlay.h"
#include "ui/StarsUI.h"
#include "vnd/GameCenter.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

// Runs the title menu on windows of different sizes and checks its texts, pictures, layout and
// reactions to taps. launch() prepares what one run of the game needs: the store path, the sprite
// sheets, the tables, recorders for the game service and a presenter for overlays. buildMenu()
// then creates the menu, which reads the store at that moment, so a test writes its keys between
// the two calls. Results are read from the overlay stack, the logged calls and the events sent.
// Tests with several cases launch and tear down once per case.
class TitleMenuTest : public uitest::UITest {
protected:
    // Replaces the base's set-up, so nothing is started until a test calls launch() with the
    // window it wants. Each test here does that first.
    void SetUp() override {}
    // A fresh process on a window of this size, with the game's sheets and an empty store.
    void launch(const eng::Size& window = eng::Size(540, 960)) {
        start(window);
        // Has to come before the init() calls below, since the progression tables load what the
        // store holds.
        eng::UserDefault::setStorePath(folder.file("settings.sqlite"));
        auto* frames = eng::SpriteFrameCache::getInstance();
        // The sheets must be loaded before the menu is built, and shows() later looks up its
        // frames by name in the same cache.
        for (const char* sheet :
             {"assets/menu.plist", "assets/sprites/tiles.plist", "assets/sprites/hud.plist"})
            frames->addSpriteFramesWithFile(sheet);
        Ranks::getInstance()->init();
        Unlockables::getInstance()->init();
        EventCollector::getInstance()->init();
        ObjectsCollector::getInstance()->init();
        auto* registry = eng::NativeCallRegistry::getInstance();
        registry->registerStaticMethod(vnd::GameCenter::kClassName, "isloggedIn",
                                       vnd::GameCenter::kBoolSignature,
                                       [this](const std::vector<eng::NativeValue>&) {
                                           calls.push_back("isloggedIn");
                                           // Answers with the flag's value at the time of the
                                           // call, so a test may set loggedIn after launch().
                                           return eng::NativeValue{loggedIn};
                                       });
        registry->registerStaticMethod(vnd::GameCenter::kClassName, "login", vnd::GameCenter::kVoidSignature,
                                       [this](const std::vector<eng::NativeValue>&) {
                                           calls.push_back("login");
                                           // From here on the service reports itself as logged in,
                                           // as it would after a real login.
                                           loggedIn = true;
                                           return eng::NativeValue{};
                                       });
        registry->registerStaticMethod(
            vnd::GameCenter::kClassName, "showLeaderboard", vnd::GameCenter::kStringSignature,
            [this](const std::vector<eng::NativeValue>& args) {
                // Expects one string, the name of the board. Both at() and std::get throw if the
                // argument is missing or of another type, so a wrong call cannot go unnoticed.
                calls.push_back("showLeaderboard " + std::get<std::string>(args.at(0)));
                return eng::NativeValue{};
            });
        OverlayManagerView::isGlobalZ = false;
        presenter = OverlayManagerView::create();
        scene->addChild(presenter, 500);
        OverlayManager::getInstance()->setOverlayManagerView(presenter);
    }
    // Tests that loop over cases have already run the base's tear-down themselves, so it runs once
    // more here and has to cope with that.
    void TearDown() override {
        UITest::TearDown();
        eng::UserDefault::setStorePath("");
    }
    // Returns null when the menu could not be created, which the tests assert on. The menu goes in
    // at 300, under the presenter's 500, and belongs to the scene from then on.
    TitleMenuView* buildMenu() {
        menu = TitleMenuView::create();
        if (menu) scene->addChild(menu, 300);
        return menu;
    }
    static eng::UserDefault* settings() { return eng::UserDefault::getInstance(); }
    static OverlayView* top() { return OverlayManager::getInstance()->getTopOverlay(); }
    static int stacked() { return OverlayManager::getInstance()->getNumberOfStackedOverlays(); }
    // The sprite shows this picture of the menu's sheet.
    static bool shows(const eng::Sprite* sprite, const std::string& path) {
        // Compares frames by identity, since the cache hands out the same object for a name. An
        // unknown name gives false and is not mistaken for a sprite without a frame.
        const eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(path);
        return frame && sprite->getSpriteFrame() == frame;
    }
    // A position is relative to the parent, so the parent converts it. This is the middle of the
    // picture for sprites that are anchored there.
    eng::Vec2 worldCentre(const eng::Sprite* sprite) const {
        return sprite->getParent()->convertToWorldSpace(sprite->getPosition());
    }

    lumora_test::TempDir folder{"lumora-title"};
    TitleMenuView* menu = nullptr;
    OverlayManagerView* presenter = nullptr;
    std::vector<std::string> calls;
    bool loggedIn = false;
};

TEST_F(TitleMenuTest, TextsComeFromTheStoredRecords) {
    // A negative number leaves the key unwritten, which lets a fresh install be told from a stored
    // zero; both must read the same. The phase is stored from 0 and shown from 1, so a stored 2
    // reads "Phase 3". The word "Points" appears only with a score of zero.
    struct Case {
        int highScore, highPhase; // -1: never written (a fresh install)
        std::string score, phase;
    } cases[] = {
        {-1, -1, "0 Points", "Phase 1"}, {0, 0, "0 Points", "Phase 1"}, {1500, 2, "1500", "Phase 3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        launch();
        if (c.highScore >= 0) settings()->setIntegerForKey("high_score", c.highScore);
        if (c.highPhase >= 0) settings()->setIntegerForKey("high_phase", c.highPhase);
        ASSERT_NE(buildMenu(), nullptr);
        EXPECT_EQ(menu->getHighScoreLabel()->getString(), c.score);
        EXPECT_EQ(menu->getPhaseLabel()->getString(), c.phase);
        // A record that was never written counts as a score of 0, so -1 is turned into 0 before
        // asking for the rank.
        const int p = Ranks::getInstance()->getPercentageForScore(c.highScore < 0 ? 0 : c.highScore);
        EXPECT_EQ(menu->getRankLabel()->getString(), "Top " + std::to_string(p) + " %");
        ASSERT_NE(menu->getStars(), nullptr);
        // Maps the rank to how far the stars are filled: "Top 100 %" gives the minimum of 0.085,
        // and "Top 20 %" gives 0.8 * 0.915 + 0.085 = 0.817.
        EXPECT_FLOAT_EQ(menu->getStars()->getPercentUniform(), (1.f - p / 100.f) * 0.915f + 0.085f);
        // The rank, the phase and the stars already have their values but start out hidden.
        EXPECT_FALSE(menu->getRankLabel()->isVisible());
        EXPECT_FALSE(menu->getPhaseLabel()->isVisible());
        EXPECT_FALSE(menu->getStars()->isVisible());
        UITest::TearDown();
    }
}

TEST_F(TitleMenuTest, ANewRecordShowsWhenTheMenuComesBack) {
    launch();
    ASSERT_NE(buildMenu(), nullptr);
    settings()->setIntegerForKey("high_score", 320);
    settings()->setIntegerForKey("high_phase", 1);
    EXPECT_EQ(menu->getHighScoreLabel()->getString(), "0 Points") << "read when shown, not live";
    // This call makes the menu read the records again; without it the labels keep the values from
    // when the menu was built.
    menu->willBecomeVisible();
    EXPECT_EQ(menu->getHighScoreLabel()->getString(), "320");
    EXPECT_EQ(menu->getPhaseLabel()->getString(), "Phase 2");
}

TEST_F(TitleMenuTest, EverythingStaysInsideTheWindowOnPhonesAndWideWindows) {
    for (const eng::Size& window : {eng::Size(540, 960), eng::Size(720, 1600), eng::Size(1024, 768)}) {
        SCOPED_TRACE(::testing::Message() << window.width << "x" << window.height);
        launch(window);
        ASSERT_NE(buildMenu(), nullptr);
        const eng::Rect screen(0, 0, window.width, window.height);
        std::vector<const eng::Node*> parts = {menu->getTitle(),         menu->getPlayIcon(),
                                               menu->getSettingsIcon(),  menu->getEventsIcon(),
                                               menu->getObjectsIcon(),   menu->getLeaderboardIcon(),
                                               menu->getHighScoreLabel()};
        parts.insert(parts.end(), menu->getUnlockableSprites().begin(), menu->getUnlockableSprites().end());
        for (const eng::Node* part : parts) {
            const eng::Rect box = part->getBoundingBox();
            // Boxes are given in the parent's space, so each part's own parent converts them. Two
            // opposite corners are enough, as the window and the boxes are upright rectangles.
            const eng::Vec2 low =
                part->getParent()->convertToWorldSpace(eng::Vec2(box.getMinX(), box.getMinY()));
            const eng::Vec2 high =
                part->getParent()->convertToWorldSpace(eng::Vec2(box.getMaxX(), box.getMaxY()));
            EXPECT_TRUE(screen.containsPoint(low) && screen.containsPoint(high))
                << "(" << low.x << ", " << low.y << ") - (" << high.x << ", " << high.y << ")";
        }
        UITest::TearDown();
    }
}

// The keys are named at the bottom only where the entry point says there is a keyboard; there
// the hint stays on the screen and clear of the play icon.
TEST_F(TitleMenuTest, KeyHintOnlyWithAKeyboardAndClearOfThePlayIcon) {
    launch(eng::Size(540, 960));
    ASSERT_NE(buildMenu(), nullptr);
    EXPECT_EQ(menu->getKeyHint(), nullptr);
    UITest::TearDown();

    // Static and read when the menu is built, so it is set before the launches below and after the
    // check without a keyboard.
    TitleMenuView::showsKeyHint = true;
    // An ASSERT leaves the function early, so the flag is put back by a destructor; otherwise
    // later tests would build their menus with the hint.
    struct Restore {
        ~Restore() { TitleMenuView::showsKeyHint = false; }
    } restore;
    for (const eng::Size& window : {eng::Size(540, 960), eng::Size(390, 844), eng::Size(1024, 768)}) {
        SCOPED_TRACE(::testing::Message() << window.width << "x" << window.height);
        launch(window);
        ASSERT_NE(buildMenu(), nullptr);
        ASSERT_NE(menu->getKeyHint(), nullptr);
        const eng::Rect hint = menu->getKeyHint()->getBoundingBox();
        const eng::Rect play = menu->getPlayIcon()->getBoundingBox();
        EXPECT_GT(hint.size.width, 0);
        EXPECT_GE(hint.getMinX(), 0);
        EXPECT_LE(hint.getMaxX(), window.width);
        EXPECT_GE(hint.getMinY(), 0);
        // The gap to the play icon must be more than 1 % of the window's height, which is 9.6 on a
        // 960 high window.
        EXPECT_LT(hint.getMaxY(), play.getMinY() - 0.01f * window.height);
        UITest::TearDown();
    }
}

TEST_F(TitleMenuTest, AnUnlockSwapsThePictureAtOnce) {
    launch();
    ASSERT_NE(buildMenu(), nullptr);
    Unlockables* unlockables = Unlockables::getInstance();
    // A reference to the menu's own list, so the checks after the unlock look at the current
    // sprites.
    const std::vector<eng::Sprite*>& sprites = menu->getUnlockableSprites();
    ASSERT_EQ(sprites.size(), 6u);
    // Measured with the locked picture in place, to compare with the bright one, whose file may
    // have another size.
    const float width = sprites[3]->getBoundingBox().size.width;
    EXPECT_TRUE(shows(sprites[3], unlockables->getImageForItem(3) + "_locked.png"));
    EXPECT_EQ(sprites[3]->getOpacity(), 200);

    unlockables->setUnlocked(3, true);
    // The menu changes its pictures in response to this event. The test sends it itself and the
    // checks follow without a step of time in between.
    eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("unlockablesChanges");
    EXPECT_TRUE(shows(sprites[3], unlockables->getImageForItem(3) + ".png"));
    EXPECT_EQ(sprites[3]->getOpacity(), 255);
    EXPECT_EQ(sprites[3]->getColor(), eng::Color3B::WHITE);
    EXPECT_NEAR(sprites[3]->getBoundingBox().size.width, width, 0.01f)
        << "the bright picture fills the same slot";
    // The remaining pictures must stay locked, so an update that lit up the whole row would fail
    // here.
    for (int i : {0, 1, 2, 4, 5})
        EXPECT_TRUE(shows(sprites[i], unlockables->getImageForItem(i) + "_locked.png")) << i;
}

TEST_F(TitleMenuTest, EachIconOpensItsScreen) {
    struct Case {
        const char* name;
        // Holds a pointer to a member function; calling it with the menu gives the icon. That way
        // the menu can be built afresh for each case, after the table has been set up.
        std::function<eng::Sprite*(TitleMenuView*)> icon;
        std::function<bool(OverlayView*)> isScreen;
        // The events and the objects screen share tag 35, so the tag alone does not tell them
        // apart and the type is checked as well.
        int tag;
    } cases[] = {
        {"settings", &TitleMenuView::getSettingsIcon,
         [](OverlayView* o) { return dynamic_cast<AdvancedSettingsOverlay*>(o) != nullptr; }, 22},
        {"events", &TitleMenuView::getEventsIcon,
         [](OverlayView* o) { return dynamic_cast<EventCollectorOverlay*>(o) != nullptr; }, 35},
        {"objects", &TitleMenuView::getObjectsIcon,
         [](OverlayView* o) { return dynamic_cast<ObjectsOverlay*>(o) != nullptr; }, 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launch();
        ASSERT_NE(buildMenu(), nullptr);
        tap(worldCentre(c.icon(menu)));
        ASSERT_EQ(stacked(), 1);
        EXPECT_TRUE(c.isScreen(top()));
        EXPECT_EQ(top()->getTag(), c.tag);
        UITest::TearDown();
    }
}

TEST_F(TitleMenuTest, ThePlayIconStartsTheGameAndOpensNothing) {
    launch();
    ASSERT_NE(buildMenu(), nullptr);
    int started = 0;
    // The listener counts in a local variable by reference, so that a tap which sent the event
    // twice would show up too.
    eng::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        "startGame", [&](eng::EventCustom*) { ++started; });
    tap(worldCentre(menu->getPlayIcon()));
    EXPECT_EQ(started, 1);
    EXPECT_EQ(stacked(), 0);
    tap(eng::Vec2(5, 5)); // on nothing
    EXPECT_EQ(started, 1);
    EXPECT_EQ(stacked(), 0);
}

// On a narrow phone the icons sit closer than two icon widths, so a tap between two of them is
// within reach of both: the earlier in the order settings, objects, cosmic events wins, whatever
// their places on screen.
TEST_F(TitleMenuTest, ATapBetweenTwoIconsPicksTheEarlierInTheOrder) {
    struct Case {
        const char* name;
        // In the second pair the cosmic events icon is on the left but objects wins. A rule that
        // simply took the leftmost icon would pass the first pair and fail this one.
        std::function<eng::Sprite*(TitleMenuView*)> left, right;
        std::function<bool(OverlayView*)> winner;
    } cases[] = {
        {"settings | events", &TitleMenuView::getSettingsIcon, &TitleMenuView::getEventsIcon,
         [](OverlayView* o) { return dynamic_cast<AdvancedSettingsOverlay*>(o) != nullptr; }},
        {"events | objects", &TitleMenuView::getEventsIcon, &TitleMenuView::getObjectsIcon,
         [](OverlayView* o) { return dynamic_cast<ObjectsOverlay*>(o) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launch(eng::Size(720, 1600));
        ASSERT_NE(buildMenu(), nullptr);
        const eng::Vec2 a = worldCentre(c.left(menu)), b = worldCentre(c.right(menu));
        const eng::Vec2 between = (a + b) * 0.5f;
        const float reach = c.left(menu)->getBoundingBox().size.width;
        // Makes sure the case is a real one: the midpoint must be within an icon's width of both
        // centres. If the layout moved the icons apart, the test stops here instead of passing
        // without a conflict.
        ASSERT_LT(between.distance(a), reach);
        ASSERT_LT(between.distance(b), reach);
        tap(between);
        ASSERT_EQ(stacked(), 1);
        EXPECT_TRUE(c.winner(top()));
        UITest::TearDown();
    }
}

TEST_F(TitleMenuTest, AnUnlockableOpensItsCardLockedOrNot) {
    launch();
    ASSERT_NE(buildMenu(), nullptr);
    Unlockables* unlockables = Unlockables::getInstance();
    unlockables->setUnlocked(4, true);
    // Calls the menu's update directly, without sending the event, so the sprite for item 4
    // already shows its unlocked picture when it is tapped.
    menu->unlockablesChanged();
    struct Case {
        int item;
        std::string title, text, picture;
    } cases[] = {
        {1, "Unknown object", unlockables->getLockTextForItem(1),
         unlockables->getImageForItem(1) + "_locked.png"},
        {4, unlockables->getNameForItem(4), unlockables->getUnlockTextForItem(4),
         unlockables->getImageForItem(4) + "_large.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        eng::Sprite* sprite = menu->getUnlockableSprites()[c.item];
        // The scale that fits the picture to its slot, taken before the tap because the tap
        // animates it.
        const float fitted = sprite->getScale();
        tap(worldCentre(sprite));
        ASSERT_EQ(stacked(), 1);
        auto* card = dynamic_cast<UnlockableInfoOverlay*>(top());
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->getTag(), 30);
        EXPECT_EQ(card->getTitleLabel()->getString(), c.title);
        EXPECT_EQ(card->getTextLabel()->getString(), c.text);
        EXPECT_EQ(card->getImagePath(), c.picture);
        // A short step lands in the middle of the squeeze; the half second after the card is
        // closed lets it finish, and the scale must come back exactly.
        step(0.05f);
        EXPECT_LT(sprite->getScale(), fitted) << "squeezed";
        // Empties the stack again, since the next case runs on the same menu and expects a single
        // overlay.
        OverlayManager::getInstance()->popBack();
        step(0.5f);
        EXPECT_FLOAT_EQ(sprite->getScale(), fitted) << "and back to its size";
    }
}

// The demo board's pictures are drawn after the rest of the menu while nothing covers it; an
// overlay draws at the menu's global z, so while one is up nothing of the menu may sit above it.
TEST_F(TitleMenuTest, NothingOfTheMenuDrawsOverAnOverlay) {
    launch();
    ASSERT_NE(buildMenu(), nullptr);
    // Finds the highest global z in a whole subtree, the node itself included. It is a
    // std::function captured by reference because a lambda cannot name itself to recurse.
    std::function<float(const eng::Node*)> highestZ = [&](const eng::Node* node) {
        float z = node->getGlobalZOrder();
        for (const eng::Node* child : node->getChildren())
            z = std::max(z, highestZ(child));
        return z;
    };
    tap(worldCentre(menu->getSettingsIcon()));
    step(0.5f);
    ASSERT_EQ(stacked(), 1);
    // Equal values are allowed; a higher one would draw a part of the menu over the overlay.
    EXPECT_LE(highestZ(menu), top()->getGlobalZOrder());
    OverlayManager::getInstance()->popBack();
    step(0.5f);
    EXPECT_EQ(highestZ(menu), TitleMenuView::kTopZ) << "lifted again for one draw call";
}

TEST_F(TitleMenuTest, TheLeaderboardLogsInFirstWhenLoggedOutOrTurnedOff) {
    // A service that is logged in but turned off in the settings still goes through login, as in
    // the third case. The order matters: the question comes first and the board last.
    struct Case {
        bool loggedIn, turnedOff;
        std::vector<std::string> calls;
    } cases[] = {
        {true, false, {"isloggedIn", "showLeaderboard lumora_best_scores"}},
        {false, false, {"isloggedIn", "login", "showLeaderboard lumora_best_scores"}},
        {true, true, {"isloggedIn", "login", "showLeaderboard lumora_best_scores"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.loggedIn << c.turnedOff);
        launch();
        settings()->setBoolForKey("_gamecenterDeactivated", c.turnedOff);
        // Puts the setting in the file, so that the check after reopening has a stored value to be
        // compared with.
        settings()->flush();
        loggedIn = c.loggedIn;
        // The log is a member of the fixture and still holds the calls of the case before.
        calls.clear();
        ASSERT_NE(buildMenu(), nullptr);
        tap(worldCentre(menu->getLeaderboardIcon()));
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(stacked(), 0);
        eng::UserDefault::destroyInstance(); // what a relaunch reads: only what was flushed
        // With true as the default, a missing key would fail. In the case that began turned off,
        // the tap must have turned the service on again and flushed it.
        EXPECT_FALSE(settings()->getBoolForKey("_gamecenterDeactivated", true));
        UITest::TearDown();
    }
}

} // namespace
