#pragma once
// Owns the running scene, the scheduler, the action manager and the event dispatcher, and
// advances the game by one frame of a given duration. The platform's loop measures real time;
// tests pass exactly 1/60 s.
#include "engine/base/Math.h"
#include "engine/base/Ref.h"

namespace eng {

class ActionManager;
class EventDispatcher;
class GLView;
class Scene;
class Scheduler;

// What draws a frame; the renderer implements it once a GL context exists.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual void renderScene(Scene* scene) = 0;
};

class Director {
public:
    static Director* getInstance();
    // Tears down the scene and every engine singleton state; tests call it between cases.
    static void reset();

    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }

    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return _runningScene; }

    GLView* getOpenGLView() const { return _glView; }
    void setOpenGLView(GLView* view);
    void setRenderBackend(RenderBackend* backend) { _renderBackend = backend; }
    RenderBackend* getRenderBackend() const { return _renderBackend; }

    // Window size and visible size in points (the same for this engine: no letterboxing).
    Size getWinSize() const { return _winSize; }
    Size getVisibleSize() const { return _winSize; }
    Vec2 getVisibleOrigin() const { return Vec2::ZERO; }
    void setWinSize(const Size& size);

    void setAnimationInterval(double seconds) { _animationInterval = seconds; }
    double getAnimationInterval() const { return _animationInterval; }
    void stopAnimation() { _animating = false; }
    void startAnimation() { _animating = true; }
    bool isAnimating() const { return _animating; }
    void setDisplayStats(bool on) { _displayStats = on; }
    bool isDisplayStats() const { return _displayStats; }

    // One frame: scheduler (actions first, then per-frame steps and timers), draw, pool drain.
    // Does nothing but drain the pool while the animation is stopped.
    void mainLoop(float dt);
    // Only the logic part of a frame (no drawing); used by headless tests.
    void stepLogic(float dt);
    // A frame's logic without its drawing, as mainLoop does it (nothing while the animation is
    // stopped): the earlier of several steps that one shown frame takes.
    void stepWithoutDrawing(float dt);
    // A frame's drawing without its logic: a frame in which nothing steps.
    void drawWithoutStep();
    float getDeltaTime() const { return _deltaTime; }
    unsigned long getTotalFrames() const { return _totalFrames; }

    // Asks the platform loop to end the application after this frame.
    void end() { _ending = true; }
    bool isEnding() const { return _ending; }
    // Takes the request back: for a platform whose application cannot end (a web page).
    void cancelEnd() { _ending = false; }

private:
    Director();
    ~Director();
    friend class Singletons;
    Scheduler* _scheduler;
    ActionManager* _actionManager;
    EventDispatcher* _eventDispatcher;
    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr;
    GLView* _glView = nullptr;
    RenderBackend* _renderBackend = nullptr;
    Size _winSize{540, 960};
    double _animationInterval = 1.0 / 60.0;
    bool _animating = true;
    bool _displayStats = false;
    bool _ending = false;
    float _deltaTime = 0;
    unsigned long _totalFrames = 0;
};

} // namespace eng
