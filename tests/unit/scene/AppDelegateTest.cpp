/*
 * Runs the application's launch against a headless window and checks what it leaves behind: engine
 * settings, the running scene, the order of singleton set-up, the effects volume and the reaction
 * to going to the background. TestApp overrides two hooks of the launch, createGLView and
 * initSingleton, and records what they are given before carrying on. Apart from the GL attribute
 * test, each test puts its preconditions in place, launches, and then compares the recordings and
 * the shared singletons with the expected state.
 */
#include "tests/unit/scene/SceneTestSupport.h"
#include "engine/core/HeadlessView.h"

#include "Classes/Game/Phases.h"
#include "engine/store/FileUtils.h"
#include "engine/core/GLView.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/SpriteFrameCache.h"
#include "scene/AppDelegate.h"
#include "engine/scene/Scene.h"
#include "ui/LabelHeader.h"
#include "ui/OverlayManagerView.h"

#include <map>

namespace {

// The real start-up, with the window faked and each singleton's init observed.
class TestApp : public AppDelegate {
public:
    using AppDelegate::createMainScene;
    // Stays empty when the launch finds a view already set.
    std::vector<std::string> requestedViews;
    std::vector<std::string> order;
    // For each singleton, which of the others were already initialised when it was.
    std::map<std::string, std::vector<std::string>> readyBefore;

protected:
    eng::GLView* createGLView(const std::string& name) override {
        requestedViews.push_back(name);
        return eng::HeadlessView::create(name);
    }
    // The snapshot has to be taken before init() runs; taken after it, a singleton would count
    // itself among those ready before it.
    void initSingleton(const char* name, const std::function<void()>& init) override {
        order.push_back(name);
        readyBefore[name] = initialised();
        init();
    }

private:
    // Judges readiness by a trace that set-up leaves: a stored flag, or a list or first name that
    // is no longer empty. Results come in the fixed order of these checks, not in the order of
    // initialisation. Phases has no check here and so never appears.
    static std::vector<std::string> initialised() {
        std::vector<std::string> ready;
        if (eng::UserDefault::getInstance()->getBoolForKey("asft_1_0")) ready.push_back("GameManager");
        if (!Ranks::getInstance()->_ranks.empty()) ready.push_back("Ranks");
        if (!Unlockables::getInstance()->names[0].empty()) ready.push_back("Unlockables");
        if (!EventCollector::getInstance()->_eventList.empty()) ready.push_back("EventCollector");
        if (!ObjectsCollector::getInstance()->_objectList.empty()) ready.push_back("ObjectsCollector");
        return ready;
    }
};

class AppDelegateTest : public SceneTest {};

TEST_F(AppDelegateTest, GLContextAttributes) {
    TestApp app;
    // Every attribute starts at 1, which none of the expected values equals, so leftovers cannot
    // pass.
    eng::GLView::setGLContextAttrs(eng::GLContextAttrs{1, 1, 1, 1, 1, 1});
    app.initGLContextAttrs();
    auto a = eng::GLView::getGLContextAttrs();
    EXPECT_EQ((std::vector<int>{a.redBits, a.greenBits, a.blueBits, a.alphaBits, a.depthBits, a.stencilBits}),
              (std::vector<int>{8, 8, 8, 8, 24, 8}));
}

TEST_F(AppDelegateTest, LaunchConfiguresTheEngineAndRunsTheScene) {
    eng::Director* director = eng::Director::getInstance();
    // These four values differ from the ones expected below, so the checks pass only if the launch
    // itself changes them.
    director->setDisplayStats(true);
    director->setAnimationInterval(1.0);
    LabelHeader::fontSource = "";
    OverlayManagerView::isGlobalZ = true;

    TestApp app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_EQ(app.requestedViews, std::vector<std::string>{"LM"});
    ASSERT_NE(director->getOpenGLView(), nullptr);
    EXPECT_EQ(director->getOpenGLView()->getViewName(), "LM");
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_EQ(LabelHeader::fontSource, "assets/fonts/gidole.otf");
    EXPECT_FALSE(OverlayManagerView::isGlobalZ);
    EXPECT_NE(director->getRunningScene(), nullptr);
    for (const char* sheet : {"assets/menu.plist", "assets/sprites/tiles.plist"}) {
        // A sheet absent from the assets is passed over; one that exists must have been loaded by
        // the launch.
        if (!eng::FileUtils::getInstance()->isFileExist(sheet)) continue;
        EXPECT_TRUE(eng::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(sheet)) << sheet;
    }
    director->stepLogic(1.f / 60);
}

TEST_F(AppDelegateTest, ExistingViewIsKept) {
    auto* view = eng::HeadlessView::create("fake");
    // The view is set before the launch, so createGLView must not be asked for another.
    eng::Director::getInstance()->setOpenGLView(view);
    TestApp app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_TRUE(app.requestedViews.empty());
    EXPECT_EQ(eng::Director::getInstance()->getOpenGLView(), view);
}

TEST_F(AppDelegateTest, SingletonsInitialiseInTheirOrder) {
    TestApp app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    const std::vector<std::string> order = {"GameManager", "Phases",         "Ranks",
                                            "Unlockables", "EventCollector", "ObjectsCollector"};
    EXPECT_EQ(app.order, order);
    EXPECT_TRUE(app.readyBefore["GameManager"].empty());
    // Phases was set up before Ranks as well, but initialised() cannot report it, so only
    // GameManager is listed.
    EXPECT_EQ(app.readyBefore["Ranks"], std::vector<std::string>{"GameManager"});
    EXPECT_EQ(app.readyBefore["EventCollector"],
              (std::vector<std::string>{"GameManager", "Ranks", "Unlockables"}));
    EXPECT_EQ(app.readyBefore["ObjectsCollector"],
              (std::vector<std::string>{"GameManager", "Ranks", "Unlockables", "EventCollector"}));
    // Everything is ready once the launch returns.
    EXPECT_EQ(EventCollector::getInstance()->_eventList.size(), 12u);
    EXPECT_EQ(ObjectsCollector::getInstance()->getAmountOfObject(), 9);
    EXPECT_EQ(vnd::Theme::getSharedTheme()->getActiveTheme(), "default");
}

TEST_F(AppDelegateTest, SoundSwitchSilencesEffectsBeforeTheFirstTap) {
    // Stored before the launch, so the switch is already on when the start-up code runs.
    settings()->setBoolForKey("_soundDeactivated", true);
    settings()->flush();
    TestApp app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_FLOAT_EQ(eng::AudioEngine::getInstance()->getEffectsVolume(), 0.f);
    // Asking for a sound at 0.5 must not raise the effects volume from 0.
    SoundManager::getInstance()->playMenuSound("buttonUp", 0, 0.5f);
    EXPECT_FLOAT_EQ(eng::AudioEngine::getInstance()->getEffectsVolume(), 0.f);
}

TEST_F(AppDelegateTest, ControlsMenuSoundsReachTheSoundManager) {
    EXPECT_EQ(UISoundPlayer::get(), nullptr);
    TestApp app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    // The game scene's two quiet start sounds create the sound manager, at its starting volume.
    ASSERT_NE(SoundManager::instance, nullptr);
    EXPECT_FLOAT_EQ(eng::AudioEngine::getInstance()->getEffectsVolume(), 0.35f);
    UISoundPlayer::play("buttonUp", 0, 0.5f); // what a button's tap asks for
    EXPECT_EQ(UISoundPlayer::get(), SoundManager::getInstance());
}

TEST_F(AppDelegateTest, BackgroundStopsTheLoopAndAnnouncesItForegroundResumes) {
    TestApp app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    eng::Director* director = eng::Director::getInstance();
    int leaves = 0;
    // The check inside the listener fixes the order: the loop is already stopped when the event
    // goes out. Checking only after the call would also accept an event sent first.
    director->getEventDispatcher()->addCustomEventListener("leavesApp", [&](eng::EventCustom*) {
        ++leaves;
        EXPECT_FALSE(eng::Director::getInstance()->isAnimating());
    });
    app.applicationDidEnterBackground();
    EXPECT_EQ(leaves, 1);
    EXPECT_FALSE(director->isAnimating());
    app.applicationWillEnterForeground();
    EXPECT_TRUE(director->isAnimating());
    // Still 1: returning to the foreground must not announce leaving again.
    EXPECT_EQ(leaves, 1);
}

} // namespace
