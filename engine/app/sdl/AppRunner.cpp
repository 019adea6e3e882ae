#include "engine/app/sdl/AppRunner.h"

#include "engine/app/Director.h"
#include "engine/base/Singletons.h"
#include "engine/app/FileUtils.h"
#include "engine/app/UserDefault.h"
#include "engine/app/sdl/GLViewImpl.h"
#include "engine/app/sdl/InputScript.h"
#include "engine/app/sdl/TouchTracker.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/ImageIO.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace eng {

namespace {

constexpr double kFixedStep = 1.0 / 60.0;
constexpr double kMaxStep = 0.1; // a long stall (debugger, swapped-out machine) is not a time jump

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
    default:
        return KeyCode::KEY_OTHER;
    }
}

void deliverKey(KeyCode code, bool pressed) {
    EventKeyboard event(code, pressed);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

bool readTextFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return !in.bad();
}

std::string absolutePath(const std::string& path) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    return ec ? path : full.lexically_normal().string();
}

// One run of the loop, from the first frame to the last.
class Runner {
public:
    Runner(Application& app, const RunOptions& options) : _app(app), _options(options) {}

    int run();

private:
    bool startPlatform();
    bool attachView();
    void shutDown();
    void pollEvents();
    void handleEvent(const SDL_Event& e);
    void deliverScriptEvents(int frame);
    void enterBackground();
    void enterForeground();
    void updateViewport();
    bool writeScreenshot(const std::string& file);
    void limitFrameRate(Uint64 frameStart);

    Application& _app;
    const RunOptions& _options;
    InputScript _script;
    bool _hasScript = false;
    TouchTracker _touches;
    GLViewImpl* _view = nullptr; // retained
    Renderer* _renderer = nullptr;
    bool _inBackground = false;
    bool _closing = false;
    bool _mouseDown = false;
    int _mouseTouchId = -1;
    bool _failed = false;
};

int Runner::run() {
    if (!_options.isValid()) {
        ENG_ERROR("%s", _options.error.c_str());
        return 2;
    }
    if (!_options.scriptFile.empty()) {
        std::string text;
        if (!readTextFile(_options.scriptFile, text)) {
            ENG_ERROR("script %s: cannot be read", _options.scriptFile.c_str());
            return 2;
        }
        if (!_script.parse(text)) {
            ENG_ERROR("script %s:%d: %s", _options.scriptFile.c_str(), _script.getErrorLine(),
                      _script.getError().c_str());
            return 2;
        }
        _hasScript = true;
    }

    RunOptions::setCurrent(_options);
    if (_options.headless) {
        // Both libraries read these when they start, which is after this point.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
    }
    // Directories given on the command line are relative to where the program was started.
    if (!_options.dataDir.empty()) FileUtils::getInstance()->setWritablePath(absolutePath(_options.dataDir));
    if (!_options.assetsDir.empty())
        FileUtils::getInstance()->setAssetsRoot(absolutePath(_options.assetsDir));
    if (_options.hasSeed) srand48(_options.seed);

    if (!startPlatform()) {
        shutDown();
        return 1;
    }
    Director* director = Director::getInstance();
    director->setWinSize(Size((float)_options.width, (float)_options.height));

    _app.initGLContextAttrs();
    if (!_app.applicationDidFinishLaunching()) {
        ENG_ERROR("the game did not start");
        shutDown();
        return 1;
    }
    if (!attachView()) {
        shutDown();
        return 1;
    }

    const bool fixedStep = _options.isFixedStep();
    // Bounded runs (tests) go as fast as they can; any other run sleeps to the frame interval so
    // that it never spins a core, whether the driver gives vsync or not.
    const bool limitRate = _options.frames == 0;
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 previousStart = SDL_GetPerformanceCounter();
    std::vector<RunOptions::ScreenshotAt> pendingShots = _options.screenshotsAt;

    for (int frame = 1;; ++frame) {
        Uint64 frameStart = SDL_GetPerformanceCounter();
        pollEvents();
        deliverScriptEvents(frame);

        double dt = kFixedStep;
        if (!fixedStep && frame > 1)
            dt = std::clamp((double)(frameStart - previousStart) / (double)frequency, 0.0, kMaxStep);
        previousStart = frameStart;

        bool drawn = director->isAnimating();
        director->mainLoop((float)dt);

        bool last = _closing || director->isEnding() || _view->isCloseRequested() ||
                    (_options.frames > 0 && frame >= _options.frames);
        for (auto it = pendingShots.begin(); it != pendingShots.end();) {
            if (it->frame == frame) {
                if (!writeScreenshot(it->file)) _failed = true;
                it = pendingShots.erase(it);
            } else {
                ++it;
            }
        }
        if (last && !_options.screenshotFile.empty() && !writeScreenshot(_options.screenshotFile))
            _failed = true;
        if (drawn) _view->swapBuffers();
        if (last) break;
        if (limitRate) limitFrameRate(frameStart);
    }
    for (const auto& shot : pendingShots) {
        ENG_ERROR("screenshot of frame %d (%s) not taken: the run ended earlier", shot.frame,
                  shot.file.c_str());
        _failed = true;
    }
    // Closing the window is leaving the application: the game gets to save as it does when it
    // goes to the background.
    if (_closing && !_inBackground) enterBackground();
    shutDown();
    return _failed ? 1 : 0;
}

