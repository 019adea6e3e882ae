// The menu overlays driven as a player drives them: built from the settings store and the
// progression tables, shown by the overlay stack, tapped through the touch dispatcher.
#include "tests/unit/ui/UITestSupport.h"
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/DailyRound.h"
#include "Classes/Data/ReplayFile.h"

#include "Classes/Data/EventCollector.h"
#include "Classes/Data/ObjectsCollector.h"
#include "Classes/Data/Unlockables.h"
#include "engine/store/NativeCallRegistry.h"
#include "engine/store/UserDefault.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/ReducedMotion.h"
#include "screens/AdvancedSettingsOverlay.h"
#include "screens/EventCollectorOverlay.h"
#include "screens/ObjectsOverlay.h"
#include "screens/StatisticsOverlay.h"
#include "screens/UnlockableInfoOverlay.h"
#include "ui/LabelHeader.h"
#include "ui/MessageOverlay.h"
#include "ui/UIButton.h"
#include "ui/UISwitch.h"
#include "vnd/Config.h"
#include "vnd/GameCenter.h"
#include "vnd/Links.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Checks the menu overlays against a settings store in a temporary directory, with the progression
// singletons dropped and the platform calls replaced by recorders. A test writes its keys, builds
// an overlay with create() and reads its labels, rows and positions. Where something is to be
// pressed, show() first puts the overlay on the stack and lets its opening animation end. What a
// tap did is then read from the calls vector, the number of stacked overlays and the store after
// reopening it. The store, the tables, the call registry and the audio engine are process-wide, so
// the fixture sets them up before a test instead of relying on what ran earlier.
class OverlaysTest : public uitest::UITest {
protected:
    void SetUp() override {
        // mkdtemp() writes the chosen name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char tmpl[] = "/tmp/lumora-screens-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        UITest::SetUp();
        // The instance goes before the path changes, so that the next getInstance() opens the
        // store in this test's directory and not the one used before.
        eng::UserDefault::destroyInstance();
        eng::UserDefault::setStorePath(dir + "/settings.sqlite");
        resetTables();
        vnd::Config::getInstance()->parseString(
            eng::FileUtils::getInstance()->getStringFromFile("assets/config/config.ini"));
        // Handlers capture the fixture that registered them, so leftovers must be gone before this
        // fixture adds its own.
        eng::NativeCallRegistry::getInstance()->unregisterAll();
        for (const char* method : {"login", "logout"})
            record(vnd::GameCenter::kClassName, method, vnd::GameCenter::kVoidSignature);
        record(vnd::Links::kClassName, "openLink", vnd::Links::kOpenSignature);
        // A volume that neither switch position produces: off gives 0 and on gives 1. A test can
        // therefore tell an untouched volume from one that was set.
        eng::AudioEngine::getInstance()->setEffectsVolume(0.35f);
    }
    void TearDown() override {
        UITest::TearDown();
        // The recorders hold a pointer to this fixture and would dangle in the registry once it is
        // destroyed.
        eng::NativeCallRegistry::getInstance()->unregisterAll();
        resetTables();
        eng::UserDefault::destroyInstance();
        eng::UserDefault::setStorePath("");
        // Comes last, when the store that kept its file in the directory has been closed.
        std::filesystem::remove_all(dir);
    }
    // Dropping the three singletons makes the next getInstance() build them anew, so unlocks,
    // points and found objects of one test do not reach the next. It runs on both sides of a test.
    static void resetTables() {
        Unlockables::destroyInstance();
        EventCollector::destroyInstance();
        ObjectsCollector::destroyInstance();
    }
    // Registers a handler that logs a call as the method name followed by its string arguments,
    // each after a space, so openLink with one URL becomes "openLink <url>". Arguments of other
    // types and the class name leave no trace in the log. The method name is captured by value
    // because the handler outlives this call.
    void record(const std::string& cls, const std::string& method, const std::string& signature) {
        eng::NativeCallRegistry::getInstance()->registerStaticMethod(
            cls, method, signature, [this, method](const std::vector<eng::NativeValue>& args) {
                std::string call = method;
                for (const eng::NativeValue& a : args)
                    if (const std::string* s = std::get_if<std::string>(&a)) call += " " + *s;
                calls.push_back(call);
                return eng::NativeValue{};
            });
    }
    // A presenter on the scene, as the game scene sets one up.
    void present() {
        // A static flag, so it is set here before the presenter is created and not taken over from
        // whatever ran earlier.
        OverlayManagerView::isGlobalZ = false;
        presenter = OverlayManagerView::create();
        scene->addChild(presenter, 500);
        OverlayManager::getInstance()->setOverlayManagerView(presenter);
    }
    // Puts an overlay on the stack under the given tag. The presenter is made on the first call,
    // so tests that only build a panel run without one. The half second matters for what follows:
    // a tap during the opening animation would meet a panel that is still changing its size.
    void show(OverlayView* overlay, int tag) {
        if (!presenter) present();
        ASSERT_NE(overlay, nullptr);
        overlay->setTag(tag);
        OverlayManager::getInstance()->pushBack(overlay);
        step(0.5f); // the pop animation has ended
    }
    // A tap at the centre of a node, in world points.
    static void tapNode(eng::Node* node) {
        // Half the content size is the middle in the node's own space whatever its anchor point
        // is, and the node itself converts that to world points.
        const eng::Size s = node->getContentSize();
        tap(node->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2)));
    }
    static void tapButton(UIButton* button) {
        const eng::Rect box = button->getBoundingBox();
        tap(button->convertToWorldSpace(eng::Vec2(box.getMidX(), box.getMidY())));
    }
    static eng::UserDefault* settings() { return eng::UserDefault::getInstance(); }
    // What a relaunch reads: only what was flushed.
    static void reopenStore() { eng::UserDefault::destroyInstance(); }
    static int stacked() { return OverlayManager::getInstance()->getNumberOfStackedOverlays(); }

    std::string dir;
    // The logged platform calls in the order they were made. Nothing clears it within a test, so
    // later expectations list the earlier calls too.
    std::vector<std::string> calls;
    // Null until present() runs, which is how show() knows that one is still to be made. The scene
    // holds the node; this pointer is only a way to reach it.
    OverlayManagerView* presenter = nullptr;
};

