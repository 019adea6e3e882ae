#include "engine/app/sdl/SdlBackend.h"

#include "engine/app/AppCore.h"
#include "engine/core/Director.h"
#include "engine/app/Platform.h"
#include "engine/app/sdl/GLViewImpl.h"
#include "engine/base/Log.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

namespace eng {

namespace {

using KeyCode = EventKeyboard::KeyCode;

KeyCode keyCodeFor(SDL_Scancode sc) {
    switch (sc) {
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK:
        return KeyCode::KEY_BACK;
    case SDL_SCANCODE_BACKSPACE:
        return KeyCode::KEY_BACKSPACE;
    case SDL_SCANCODE_TAB:
        return KeyCode::KEY_TAB;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return KeyCode::KEY_ENTER;
    case SDL_SCANCODE_SPACE:
        return KeyCode::KEY_SPACE;
    case SDL_SCANCODE_LEFT:
        return KeyCode::KEY_LEFT_ARROW;
    case SDL_SCANCODE_RIGHT:
        return KeyCode::KEY_RIGHT_ARROW;
    case SDL_SCANCODE_UP:
        return KeyCode::KEY_UP_ARROW;
    case SDL_SCANCODE_DOWN:
        return KeyCode::KEY_DOWN_ARROW;
    case SDL_SCANCODE_F:
        return KeyCode::KEY_F;
    case SDL_SCANCODE_P:
        return KeyCode::KEY_P;
    case SDL_SCANCODE_R:
        return KeyCode::KEY_R;
    default:
        return KeyCode::KEY_OTHER;
    }
}

class SdlPlatform : public Platform {
public:
    bool start(const RunOptions& options) override;
    GLView* createView(const std::string& name, const Size& sizeInPoints) override {
        return GLViewImpl::create(name, sizeInPoints);
    }
    bool attachView(GLView* view) override;
    void pollEvents(AppCore& core) override;
    bool hasClock() const override { return true; }
    double now() const override { return (double)SDL_GetPerformanceCounter() / _frequency; }
    void present() override { _view->swapBuffers(); }
    void shutDown() override;

    bool hasVSync() const { return _view && _view->hasVSync(); }
    // The window's size for the next run (a fitted window only).
    void rememberWindow() {
        if (_view) _view->rememberSize();
    }

private:
    // Events of the window itself, which every run handles; true when `e` was one.
    bool handleWindowEvent(AppCore& core, const SDL_Event& e);
    // Input for the game: only in runs without a script.
    void handleFocus(AppCore& core, const SDL_WindowEvent& e);
    void handleMouse(AppCore& core, const SDL_Event& e);
    void handleFinger(AppCore& core, const SDL_TouchFingerEvent& e);
    void leave(AppCore& core);

    GLViewImpl* _view = nullptr; // the core keeps it alive
    double _frequency = 1;
    bool _mouseDown = false;
    int _mouseTouchId = -1;
};

bool SdlPlatform::start(const RunOptions& options) {
    if (options.headless) {
        // Both libraries read these when they start, which is after this point.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
    }
    // The mouse and the fingers are separate inputs here; SDL's synthetic copies would double them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // SIGINT and SIGTERM are the app core's: it ends the run between frames on every back end.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Video and the GL library start once per process and stay until it exits: unloading the GL
    // driver (Mesa's in particular) leaks what it allocated, which would bury real leaks under
    // the leak checker's noise, and a second run in the same process (tests) reuses them.
    static bool videoStarted = false;
    if (!videoStarted) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
            ENG_ERROR("cannot start SDL: %s", SDL_GetError());
            return false;
        }
        // The library loaded is the one of the context the view asks for, GLES 2: left to its
        // default, SDL looks for desktop GL's libGL first, which a system with GLES alone lacks.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        if (SDL_GL_LoadLibrary(nullptr) != 0) ENG_WARN("no OpenGL ES library yet: %s", SDL_GetError());
        videoStarted = true;
    }
    _frequency = (double)SDL_GetPerformanceFrequency();
    GLView::setPlatformViewMaker([](const std::string& name) -> GLView* { return GLViewImpl::create(name); });
    return true;
}

bool SdlPlatform::attachView(GLView* view) {
    _view = dynamic_cast<GLViewImpl*>(view);
    if (!_view) return false;
    _view->makeCurrent();
    _view->updateDrawableSize();
    return true;
}