bool Runner::startPlatform() {
    // The mouse and the fingers are separate inputs here; SDL's synthetic copies would double them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Video and the GL library start once per process and stay until it exits: unloading the GL
    // driver (Mesa's in particular) leaks what it allocated, which would bury real leaks under
    // the leak checker's noise, and a second run in the same process (tests) reuses them.
    static bool videoStarted = false;
    if (!videoStarted) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
            ENG_ERROR("cannot start SDL: %s", SDL_GetError());
            return false;
        }
        if (SDL_GL_LoadLibrary(nullptr) != 0) ENG_WARN("no OpenGL ES library yet: %s", SDL_GetError());
        videoStarted = true;
    }
    return true;
}

bool Runner::attachView() {
    Director* director = Director::getInstance();
    if (!director->getOpenGLView()) {
        if (GLViewImpl* view = GLViewImpl::create("Lumora")) director->setOpenGLView(view);
    }
    _view = dynamic_cast<GLViewImpl*>(director->getOpenGLView());
    if (!_view) {
        ENG_ERROR("no window to draw in");
        return false;
    }
    _view->retain();
    _view->makeCurrent();
    _renderer = Renderer::getInstance();
    updateViewport();
    director->setRenderBackend(_renderer);
    director->setWinSize(_view->getFrameSize());
    return true;
}

void Runner::updateViewport() {
    _view->updateDrawableSize();
    if (_renderer)
        _renderer->setViewport(_view->getPixelsWide(), _view->getPixelsHigh(), _view->getFrameSize());
}

void Runner::shutDown() {
    _touches.cancelAll();
    Director* director = Director::getInstance();
    // GL objects go while their context is still current: the scene and the textures first,
    // then the renderer, then the window that owns the context.
    Director::reset();
    director->setRenderBackend(nullptr);
    if (_renderer) {
        TextureCache::getInstance()->removeAllTextures();
        Renderer::destroyInstance();
        _renderer = nullptr;
    }
    director->setOpenGLView(nullptr);
    if (_view) {
        _view->release();
        _view = nullptr;
    }
    // Every other singleton, newest first: the game's managers, the audio engine, and last the
    // settings store (what the game flushed is committed; nothing else is written).
    Singletons::resetAll();
    // Queued input of this run must not reach a later one.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void Runner::pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e))
        handleEvent(e);
}

void Runner::handleEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        _closing = true;
        return;
    case SDL_APP_WILLENTERBACKGROUND:
        enterBackground();
        return;
    case SDL_APP_DIDENTERFOREGROUND:
        enterForeground();
        return;
    case SDL_WINDOWEVENT:
        if (e.window.windowID != _view->getWindowID()) return;
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            _closing = true;
            return;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            updateViewport();
            return;
        default:
            break;
        }
        break;
    default:
        break;
    }
    // A scripted run takes its input from the script only, so that it replays the same way.
    if (_hasScript) return;

    switch (e.type) {
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            enterBackground();
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (!(SDL_GetWindowFlags(_view->getWindow()) & SDL_WINDOW_MINIMIZED)) enterForeground();
            break;
        default:
            break;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || _mouseDown) break;
        _mouseTouchId = _touches.freeId(0);
        _mouseDown =
            _mouseTouchId >= 0 &&
            _touches.down(_mouseTouchId, _view->windowToPoints((float)e.button.x, (float)e.button.y));
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || !_mouseDown) break;
        _touches.move(_mouseTouchId, _view->windowToPoints((float)e.motion.x, (float)e.motion.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !_mouseDown) break;
        _mouseDown = false;
        _touches.up(_mouseTouchId, _view->windowToPoints((float)e.button.x, (float)e.button.y));
        break;
    case SDL_FINGERDOWN: {
        int id = _touches.idForPlatformFinger(e.tfinger.fingerId, true);
        if (id < 0 || !_touches.down(id, _view->normalizedToPoints(e.tfinger.x, e.tfinger.y)))
            _touches.forgetPlatformFinger(e.tfinger.fingerId);
        break;
    }
    case SDL_FINGERMOTION: {
        int id = _touches.idForPlatformFinger(e.tfinger.fingerId, false);
        if (id >= 0) _touches.move(id, _view->normalizedToPoints(e.tfinger.x, e.tfinger.y));
        break;
    }
    case SDL_FINGERUP: {
        int id = _touches.idForPlatformFinger(e.tfinger.fingerId, false);
        if (id >= 0) _touches.up(id, _view->normalizedToPoints(e.tfinger.x, e.tfinger.y));
        _touches.forgetPlatformFinger(e.tfinger.fingerId);
        break;
    }
    case SDL_KEYDOWN:
        if (!e.key.repeat) deliverKey(keyCodeFor(e.key.keysym.scancode), true);
        break;
    case SDL_KEYUP:
        deliverKey(keyCodeFor(e.key.keysym.scancode), false);
        break;
    default:
        break;
    }
}