// --- settings -------------------------------------------------------------------------------

TEST_F(OverlaysTest, SettingsSwitchesShowTheStoredState) {
    // All four combinations, so a switch that read the other one's key would fail in the two mixed
    // cases.
    struct Case {
        bool soundOff, serviceOff;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        // The keys store the deactivated state, the inverse of what the switch shows: true here
        // means a switch that is off. They are written before create() because the panel takes its
        // state from the store while it is built.
        settings()->setBoolForKey("_soundDeactivated", c.soundOff);
        settings()->setBoolForKey("_gamecenterDeactivated", c.serviceOff);
        AdvancedSettingsOverlay* panel = AdvancedSettingsOverlay::create();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getSoundSwitch()->isOn(), !c.soundOff);
        EXPECT_EQ(panel->getGameServiceSwitch()->isOn(), !c.serviceOff);
    }
}

TEST_F(OverlaysTest, SoundOffAndOnAgainEndsEnabledAtFullVolume) {
    AdvancedSettingsOverlay* panel = AdvancedSettingsOverlay::create();
    show(panel, 22);
    UISwitch* sound = panel->getSoundSwitch();
    // Nothing has been stored yet, so this also pins the default: without a key the sound is on.
    ASSERT_TRUE(sound->isOn());

    tapNode(sound->getTrack());
    EXPECT_FALSE(sound->isOn());
    EXPECT_FLOAT_EQ(eng::AudioEngine::getInstance()->getEffectsVolume(), 0.f);
    // Reopening throws away values that were set but not flushed, so the next line passes only if
    // the tap itself flushed.
    reopenStore();
    // The default handed in is the opposite of the expected value, here and in the check after the
    // second tap. A key missing from the file therefore fails instead of passing by accident.
    EXPECT_TRUE(settings()->getBoolForKey("_soundDeactivated", false)) << "flushed at once";

    tapNode(sound->getTrack());
    EXPECT_TRUE(sound->isOn());
    // Switching on sets full volume; it does not bring back the 0.35 that was in force before the
    // switch went off.
    EXPECT_FLOAT_EQ(eng::AudioEngine::getInstance()->getEffectsVolume(), 1.0f);
    reopenStore();
    EXPECT_FALSE(settings()->getBoolForKey("_soundDeactivated", true));
    EXPECT_EQ(stacked(), 1) << "the panel stays open";
    EXPECT_TRUE(calls.empty()) << "the game service is not touched";
}

TEST_F(OverlaysTest, GameServiceSwitchOffLogsOutAndOnLogsIn) {
    AdvancedSettingsOverlay* panel = AdvancedSettingsOverlay::create();
    show(panel, 22);
    // The switch starts on because the store has no key for it, so the first tap turns it off and
    // the second turns it on again.
    tapNode(panel->getGameServiceSwitch()->getTrack());
    EXPECT_THAT(calls, ::testing::ElementsAre("logout"));
    reopenStore();
    EXPECT_TRUE(settings()->getBoolForKey("_gamecenterDeactivated", false));

    tapNode(panel->getGameServiceSwitch()->getTrack());
    // The log has grown since the first check, so both calls are listed, in order.
    EXPECT_THAT(calls, ::testing::ElementsAre("logout", "login"));
    reopenStore();
    EXPECT_FALSE(settings()->getBoolForKey("_gamecenterDeactivated", true));
    EXPECT_FLOAT_EQ(eng::AudioEngine::getInstance()->getEffectsVolume(), 0.35f) << "sound untouched";
}

