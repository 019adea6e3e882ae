#pragma once
// The real start-up around a GameScene, headless: a faked 540 × 960 window, a private data
// folder, a fixed seed and the game-service calls recorded. Frames are stepped by hand.
#include "tests/unit/scene/SceneTestSupport.h"
#include "engine/core/HeadlessView.h"
#include "engine/base/RandomSeed.h"

#include "Classes/Game/GameField.h"
#include "engine/store/FileUtils.h"
#include "engine/core/GLView.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/Label.h"
#include "engine/scene/Scene.h"
#include "engine/render/Sprite.h"
#include "scene/AppDelegate.h"
#include "scene/GameScene.h"
#include "tests/unit/scene/GameSceneTestAccess.h"
#include "scene/ShareImage.h"

#include <deque>
#include <string>
#include <vector>

namespace round_test {

// The generated comparison lets a test check a whole list of calls, order included, with one
// EXPECT_EQ.
struct ServiceCall {
    std::string method;
    std::string id;
    int value;
    bool operator==(const ServiceCall&) const = default;
};

class RoundTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        eng::FileUtils::getInstance()->setWritablePath(dir);
        eng::RandomSeed::request(20261224);
        auto* registry = eng::NativeCallRegistry::getInstance();
        registry->registerStaticMethod(
            vnd::GameCenter::kClassName, "isloggedIn", vnd::GameCenter::kBoolSignature,
            [this](const std::vector<eng::NativeValue>&) { return eng::NativeValue{loggedIn}; });
        for (const char* method : {"postScore", "postAchievement"}) {
            registry->registerStaticMethod(
                vnd::GameCenter::kClassName, method, vnd::GameCenter::kStringIntSignature,
                [this, method](const std::vector<eng::NativeValue>& args) {
                    service.push_back({method, std::get<std::string>(args.at(0)), std::get<int>(args.at(1))});
                    return eng::NativeValue{};
                });
        }
        eng::setLogSink([this](eng::LogLevel level, const std::string& line) {
            if (level >= eng::LogLevel::Warning) warnings.push_back(line);
        });
    }
    void TearDown() override {
        eng::setLogSink(nullptr);
        shutDown();
        SceneTest::TearDown();
    }

    // A start of the application on the current data folder; returns its scene.
    GameScene* launch() {
        auto* view = eng::HeadlessView::create("headless");
        eng::Director::getInstance()->setOpenGLView(view);
        AppDelegate app;
        if (!app.applicationDidFinishLaunching()) return nullptr;
        eng::Scene* running = eng::Director::getInstance()->getRunningScene();
        scene = nullptr;
        for (eng::Node* child : running->getChildren())
            if (auto* s = dynamic_cast<GameScene*>(child)) scene = s;
        board = scene ? scene->getGameField() : nullptr;
        return scene;
    }
    // What the end of the process leaves: the settings file on disk and nothing in memory.
    void shutDown() {
        eng::Director::getInstance()->setOpenGLView(nullptr);
        lumora_test::resetProcessState();
        UISoundPlayer::setSource(nullptr);
        eng::UserDefault::setStorePath(storePath);
        eng::FileUtils::getInstance()->setAssetsRoot(LUMORA_TEST_ASSETS_ROOT);
        eng::FileUtils::getInstance()->setWritablePath(dir);
        scene = nullptr;
        board = nullptr;
    }
    GameScene* relaunch() {
        shutDown();
        return launch();
    }

    void step(int frames = 1) {
        // Each frame is exactly 1/60 s of game time whatever the real time taken, so frame counts
        // in the tests are repeatable.
        for (int i = 0; i < frames; ++i)
            eng::Director::getInstance()->stepLogic(1.f / 60);
    }
    // The added half rounds to the nearest frame: 0.6 s gives 36, even if the float product falls
    // just short of it.
    void stepSeconds(float seconds) { step(static_cast<int>(seconds * 60 + 0.5f)); }
    void send(const char* name) {
        eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(name);
    }
    // Counts the custom events of that name from now on.
    int* count(const char* name) {
        // A deque, because push_back leaves the addresses of its elements valid; in a vector, a
        // later count could move the counters that listeners and tests point to.
        counters.push_back(0);
        int* counter = &counters.back();
        eng::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            name, [counter](eng::EventCustom*) { ++*counter; });
        return counter;
    }
    // A start of the application and a round the player starts from the title menu, with the
    // lessons done unless told.
    GameScene* startRound(int tutorialStep = 6) {
        // Stored and flushed before the launch, so the start-up already sees the wanted tutorial
        // step.
        settings()->setIntegerForKey("tutorial_step", tutorialStep);
        settings()->flush();
        // Launches only if no scene exists, so a test may call launch itself first and then start
        // the round in that scene.
        if (!scene && !launch()) return nullptr;
        send("startGame");
        // 30 frames for the change from the title menu into the round.
        stepSeconds(0.5f);
        return scene;
    }
    // The texts of the banners on screen, in the order they were spawned.
    std::vector<std::string> bannerTexts() const {
        std::vector<std::string> texts;
        for (eng::Node* banner : banners())
            for (eng::Node* child : banner->getChildren())
                if (auto* label = dynamic_cast<eng::Label*>(child)) texts.push_back(label->getString());
        return texts;
    }
    std::vector<eng::Node*> banners() const {
        std::vector<eng::Node*> out;
        // Banners are recognised by their z-order of 400 alone, so another direct child of the
        // scene at that order would be listed too.
        for (eng::Node* child : scene->getChildren())
            if (child->getLocalZOrder() == 400) out.push_back(child);
        return out;
    }
    std::string savedGame() const {
        return eng::FileUtils::getInstance()->getStringFromFile(dir + "/ssai.ai");
    }
    // Uses the same path as savedGame, so a test can plant a file before a launch.
    void writeSavedGame(const std::string& text) {
        eng::FileUtils::getInstance()->writeStringToFile(text, dir + "/ssai.ai");
    }

    // Plain pointers without ownership; both stay null if the launch fails.
    GameScene* scene = nullptr;
    GameField* board = nullptr;
    bool loggedIn = false;
    std::vector<ServiceCall> service;
    std::vector<std::string> warnings;
    std::deque<int> counters;
};

} // namespace round_test