void Runner::deliverScriptEvents(int frame) {
    if (!_hasScript) return;
    for (const ScriptEvent& e : _script.takeEventsUpTo(frame)) {
        bool fits = true;
        switch (e.kind) {
        case ScriptEvent::Kind::TouchDown:
            fits = _touches.down(e.touchId, Vec2(e.x, e.y));
            break;
        case ScriptEvent::Kind::TouchMove:
            fits = _touches.move(e.touchId, Vec2(e.x, e.y));
            break;
        case ScriptEvent::Kind::TouchUp:
            fits = _touches.up(e.touchId, Vec2(e.x, e.y));
            break;
        case ScriptEvent::Kind::Back:
            deliverKey(KeyCode::KEY_BACK, true);
            deliverKey(KeyCode::KEY_BACK, false);
            break;
        case ScriptEvent::Kind::Background:
            fits = !_inBackground;
            enterBackground();
            break;
        case ScriptEvent::Kind::Foreground:
            fits = _inBackground;
            enterForeground();
            break;
        }
        if (!fits) ENG_WARN("script line %d (frame %d): ignored, it does not fit the state", e.line, e.frame);
    }
}

void Runner::enterBackground() {
    if (_inBackground) return;
    _inBackground = true;
    _touches.cancelAll();
    _mouseDown = false;
    _app.applicationDidEnterBackground();
}

void Runner::enterForeground() {
    if (!_inBackground) return;
    _inBackground = false;
    _app.applicationWillEnterForeground();
}

bool Runner::writeScreenshot(const std::string& file) {
    const int w = _view->getPixelsWide(), h = _view->getPixelsHigh();
    std::vector<uint8_t> rgba((size_t)w * (size_t)h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (glGetError() != GL_NO_ERROR) {
        ENG_ERROR("screenshot %s: cannot read the frame", file.c_str());
        return false;
    }
    // GL rows run bottom-up; a PNG top-down. The screen is opaque whatever its alpha channel holds.
    std::vector<uint8_t> rgb((size_t)w * (size_t)h * 3);
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = rgba.data() + (size_t)(h - 1 - y) * (size_t)w * 4;
        uint8_t* dst = rgb.data() + (size_t)y * (size_t)w * 3;
        for (int x = 0; x < w; ++x) {
            dst[x * 3] = src[x * 4];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    std::vector<uint8_t> png;
    if (!image::encodePNG(rgb.data(), w, h, 3, png)) {
        ENG_ERROR("screenshot %s: cannot encode the picture", file.c_str());
        return false;
    }
    const std::string full = absolutePath(file);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path(), ec);
    if (!FileUtils::getInstance()->writeDataToFile(png, full)) {
        ENG_ERROR("screenshot %s: cannot be written", file.c_str());
        return false;
    }
    // The atomic write makes a private file; a screenshot is meant to be looked at and shared like
    // any file the user creates.
    mode_t mask = umask(0);
    umask(mask);
    chmod(full.c_str(), 0666 & ~mask);
    return true;
}

void Runner::limitFrameRate(Uint64 frameStart) {
    double interval = Director::getInstance()->getAnimationInterval();
    if (!(interval > 0)) interval = kFixedStep;
    const double frequency = (double)SDL_GetPerformanceFrequency();
    double elapsed = (double)(SDL_GetPerformanceCounter() - frameStart) / frequency;
    // In the background nothing is drawn; wake up rarely, but soon enough to notice events.
    if (_inBackground) interval = std::max(interval, 0.1);
    // With vsync the swap already waited for the display; a frame that came back much sooner
    // means the driver does not really wait (a hidden window, say), and then we sleep.
    else if (_view->hasVSync() && elapsed >= interval * 0.5)
        return;
    double remaining = interval - elapsed;
    if (remaining > 0.001) SDL_Delay((Uint32)(remaining * 1000.0));
}

} // namespace

int runApplication(Application& app, const RunOptions& options) {
    Runner runner(app, options);
    return runner.run();
}

} // namespace eng