TEST_F(OverlaysTest, ReduceMotionSwitchStoresTheWishAndCalmsTheEffectsAtOnce) {
    AdvancedSettingsOverlay* panel = AdvancedSettingsOverlay::create();
    show(panel, 22);
    UISwitch* calm = panel->getReduceMotionSwitch();
    ASSERT_FALSE(calm->isOn());
    tapNode(calm->getTrack());
    EXPECT_TRUE(eng::ReducedMotion::isOn());
    reopenStore();
    EXPECT_TRUE(keys::kReduceMotion.get()) << "flushed at once";
    // A second panel, built but not shown, has to take its switch state from the reopened store
    // and not from the panel that was tapped.
    EXPECT_TRUE(AdvancedSettingsOverlay::create()->getReduceMotionSwitch()->isOn())
        << "shows the stored wish";

    tapNode(calm->getTrack());
    EXPECT_FALSE(eng::ReducedMotion::isOn());
    reopenStore();
    EXPECT_FALSE(keys::kReduceMotion.get());
    // Its row sits between the game service's and the reset button, inside the panel.
    const float labelY = panel->getReduceMotionLabel()->getPositionY();
    // Y grows upwards, so a smaller value is further down: the label sits under the lower edge of
    // the game service's label, and the button under the lower edge of the switch.
    EXPECT_LT(labelY, panel->getGameServiceLabel()->getBoundingBox().getMinY());
    EXPECT_GT(panel->getResetButton()->getPositionY(), 0);
    EXPECT_LT(panel->getResetButton()->getPositionY(), calm->getBoundingBox().getMinY());
}