void SdlPlatform::shutDown() {
    _view = nullptr;
    _mouseDown = false;
    GLView::setPlatformViewMaker(nullptr);
    // Queued input of this run must not reach a later one.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void SdlPlatform::pollEvents(AppCore& core) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (handleWindowEvent(core, e) || !core.takesPlatformInput()) continue;
        switch (e.type) {
        case SDL_WINDOWEVENT:
            handleFocus(core, e.window);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
            handleMouse(core, e);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            handleFinger(core, e.tfinger);
            break;
        case SDL_KEYDOWN:
            if (!e.key.repeat) core.key(keyCodeFor(e.key.keysym.scancode), true);
            break;
        case SDL_KEYUP:
            core.key(keyCodeFor(e.key.keysym.scancode), false);
            break;
        default:
            break;
        }
    }
}

bool SdlPlatform::handleWindowEvent(AppCore& core, const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        core.requestClose();
        return true;
    case SDL_APP_WILLENTERBACKGROUND:
        leave(core);
        return true;
    case SDL_APP_DIDENTERFOREGROUND:
        core.enterForeground();
        return true;
    case SDL_WINDOWEVENT:
        if (e.window.windowID != _view->getWindowID()) return true;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            core.requestClose();
            return true;
        }
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
            _view->updateDrawableSize();
            core.viewResized();
            return true;
        }
        return false;
    default:
        return false;
    }
}

void SdlPlatform::handleFocus(AppCore& core, const SDL_WindowEvent& e) {
    switch (e.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_FOCUS_LOST:
        leave(core);
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (!(SDL_GetWindowFlags(_view->getWindow()) & SDL_WINDOW_MINIMIZED)) core.enterForeground();
        break;
    default:
        break;
    }
}

void SdlPlatform::handleMouse(AppCore& core, const SDL_Event& e) {
    TouchTracker& touches = core.getTouches();
    // Going to the background cancels every touch, the mouse's too.
    if (_mouseDown && !touches.isDown(_mouseTouchId)) _mouseDown = false;
    if (e.type == SDL_MOUSEMOTION) {
        if (e.motion.which == SDL_TOUCH_MOUSEID || !_mouseDown) return;
        touches.move(_mouseTouchId, _view->windowToPoints((float)e.motion.x, (float)e.motion.y));
        return;
    }
    if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
    const Vec2 point = _view->windowToPoints((float)e.button.x, (float)e.button.y);
    if (e.type == SDL_MOUSEBUTTONDOWN && !_mouseDown) {
        _mouseTouchId = touches.freeId(0);
        _mouseDown = _mouseTouchId >= 0 && touches.down(_mouseTouchId, point);
    } else if (e.type == SDL_MOUSEBUTTONUP && _mouseDown) {
        _mouseDown = false;
        touches.up(_mouseTouchId, point);
    }
}

void SdlPlatform::handleFinger(AppCore& core, const SDL_TouchFingerEvent& e) {
    TouchTracker& touches = core.getTouches();
    const Vec2 point = _view->normalizedToPoints(e.x, e.y);
    const int id = touches.idForPlatformFinger(e.fingerId, e.type == SDL_FINGERDOWN);
    if (e.type == SDL_FINGERDOWN) {
        if (id < 0 || !touches.down(id, point)) touches.forgetPlatformFinger(e.fingerId);
    } else if (e.type == SDL_FINGERMOTION) {
        if (id >= 0) touches.move(id, point);
    } else {
        if (id >= 0) touches.up(id, point);
        touches.forgetPlatformFinger(e.fingerId);
    }
}

void SdlPlatform::leave(AppCore& core) {
    _mouseDown = false;
    core.enterBackground();
}

// Sleeps out the rest of the frame interval so that a window never spins a core, whether the
// driver gives vsync or not.
void waitForNextFrame(const SdlPlatform& platform, const AppCore& core, double frameStart) {
    double interval = Director::getInstance()->getAnimationInterval();
    if (!(interval > 0)) interval = AppCore::kFixedStep;
    const double elapsed = platform.now() - frameStart;
    // In the background nothing is drawn; wake up rarely, but soon enough to notice events.
    if (core.isInBackground()) interval = std::max(interval, 0.1);
    // With vsync the swap already waited for the display; a frame that came back much sooner
    // means the driver does not really wait (a hidden window, say), and then we sleep.
    else if (platform.hasVSync() && elapsed >= interval * 0.5)
        return;
    const double remaining = interval - elapsed;
    if (remaining > 0.001) SDL_Delay((Uint32)(remaining * 1000.0));
}

} // namespace

int runWithSdl(Application& app, const RunOptions& options) {
    SdlPlatform platform;
    AppCore core(app, platform, options);
    if (!core.start()) return core.finish();
    // Bounded runs (tests) go as fast as they can, and so does an automatic player with no window
    // to watch it in.
    const bool limitRate = options.frames == 0 && !(options.headless && options.unpaced);
    for (;;) {
        const double frameStart = platform.now();
        if (!core.frame()) break;
        if (limitRate) waitForNextFrame(platform, core, frameStart);
    }
    platform.rememberWindow();
    return core.finish();
}

} // namespace eng
