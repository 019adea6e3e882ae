/*
 * Puts the process into a known state for each test, with default theme, registered frames and a
 * running scene, and offers helpers that advance frames and send touches. start() runs from SetUp
 * and leaves `scene` as the root for test nodes. Touches go straight to the director's dispatcher,
 * so they pass through the same listeners as the nodes under test, and TouchCounter tells whether
 * one got past them.
 */
#pragma once
// Shared fixture of the toolkit tests: a running scene on a fresh director, sprite frames and
// pictures of known sizes under the names the toolkit asks for, and touch injection.
#include "engine/Engine.h"
#include "vnd/Theme.h"
#include "ui/OverlayManager.h"
#include "ui/OverlayManagerView.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace uitest {

using lumora_test::addFrame;
using lumora_test::addPicture;
using lumora_test::solidTexture;

class UITest : public ::testing::Test {
protected:
    void SetUp() override { start(eng::Size(540, 960)); }

    // The order matters: the reset comes first so that it cannot undo the setup, and the assets
    // root is set before the theme file is read through it.
    void start(const eng::Size& window) {
        lumora_test::resetProcessState();
        eng::FileUtils::getInstance()->setAssetsRoot(LUMORA_TEST_ASSETS_ROOT);
        vnd::Theme::getSharedTheme()->loadFromIni(
            eng::FileUtils::getInstance()->getStringFromFile("assets/config/theme.ini"));
        vnd::Theme::getSharedTheme()->setActiveTheme("default");
        eng::Director::getInstance()->setWinSize(window);
        addFrame("white2x2.png", 2, 2);
        addFrame("close.png", 64, 64);
        addFrame("switchBg.png", 100, 50);
        addFrame("switchButton.png", 40, 40);
        addFrame("processingWheel.png", 64, 64);
        addFrame("button.png", 200, 50);
        addPicture("assets/menuUI/buttonLong.png", 400, 80);
        addPicture("assets/sprites/go_stars.png", 250, 50);
        scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene);
        // Drops the references left over from creation, so they do not disturb object counts taken
        // later.
        eng::AutoreleasePool::getInstance()->clear();
    }

    void TearDown() override {
        // Tests may switch this static off, and the next one expects it on.
        OverlayManagerView::isGlobalZ = true;
        lumora_test::resetProcessState();
    }

    // Rounds to whole frames at 60 per second: 0.2 gives 12, 0.05 gives 3, and less than half a
    // frame gives none.
    static void step(float seconds) { lumora_test::stepFrames(static_cast<int>(seconds * 60.f + 0.5f)); }

    static void dispatch(eng::EventTouch::EventCode code, eng::Touch* touch) {
        eng::Director::getInstance()->getEventDispatcher()->dispatchTouchEvent(code, {touch});
    }

    // Down at `from`, optionally through `via`, up at `to`.
    static void touch(const eng::Vec2& from, const eng::Vec2& to, const std::vector<eng::Vec2>& via = {}) {
        eng::Touch* t = eng::Touch::create(0, from);
        dispatch(eng::EventTouch::EventCode::BEGAN, t);
        for (const eng::Vec2& p : via) {
            t->setTouchInfo(0, p);
            dispatch(eng::EventTouch::EventCode::MOVED, t);
        }
        t->setTouchInfo(0, to);
        dispatch(eng::EventTouch::EventCode::ENDED, t);
    }

    static void tap(const eng::Vec2& p) { touch(p, p); }

    eng::Scene* scene = nullptr;
};

// Counts the touches that reach the bottom of the scene (a full-screen listener under everything).
class TouchCounter {
public:
    explicit TouchCounter(eng::Node* parent) {
        node = eng::Node::create();
        node->setContentSize(eng::Director::getInstance()->getVisibleSize());
        parent->addChild(node, -100);
        auto* listener = eng::EventListenerTouchOneByOne::create();
        // Captures `this`, so the counter must not be copied or moved away from and has to outlive
        // any touch sent while its node is in the scene. Returning true claims the touch, so its
        // end is counted as well.
        listener->onTouchBegan = [this](eng::Touch*, eng::Event*) {
            ++began;
            return true;
        };
        listener->onTouchEnded = [this](eng::Touch*, eng::Event*) { ++ended; };
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                   node);
    }
    eng::Node* node = nullptr;
    int began = 0;
    int ended = 0;
};

} // namespace uitest