TEST_F(OverlaysTest, ResetTutorialWritesZeroAndCloses) {
    settings()->setIntegerForKey("tutorial_step", 7);
    // Puts the 7 into the file first. The zero read after reopening must then have been written
    // and flushed by the button.
    settings()->flush();
    AdvancedSettingsOverlay* panel = AdvancedSettingsOverlay::create();
    show(panel, 22);
    tapButton(panel->getResetButton());
    EXPECT_EQ(stacked(), 0);
    reopenStore();
    // The default of -1 tells a zero that was written from a key that was merely removed.
    EXPECT_EQ(settings()->getIntegerForKey("tutorial_step", -1), 0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(OverlaysTest, PrivacyButtonOpensThePolicyAndCloses) {
    AdvancedSettingsOverlay* panel = AdvancedSettingsOverlay::create();
    show(panel, 22);
    tapButton(panel->getPrivacyButton());
    EXPECT_THAT(calls, ::testing::ElementsAre("openLink " + vnd::Links::getPrivacyPolicyURL()));
    // The expectation above is built from the same function as the call, so it would hold for an
    // empty address as well. This line rules that out.
    EXPECT_FALSE(vnd::Links::getPrivacyPolicyURL().empty());
    EXPECT_EQ(stacked(), 0);
}

TEST_F(OverlaysTest, PanelsUseTheFullWidthOnPhonesAndACentredColumnOnWideScreens) {
    struct Case {
        // On the 1024x768 window the column is 0.6 * 768 = 460.8 wide and starts at 512 - 230.4 =
        // 281.6. The two phone windows use their whole width and start at 0.
        float w, h, x0, panelWidth;
    } cases[] = {{540, 960, 0, 540}, {720, 1600, 0, 720}, {1024, 768, 512 - 0.3f * 768, 0.6f * 768}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string((int)c.w) + "x" + std::to_string((int)c.h));
        // The framework runs these once for the whole test, so the loop calls them itself to give
        // each window a new store. The last SetUp() is matched by the framework's own TearDown().
        TearDown();
        SetUp();
        start(eng::Size(c.w, c.h));
        // The margin follows the height, not the width: 48 on a 540x960 window, which leaves
        // buttons of 540 - 96 = 444, and 38.4 on the wide one, which leaves 460.8 - 76.8 = 384.
        const float m = 0.05f * c.h;
        AdvancedSettingsOverlay* panel = AdvancedSettingsOverlay::create();
        ASSERT_NE(panel, nullptr);
        for (UIButton* button : {panel->getPrivacyButton(), panel->getResetButton()}) {
            EXPECT_NEAR(button->getContentSize().width, c.panelWidth - 2 * m, 0.01f);
            EXPECT_FLOAT_EQ(button->getPositionX(), c.w / 2);
        }
        EXPECT_FLOAT_EQ(panel->getHeaderLabel()->getPositionX(), c.x0 + m);
        // The switch is placed by the right-hand margin of the panel, at 540 - 48 = 492 on the
        // first window, and the header by the left-hand one.
        EXPECT_FLOAT_EQ(panel->getSoundSwitch()->getPositionX(), c.x0 + c.panelWidth - m);

        ObjectsOverlay* objects = ObjectsOverlay::create();
        ASSERT_NE(objects, nullptr);
        EXPECT_FLOAT_EQ(objects->getTitleLabel()->getPositionX(), c.x0 + m);
        EXPECT_FLOAT_EQ(objects->getRows()[0].picture->getPositionX(), c.x0 + 1.75f * m);
    }
}

// --- cosmic events ----------------------------------------------------------------------------

std::vector<std::string> rowTexts(EventCollectorOverlay* screen) {
    // Joins a row's two labels with a bar, as in "Big Bang | 0/300". The second label may be null,
    // as in the row for the next event, which then gives its first text alone.
    std::vector<std::string> texts;
    for (const EventCollectorOverlay::Row& row : screen->getRows())
        texts.push_back(row.first->getString() + (row.second ? " | " + row.second->getString() : ""));
    return texts;
}

// The statistics read as nothing played yet on a fresh install, and as the history's figures after
// rounds; each value stays inside its own column, clear of the next figure's name.
TEST_F(OverlaysTest, StatisticsShowEmptyFiguresOnAFreshInstallAndTheHistorysAfterRounds) {
    auto values = [](const StatisticsOverlay* overlay) {
        std::vector<std::string> v;
        for (const auto& f : overlay->getFigures())
            v.push_back(f.value->getString());
        return v;
    };
    StatisticsOverlay* fresh = StatisticsOverlay::create();
    ASSERT_NE(fresh, nullptr);
    // Counts and streaks start at zero, while figures that need at least one round, such as the
    // best score or the median, show a dash.
    EXPECT_EQ(values(fresh),
              (std::vector<std::string>{"0", "-", "-", "-", "-", "0", "-", "-", "0 days", "0 days"}));
    EXPECT_EQ(fresh->getEmptyNotes().size(), 3u)
        << "the chart, the histogram and the days say why they are empty";

    // Filled by hand so that the figures differ from each other; two values that changed places
    // would show up in the comparison.
    RoundStatistics s;
    s.rounds = 1234;
    s.best = 12345;
    s.average = 2001;
    s.median = 1999;
    // 11109 seconds come out as "3 h 05 min": the minutes are padded to two digits and the 9
    // seconds are dropped.
    s.seconds = 3 * 3600 + 5 * 60 + 9;
    s.bestPhase = 12;
    s.groupsCleared = 40321;
    s.largestGroup = 14;
    // One day takes the singular, while the 9 of the best streak and the 0 of a fresh install read
    // "days".
    s.currentStreak = 1;
    s.bestStreak = 9;
    s.recentScores = {100, 2000, 300};
    s.histogram = {1, 2, 0, 0, 0, 0, 0, 1};
    s.binWidth = 500;
    s.days.assign(RoundStatistics::kDays, std::nullopt);
    // One day with a score among empty ones is enough for the note about missing days to go away,
    // as the check for no notes below shows.
    s.days.back() = 900;
    for (const eng::Size& window : {eng::Size(540, 960), eng::Size(1024, 768)}) {
        SCOPED_TRACE(window.width);
        start(window);
        StatisticsOverlay* played = StatisticsOverlay::createWith(s);
        ASSERT_NE(played, nullptr);
        EXPECT_EQ(values(played), (std::vector<std::string>{"1,234", "3 h 05 min", "12,345", "12", "2,001",
                                                            "40,321", "1,999", "14", "1 day", "9 days"}));
        EXPECT_TRUE(played->getEmptyNotes().empty());
        const auto& figures = played->getFigures();
        // Figures come in pairs that share a line, the even index on the left. With ten figures, i
        // takes 0, 2, 4, 6 and 8, and for each the order from left to right must be name, value,
        // next name.
        for (size_t i = 0; i + 1 < figures.size(); i += 2) {
            const eng::Rect value = figures[i].value->getBoundingBox();
            const eng::Rect name = figures[i].name->getBoundingBox();
            const eng::Rect next = figures[i + 1].name->getBoundingBox();
            EXPECT_LT(name.getMaxX(), value.getMinX()) << i;
            EXPECT_LT(value.getMaxX(), next.getMinX()) << i;
        }
    }
    // The edges of the format: 59 seconds stay seconds, 60 become a minute, and 3,603,600 seconds
    // are 1001 hours, which get a thousands separator and keep their "00 min".
    EXPECT_EQ(StatisticsOverlay::formatDuration(59), "59 s");
    EXPECT_EQ(StatisticsOverlay::formatDuration(60), "1 min");
    EXPECT_EQ(StatisticsOverlay::formatDuration(3600 * 1001), "1,001 h 00 min");
    EXPECT_EQ(StatisticsOverlay::formatCount(999), "999");
    EXPECT_EQ(StatisticsOverlay::formatCount(1000000), "1,000,000");
}

// The statistics screen offers a button for each kept replay whose file is there (the best round,
// today's daily result, the last round, in that order); a damaged file's button stays, and its tap
// tells the reader's line instead of watching; a readable one's tap watches that file.
TEST_F(OverlaysTest, ReplayButtonsFollowTheKeptFiles) {
    eng::FileUtils* files = eng::FileUtils::getInstance();
    // The writable path belongs to the shared FileUtils, so the old one is kept here and put back
    // at the end.
    const std::string writable = files->getWritablePath();
    files->setWritablePath(dir);
    // Pins the day, so that the daily file written below under the same date counts as today's.
    daily::setToday("2027-01-01");
    std::vector<std::string> watched;
    // A static hook in place of the scene that would play the file. It holds a reference to the
    // local vector, so it has to be unset before this test returns.
    StatisticsOverlay::watchReplay = [&watched](const std::string& path, std::string&) {
        watched.push_back(path);
        return true;
    };
    // Lists the buttons a screen offers by title, with the reader's error in brackets for a file
    // that could not be read.
    auto offered = [](StatisticsOverlay* screen) {
        std::vector<std::string> t;
        for (const auto& c : screen->getReplayChoices())
            t.push_back(c.title + (c.error.empty() ? "" : " (" + c.error + ")"));
        return t;
    };
    auto write = [this](const std::string& name, const std::vector<uint8_t>& bytes) {
        // The stream is a temporary, so the file is closed at the end of this statement and
        // complete before a screen looks for it.
        std::ofstream(dir + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), (long)bytes.size());
    };
    replay::Replay r;
    r.frameMicros = {0, 0};
    const std::vector<uint8_t> good = replay::encode(r);
    std::vector<uint8_t> damaged = good;
    // One flipped bit in the middle is enough for the reader to refuse the data. The assertion
    // below makes sure of that and leaves the reason in why, which the expected texts reuse.
    damaged[damaged.size() / 2] ^= 0x40;
    std::string why;
    ASSERT_FALSE(replay::decode(damaged.data(), damaged.size(), why));

    EXPECT_TRUE(offered(StatisticsOverlay::create()).empty());
    write(replay::kLastFile, good);
    write(replay::dailyFile("2027-01-01"), damaged);
    write(replay::dailyFile("2026-12-31"), good); // another day's: not today's
    // The last round's file was written first, yet its button comes second: the order is the
    // screen's own and does not follow the files.
    EXPECT_EQ(offered(StatisticsOverlay::create()),
              (std::vector<std::string>{"WATCH DAILY (" + why + ")", "WATCH LAST"}));
    write(replay::kBestFile, good);
    StatisticsOverlay* screen = StatisticsOverlay::create();
    ASSERT_EQ(offered(screen),
              (std::vector<std::string>{"WATCH BEST", "WATCH DAILY (" + why + ")", "WATCH LAST"}));
    show(screen, 36);

    // Calls the handler directly instead of tapping. Index 2 is the last round and index 1 the
    // damaged daily file, in the order asserted above.
    screen->didTapButton(screen->getReplayChoices()[2].button);
    EXPECT_EQ(watched, (std::vector<std::string>{dir + "/" + replay::kLastFile}));
    screen->didTapButton(screen->getReplayChoices()[1].button);
    EXPECT_EQ(watched.size(), 1u) << "a damaged file is not watched";
    // The error appears as a message on top of the stack, over the statistics screen.
    auto* message = dynamic_cast<MessageOverlay*>(OverlayManager::getInstance()->getTopOverlay());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getMessage()->getText(), "This replay cannot be watched: " + why + ".");

    // Without a scene to watch on, no buttons.
    StatisticsOverlay::watchReplay = nullptr;
    EXPECT_TRUE(offered(StatisticsOverlay::create()).empty());
    daily::setToday("");
    files->setWritablePath(writable);
}

