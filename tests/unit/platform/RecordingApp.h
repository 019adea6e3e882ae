#pragma once
// What the app core and its back ends are tested with: a game that records what reaches it (touches
// with their locations, the back key, background and foreground, frame steps and their times), and
// a fixture that runs it headless with a private data folder.
#include "engine/Engine.h"
#include "engine/app/RunOptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace apptest {

struct Record {
    std::string what; // "began 0", "key down", "background", …
    int steps;        // frame steps done before it happened
    eng::Vec2 loc, prev, start;
};

// A game that records what reaches it. The top 100 points of its screen are red, the rest blue.
class RecordingApp : public eng::Application {
public:
    std::function<void()> createView; // the game's own view creation, if any
    std::function<void(int)> onStep;
    bool launchResult = true;
    std::vector<std::string> markers; // its asset markers

    bool launched = false;
    bool attrsAsked = false;
    int steps = 0;
    std::vector<Record> records;
    std::vector<float> dts;
    eng::Size winSizeAtFirstStep;
    bool hadViewAtFirstStep = false;
    int backgrounds = 0, foregrounds = 0;

    void initGLContextAttrs() override { attrsAsked = true; }
    std::vector<std::string> getAssetMarkers() const override { return markers; }
    bool applicationDidFinishLaunching() override {
        launched = true;
        if (createView) createView();
        if (!launchResult) return false;
        eng::Director* d = eng::Director::getInstance();
        const eng::Size size = d->getWinSize();
        eng::Scene* scene = eng::Scene::create();
        scene->addChild(eng::LayerColor::create(eng::Color4B(0, 0, 255, 255), size.width, size.height));
        eng::LayerColor* top = eng::LayerColor::create(eng::Color4B(255, 0, 0, 255), size.width, 100);
        top->setPosition(0, size.height - 100);
        scene->addChild(top);
        scene->schedule(
            [this](float dt) {
                if (steps == 0) {
                    winSizeAtFirstStep = eng::Director::getInstance()->getWinSize();
                    hadViewAtFirstStep = eng::Director::getInstance()->getOpenGLView() != nullptr;
                }
                dts.push_back(dt);
                ++steps;
                if (onStep) onStep(steps);
            },
            0, "count");

        auto* touches = eng::EventListenerTouchAllAtOnce::create();
        auto rec = [this](const char* name) {
            return [this, name](const std::vector<eng::Touch*>& ts, eng::Event*) {
                for (eng::Touch* t : ts)
                    records.push_back({std::string(name) + " " + std::to_string(t->getID()), steps,
                                       t->getLocation(), t->getPreviousLocation(), t->getStartLocation()});
            };
        };
        touches->onTouchesBegan = rec("began");
        touches->onTouchesMoved = rec("moved");
        touches->onTouchesEnded = rec("ended");
        touches->onTouchesCancelled = rec("cancelled");
        d->getEventDispatcher()->addEventListenerWithFixedPriority(touches, 1);
        auto* keys = eng::EventListenerKeyboard::create();
        keys->onKeyPressed = [this](eng::EventKeyboard::KeyCode c, eng::Event*) {
            if (c == eng::EventKeyboard::KeyCode::KEY_BACK)
                records.push_back({"back down", steps, {}, {}, {}});
        };
        keys->onKeyReleased = [this](eng::EventKeyboard::KeyCode c, eng::Event*) {
            if (c == eng::EventKeyboard::KeyCode::KEY_BACK) records.push_back({"back up", steps, {}, {}, {}});
        };
        d->getEventDispatcher()->addEventListenerWithFixedPriority(keys, 1);
        d->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {
        ++backgrounds;
        records.push_back({"background", steps, {}, {}, {}});
    }
    void applicationWillEnterForeground() override {
        ++foregrounds;
        records.push_back({"foreground", steps, {}, {}, {}});
    }
};

// Runs `app` with the given arguments plus "--headless" and a private data folder; returns the exit
// code. Each test binary gives the run function of the back end it tests.
class AppRunTest : public ::testing::Test {
protected:
    using RunFunction = int (*)(eng::Application&, const eng::RunOptions&);
    explicit AppRunTest(RunFunction runFunction) : runFunction(runFunction) {}

    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("lumora_app_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        eng::Director::reset();
        eng::RunOptions::setCurrent(eng::RunOptions{});
        eng::AutoreleasePool::getInstance()->clear();
        std::filesystem::remove_all(dir);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    std::string writeScript(const std::string& text, const std::string& name = "script.txt") {
        std::ofstream(path(name), std::ios::binary) << text;
        return path(name);
    }
    int run(eng::Application& app, std::vector<std::string> args) {
        args.insert(args.end(), {"--headless", "--data-dir", path("data")});
        eng::RunOptions o = eng::parseRunOptions(args);
        EXPECT_TRUE(o.isValid()) << o.error;
        return runFunction(app, o);
    }

    RunFunction runFunction;
    std::filesystem::path dir;
};

} // namespace apptest
