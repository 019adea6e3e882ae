/*
 * Drives a frame in a fixed order: swap in the queued scene, run the scheduler, draw, then drain
 * the autorelease pool. replaceScene only queues a scene, so the running one is not torn down in
 * the middle of a step. The director holds one reference to the running scene, one to the queued
 * scene and one to the view.
 */
#include "engine/core/Director.h"
#include "engine/base/Singletons.h"

#include "engine/action/ActionManager.h"
#include "engine/core/GLView.h"
#include "engine/core/Scheduler.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Scene.h"

#include <climits>

namespace eng {

Director* Director::getInstance() {
    // Never destroyed: nodes released during static destruction still reach it.
    static Director* director = nullptr;
    return Singletons::getKept(director, &Director::reset);
}

Director::Director()
    : _scheduler(new Scheduler()), _actionManager(new ActionManager()),
      _eventDispatcher(new EventDispatcher()) {
    ActionManager* actions = _actionManager;
    // Actions run first in every frame, before the per-frame steps of nodes.
    _scheduler->scheduleUpdate(actions, INT_MIN, false, [actions](float dt) { actions->update(dt); });
}

Director::~Director() {
    delete _eventDispatcher;
    delete _actionManager;
    delete _scheduler;
}

// Goes through getInstance, so it creates the director if there was none. The GL view, render
// backend and animation interval keep their values.
void Director::reset() {
    Director* d = getInstance();
    if (d->_nextScene) {
        d->_nextScene->release();
        d->_nextScene = nullptr;
    }
    if (d->_runningScene) {
        Scene* scene = d->_runningScene;
        // Cleared before the exit callbacks, so code they call sees no running scene.
        d->_runningScene = nullptr;
        scene->onExit();
        scene->cleanup();
        scene->release();
    }
    d->_actionManager->removeAllActions();
    d->_eventDispatcher->removeAllEventListeners();
    AutoreleasePool::getInstance()->clear();
    d->_scheduler->unscheduleAll();
    d->_scheduler->update(0); // purges the removed entries
    ActionManager* actions = d->_actionManager;
    // unscheduleAll also dropped the step registered in the constructor; without this line no
    // action would advance after a reset.
    d->_scheduler->scheduleUpdate(actions, INT_MIN, false, [actions](float dt) { actions->update(dt); });
    d->_scheduler->setTimeScale(1.f);
    d->_animating = true;
    d->_ending = false;
    d->_totalFrames = 0;
    d->_deltaTime = 0;
    d->_winSize = Size(540, 960);
}

void Director::setOpenGLView(GLView* view) {
    if (view == _glView) return;
    if (view) view->retain();
    if (_glView) _glView->release();
    _glView = view;
    // Detaching the view with nullptr keeps the last window size.
    if (_glView) _winSize = _glView->getFrameSize();
}

void Director::setWinSize(const Size& size) {
    _winSize = size;
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (_runningScene) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    _runningScene = scene;
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    // Retained before the earlier queued scene is released, so queuing the same scene twice is
    // harmless. Of several calls in one frame the last wins.
    scene->retain();
    if (_nextScene) _nextScene->release();
    _nextScene = scene;
}

static void swapScenes(Scene*& running, Scene*& next) {
    if (!next) return;
    Scene* old = running;
    running = next;
    // Cleared before any callback runs, so a replaceScene made from onExit or onEnter stays queued
    // for the next swap. The reference held by next passes to running without another retain.
    next = nullptr;
    if (old) {
        old->onExit();
        old->cleanup();
        old->release();
    }
    running->onEnter();
    running->onEnterTransitionDidFinish();
}

// Steps even while the animation is stopped; stepWithoutDrawing adds that check.
void Director::stepLogic(float dt) {
    swapScenes(_runningScene, _nextScene);
    _deltaTime = dt;
    _scheduler->update(dt);
    ++_totalFrames;
    AutoreleasePool::getInstance()->clear();
}

void Director::stepWithoutDrawing(float dt) {
    if (!_animating) {
        AutoreleasePool::getInstance()->clear();
        return;
    }
    stepLogic(dt);
}

void Director::drawWithoutStep() {
    // A queued scene stays queued here, and the frame count and delta time do not change.
    if (_animating && _renderBackend && _runningScene) _renderBackend->renderScene(_runningScene);
    AutoreleasePool::getInstance()->clear();
}

void Director::mainLoop(float dt) {
    if (!_animating) {
        AutoreleasePool::getInstance()->clear();
        return;
    }
    swapScenes(_runningScene, _nextScene);
    _deltaTime = dt;
    _scheduler->update(dt);
    if (_renderBackend && _runningScene) _renderBackend->renderScene(_runningScene);
    ++_totalFrames;
    AutoreleasePool::getInstance()->clear();
}

} // namespace eng