TEST_F(OverlaysTest, EventsScreenOnAFreshInstall) {
    EventCollectorOverlay* screen = EventCollectorOverlay::create();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getHeaderLabel()->getString(), "Cosmic Events (1/12)");
    EXPECT_THAT(rowTexts(screen), ::testing::ElementsAre("Big Bang | 0/300", "Next: Inflation"));
    EXPECT_EQ(screen->getRateRow(), nullptr);
    const EventCollectorOverlay::Row& current = screen->getRows()[0];
    EXPECT_FLOAT_EQ(current.fill->getScaleX(), 0.f) << "an empty bar";
    EXPECT_EQ(screen->getRows()[1].background->getOpacity(), 70) << "the next event is dimmed";
}

TEST_F(OverlaysTest, EventsScreenProgressAndRateRowByCurrentEvent) {
    // Ids count from 0 but the header counts from 1, so id 3 reads "(4/12)". Among the ids tried,
    // the row asking for a rating appears at 3 and 10, unless the rating is already stored. The
    // event after id 11 is "Big Bang" again.
    struct Case {
        int currentId;
        int balance;
        bool rated;
        bool rateRow;
        std::vector<std::string> rows;
    } cases[] = {
        {0, 150, false, false, {"Big Bang | 150/300", "Next: Inflation"}},
        // The balance as it stands, though 49 / 300 × 300 comes out just under 49 in floats.
        {0, 49, false, false, {"Big Bang | 49/300", "Next: Inflation"}},
        // A stored balance beyond the price stops at the price.
        {0, 500, false, false, {"Big Bang | 300/300", "Next: Inflation"}},
        {2, 0, false, false, {"Dark Age | 0/2000", "Next: Star formation"}},
        {3, 0, false, true, {"Star formation | 0/4000", "Next: Galaxy formation"}},
        {3, 0, true, false, {"Star formation | 0/4000", "Next: Galaxy formation"}},
        {10, 0, false, true, {"Big Freeze | 0/80000", "Next: Big Crunch"}},
        {11, 0, false, false, {"Big Crunch | 0/90000", "Next: Big Bang"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("current id " + std::to_string(c.currentId) + (c.rated ? ", rated" : ""));
        settings()->setIntegerForKey("event_current_id", c.currentId);
        settings()->setIntegerForKey("event_point_blance", c.balance);
        settings()->setBoolForKey("app_rated", c.rated);
        // The singleton still holds the previous case's event and points; dropping it makes the
        // screen start from the keys just written.
        EventCollector::destroyInstance();
        EventCollectorOverlay* screen = EventCollectorOverlay::create();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->getHeaderLabel()->getString(),
                  "Cosmic Events (" + std::to_string(c.currentId + 1) + "/12)");
        EXPECT_EQ(rowTexts(screen), c.rows);
        EXPECT_EQ(screen->getRateRow() != nullptr, c.rateRow);
        // The count includes the rate row, whereas getRows() holds the event rows alone, so index
        // 1 below is the next event in both situations.
        EXPECT_EQ(screen->getRowCount(), c.rateRow ? 3 : 2);
        const auto& rows = screen->getRows();
        if (c.rateRow) {
            // Between the current-event row and the next-event row.
            EXPECT_LT(screen->getRateRow()->getPositionY(), rows[0].background->getPositionY());
            EXPECT_GT(screen->getRateRow()->getPositionY(), rows[1].background->getPositionY());
        }
        // The vertical scale fits the fill picture to the bar, and the horizontal one is the same
        // scale times the share reached. A balance of 150 of 300 gives half of it, and 500 is
        // capped at the full length. The other ids have a balance of 0, so their prices are not
        // needed here.
        const float track = rows[0].fill->getScaleY();
        const float fraction = c.currentId == 0 ? std::min(1.f, (float)c.balance / 300.f) : 0.f;
        EXPECT_NEAR(rows[0].fill->getScaleX(), track * fraction, 1e-4f);
    }
}

// A title too wide for the room before the close icon is shrunk to fit; what lies under it stays
// where the title's full size puts it.
TEST_F(OverlaysTest, TitlesShrunkToFitLeaveTheLayoutUnderThemInPlace) {
    const eng::Size windows[] = {{540, 960}, {720, 1600}, {1024, 768}};
    for (const eng::Size& window : windows) {
        SCOPED_TRACE(std::to_string((int)window.width) + "x" + std::to_string((int)window.height));
        TearDown();
        SetUp();
        start(window);
        const float H = window.height, m = 0.05f * H;
        // One pair of event id and games left: event 1 with two games to go. It adds one active
        // row to the current and the next event, hence the three rows expected below.
        settings()->setStringForKey("event_active_events", "1,2,");
        // Measures the same text in a label that was not shrunk. The layout is checked against
        // this height, since the title's own box is smaller once it has been scaled down.
        auto fullHeight = [&](eng::Label* title) {
            return LabelHeader::create(title->getString(), 0.04f * H, false)->getBoundingBox().size.height;
        };
        // The title has to end at least one icon width to the left of the icon's position.
        auto expectBeforeTheCloseIcon = [](OverlayView* overlay, eng::Label* title) {
            const eng::Sprite* icon = overlay->getCloseIcon();
            EXPECT_LE(title->getBoundingBox().getMaxX(),
                      icon->getPositionX() - icon->getBoundingBox().size.width);
        };

        EventCollectorOverlay* events = EventCollectorOverlay::create();
        ASSERT_NE(events, nullptr);
        eng::Label* header = events->getHeaderLabel();
        expectBeforeTheCloseIcon(events, header);
        const float headerY = header->getPositionY(), headerHeight = fullHeight(header);
        EXPECT_FLOAT_EQ(events->getSubtitleLabel()->getPositionY(), headerY - 1.3f * headerHeight);
        const auto& rows = events->getRows();
        ASSERT_EQ(rows.size(), 3u);
        for (size_t k = 0; k < rows.size(); ++k) {
            const eng::Rect bg = rows[k].background->getBoundingBox();
            EXPECT_NEAR(bg.size.width, MessageOverlay::panelWidthFor(window) - 2 * m, 0.01f);
            EXPECT_FLOAT_EQ(bg.getMidX(), window.width / 2);
            // The first row is centred four full title heights under the title, and the following
            // ones are each 1.25 row heights lower, which leaves a gap of a quarter row.
            EXPECT_NEAR(bg.getMidY(), headerY - 4 * headerHeight - 1.25f * bg.size.height * (float)k, 0.01f);
        }

        ObjectsOverlay* objects = ObjectsOverlay::create();
        ASSERT_NE(objects, nullptr);
        eng::Label* title = objects->getTitleLabel();
        expectBeforeTheCloseIcon(objects, title);
        // The title's own height on the screen is H - 0.85 * m, which is 919.2 for a height of
        // 960; the text starts 1.3 full title heights below that.
        EXPECT_FLOAT_EQ(objects->getTextLabel()->getPositionY(), H - 0.85f * m - 1.3f * fullHeight(title));
    }
}

TEST_F(OverlaysTest, TheSameEventActiveTwiceGivesTwoRows) {
    // Read in pairs, this is event 4 with 3 games left and event 4 again with 1 game left. The
    // rows keep the stored order, after the current and the next event.
    settings()->setStringForKey("event_active_events", "4,3,4,1,");
    EventCollectorOverlay* screen = EventCollectorOverlay::create();
    ASSERT_NE(screen, nullptr);
    const auto& rows = screen->getRows();
    ASSERT_EQ(rows.size(), 4u);
    for (int i : {2, 3}) {
        EXPECT_EQ(rows[i].mode, EventCollectorOverlay::ActiveEvent);
        EXPECT_EQ(rows[i].first->getString(), "Galaxy formation");
        EXPECT_EQ(rows[i].second->getString(), "Active");
    }
    EXPECT_THAT(rows[2].details->getString(), ::testing::EndsWith("\n3 games left"));
    EXPECT_THAT(rows[3].details->getString(), ::testing::EndsWith("\n1 games left"));
    EXPECT_GT(rows[2].background->getPositionY(), rows[3].background->getPositionY());
}

TEST_F(OverlaysTest, RateRowTapOpensTheStoreRewardsAndIsNeverShownAgain) {
    settings()->setIntegerForKey("event_current_id", 3);
    EventCollectorOverlay* screen = EventCollectorOverlay::create();
    show(screen, 35);
    ASSERT_NE(screen->getRateRow(), nullptr);
    // The row's position is given in the screen's space, so the screen does the conversion.
    tap(screen->convertToWorldSpace(screen->getRateRow()->getPosition()));
    EXPECT_THAT(calls, ::testing::ElementsAre("openLink " + vnd::Links::getStorePageURL()));
    // The call above is compared with what the same function returns, so this line pins the page
    // it really points to.
    EXPECT_THAT(vnd::Links::getStorePageURL(), ::testing::HasSubstr("details?id=example.lumora.game"));
    EXPECT_EQ(stacked(), 0);
    step(1.f);

    // 10000 points buy "Star formation" (4000) but not "Galaxy formation" (10000), and stay saved.
    reopenStore();
    // The collector in memory already knows the reward. Dropping it and calling init() again shows
    // what was saved.
    EventCollector::destroyInstance();
    EXPECT_TRUE(settings()->getBoolForKey("app_rated", false));
    EventCollector* events = EventCollector::getInstance();
    events->init();
    EXPECT_TRUE(events->isEventActive(3));
    EXPECT_FALSE(events->isEventActive(4));
    // 10000 - 4000 = 6000, which is less than the 10000 the next event costs, so the buying stops
    // there.
    EXPECT_EQ(events->_eventPoints, 6000u);

    EventCollectorOverlay* again = EventCollectorOverlay::create();
    EXPECT_EQ(again->getRateRow(), nullptr);
}

TEST_F(OverlaysTest, ATapBesideTheRateRowChangesNothing) {
    settings()->setIntegerForKey("event_current_id", 3);
    EventCollectorOverlay* screen = EventCollectorOverlay::create();
    show(screen, 35);
    const eng::Rect box = screen->getRateRow()->getBoundingBox();
    // Two points above the row's upper edge: still on the screen, but outside the row. It must
    // neither count as a rating nor close the overlay.
    tap(screen->convertToWorldSpace(eng::Vec2(box.getMidX(), box.getMaxY() + 2)));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(stacked(), 1);
    EXPECT_FALSE(settings()->getBoolForKey("app_rated", false));
}

// --- unlockable card --------------------------------------------------------------------------

TEST_F(OverlaysTest, UnlockableCardForLockedAndUnlockedItems) {
    Unlockables::getInstance()->init();
    // Item 0 is left locked, so the two cases cover both faces of the card: a locked one withholds
    // the name and shows the hint and the small silhouette.
    Unlockables::getInstance()->setUnlocked(2, true);
    struct Case {
        int item;
        bool unlocked;
    } cases[] = {{0, false}, {2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("item " + std::to_string(c.item));
        Unlockables* u = Unlockables::getInstance();
        UnlockableInfoOverlay* card = UnlockableInfoOverlay::createForItem(c.item);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->getTitleLabel()->getString(),
                  c.unlocked ? u->getNameForItem(c.item) : "Unknown object");
        EXPECT_EQ(card->getTextLabel()->getString(),
                  c.unlocked ? u->getUnlockTextForItem(c.item) : u->getLockTextForItem(c.item));
        EXPECT_EQ(card->getImagePath(),
                  u->getImageForItem(c.item) + (c.unlocked ? "_large.png" : "_locked.png"));
        // On the 960 high window that is 288 for an unlocked picture and 96 for a locked one, both
        // centred at half of 540x960.
        EXPECT_NEAR(card->getImage()->getBoundingBox().size.height, (c.unlocked ? 0.3f : 0.1f) * 960, 0.01f);
        EXPECT_EQ(card->getImage()->getPosition(), eng::Vec2(270, 480));
    }
}

TEST_F(OverlaysTest, TheLargePictureLeavesTheTextureCacheOnClose) {
    Unlockables::getInstance()->init();
    Unlockables::getInstance()->setUnlocked(1, true);
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    const std::string path = Unlockables::getInstance()->getImageForItem(1) + "_large.png";
    UnlockableInfoOverlay* card = UnlockableInfoOverlay::createForItem(1);
    show(card, 30);
    ASSERT_NE(cache->getTextureForKey(path), nullptr);
    // Keeps a reference of its own, so that the texture can still be asked for its count after the
    // cache has let go of it.
    eng::RefPtr<eng::Texture2D> large(cache->getTextureForKey(path));

    OverlayManager::getInstance()->closeOverlay(card);
    EXPECT_EQ(cache->getTextureForKey(path), nullptr);
    step(1.f); // the card has animated out and is gone: only this test still holds the picture
    // References waiting in the pool would still be counted; after this the only one left should
    // be the test's own.
    eng::AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(large->getReferenceCount(), 1u);
}

// --- objects list -----------------------------------------------------------------------------

TEST_F(OverlaysTest, ObjectListOnAFreshInstallIsNineLockedSilhouettes) {
    ObjectsOverlay* list = ObjectsOverlay::create();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getRows().size(), 9u);
    // Higher than the position of any row, so the first comparison holds and each later row is
    // compared with the one above it.
    float previousY = 1e9f;
    for (const ObjectsOverlay::Row& row : list->getRows()) {
        EXPECT_EQ(row.name->getString(), "????????");
        ASSERT_NE(row.lock, nullptr);
        EXPECT_EQ(row.lock->getParent(), row.picture);
        EXPECT_EQ(row.picture->getColor(), eng::Color3B(20, 20, 20));
        EXPECT_EQ(row.picture->getOpacity(), 40);
        EXPECT_NEAR(row.picture->getBoundingBox().size.height, 0.07f * 960, 0.01f);
        EXPECT_LT(row.picture->getPositionY(), previousY) << "top to bottom in id order";
        previousY = row.picture->getPositionY();
    }
    // A row is 0.12 * 960 = 115.2 high. Ten row heights less 0.4 of one put the first picture at
    // 1105.92, which is more than the window's height.
    EXPECT_FLOAT_EQ(list->getRows()[0].picture->getPositionY(), 0.12f * 960 * 10 - 0.4f * 0.12f * 960);
    EXPECT_EQ(list->getGlobalZOrder(), 0.f);
}

TEST_F(OverlaysTest, ObjectListAfterFindingRosetta) {
    ObjectsCollector::getInstance()->init();
    int rosetta = -1;
    // Searches by name so that the test does not depend on the object's place in the table. If the
    // name is missing, the index stays -1 and the assertion below stops the test.
    for (int i = 0; i < ObjectsCollector::getInstance()->getAmountOfObject(); ++i)
        if (ObjectsCollector::getInstance()->getObjectForIndex(i)->name == "Rosetta") rosetta = i;
    ASSERT_GE(rosetta, 0);
    // The key is made from the object's id, not from its index in the list.
    settings()->setBoolForKey(
        "object_unlocked_" + std::to_string(ObjectsCollector::getInstance()->getObjectForIndex(rosetta)->id),
        true);
    ObjectsCollector::destroyInstance();

    ObjectsOverlay* list = ObjectsOverlay::create();
    ASSERT_NE(list, nullptr);
    const auto& rows = list->getRows();
    for (int i = 0; i < (int)rows.size(); ++i) {
        SCOPED_TRACE(i);
        const bool found = i == rosetta;
        EXPECT_EQ(rows[i].name->getString(), found ? "Rosetta" : "????????");
        EXPECT_EQ(rows[i].lock == nullptr, found);
        // The lock is the picture's one child, so a found object has none.
        EXPECT_EQ(rows[i].picture->getChildrenCount(), found ? 0u : 1u);
        EXPECT_EQ(rows[i].picture->getColor(), found ? eng::Color3B::WHITE : eng::Color3B(20, 20, 20));
    }
}

TEST_F(OverlaysTest, ObjectListDropsItsScrollListOnClose) {
    ObjectsOverlay* list = ObjectsOverlay::create();
    show(list, 35);
    EXPECT_EQ(list->getGlobalZOrder(), 0.f) << "again when shown";
    eng::ScrollView* scroll = list->getScrollList();
    ASSERT_EQ(scroll->getParent(), list);
    tap(list->convertToWorldSpace(list->getCloseIcon()->getPosition() - eng::Vec2(2, 2)));
    EXPECT_EQ(stacked(), 0);
    // Closing clears the pointer to the list and the rows with it, so the overlay keeps no
    // pointers into nodes it has given up.
    EXPECT_EQ(list->getScrollList(), nullptr);
    EXPECT_TRUE(list->getRows().empty());
}

TEST_F(OverlaysTest, NothingIsBuiltWithoutAVisibleArea) {
    // With nothing to lay out against, create() must return null instead of a panel without size,
    // and callers have to check for that.
    eng::Director::getInstance()->setWinSize(eng::Size(0, 0));
    EXPECT_EQ(AdvancedSettingsOverlay::create(), nullptr);
    EXPECT_EQ(EventCollectorOverlay::create(), nullptr);
    EXPECT_EQ(UnlockableInfoOverlay::create(), nullptr);
    EXPECT_EQ(ObjectsOverlay::create(), nullptr);
}

} // namespace
