#include "engine/app/web/WebBackend.h"

#include "engine/app/AppCore.h"
#include "engine/core/Director.h"
#include "engine/store/FileUtils.h"
#include "engine/core/GLView.h"
#include "engine/app/Platform.h"
#include "engine/base/Log.h"
#include "engine/base/ReducedMotion.h"
#include "engine/event/EventDispatcher.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace eng {

namespace {

constexpr const char* kCanvas = "#canvas";
using KeyCode = EventKeyboard::KeyCode;

// ---- the page's side: storage, audio, and what the tests read ------------------------------------

// Mounts the writable folder on IndexedDB and loads it; Module.lumoraStorageReady turns true when
// it is loaded (or could not be: the game then starts with what is in memory).
// clang-format off
EM_JS(void, lumoraMountStorage, (const char* dirPtr), {
    var dir = UTF8ToString(dirPtr);
    Module.lumoraStorageReady = false;
    Module.lumoraSyncs = 0;
    Module.lumoraSyncBusy = false;
    Module.lumoraSyncAgain = false;
    try {
        FS.mount(IDBFS, {}, dir);
    } catch (e) {
        console.warn("lumora: no lasting storage: " + e);
        Module.lumoraStorageReady = true;
        return;
    }
    FS.syncfs(true, function(err) {
        if (err) console.warn("lumora: cannot load the saved files: " + err);
        Module.lumoraStorageReady = true;
    });
});
// clang-format on

// A writable folder kept in memory only: there is nothing to load, and no copy is ever due.
// clang-format off
EM_JS(void, lumoraMarkStorageInMemory, (), {
    Module.lumoraStorageReady = true;
    Module.lumoraSyncs = 0;
    Module.lumoraSyncBusy = false;
    Module.lumoraSyncAgain = false;
});
// clang-format on

// Copies the writable folder to IndexedDB. One copy runs at a time; a request during a copy runs
// one more after it, so that the last write is always copied. Each copy is one IndexedDB
// transaction: a page closed in the middle leaves the previous copy. The copy takes only files
// whose time stamp changed, and the file system stamps in milliseconds of a clock that may be
// coarse: every written file gets a stamp later than the one before, or a second write in the
// same millisecond would never be copied.
// clang-format off
EM_JS(void, lumoraStampFile, (const char* pathPtr), {
    var path = UTF8ToString(pathPtr);
    if (!FS.analyzePath(path).exists) return;
    var stamp = Math.max(Date.now(), (Module.lumoraLastStamp || 0) + 1);
    Module.lumoraLastStamp = stamp;
    FS.utime(path, stamp, stamp);
});
// clang-format on

// clang-format off
EM_JS(void, lumoraSyncStorage, (), {
    if (Module.lumoraSyncBusy) {
        Module.lumoraSyncAgain = true;
        return;
    }
    Module.lumoraSyncBusy = true;
    FS.syncfs(false, function(err) {
        if (err) console.warn("lumora: cannot save files: " + err);
        Module.lumoraSyncBusy = false;
        Module.lumoraSyncs++;
        if (Module.lumoraSyncAgain) {
            Module.lumoraSyncAgain = false;
            _lumoraRequestSync();
        }
    });
});
// clang-format on

// clang-format off
EM_JS(int, lumoraWindowWidth, (), { return window.innerWidth | 0; });
EM_JS(int, lumoraWindowHeight, (), { return window.innerHeight | 0; });
// clang-format on

// The page address's parameter `name` into buf (at most size bytes); -1 when it has none.
// clang-format off
EM_JS(int, lumoraPageParameter, (const char* namePtr, char* buf, int size), {
    var value = new URLSearchParams(window.location.search).get(UTF8ToString(namePtr));
    if (value === null) return -1;
    return stringToUTF8(value, buf, size);
});
// clang-format on

// clang-format off
EM_JS(int, lumoraIsStorageReady, (), { return Module.lumoraStorageReady ? 1 : 0; });
// clang-format on

// The page's wish for less motion (the system's accessibility setting), kept up to date by the
// browser's own change events.
// clang-format off
EM_JS(int, lumoraPrefersReducedMotion, (), {
    if (Module.lumoraReducedMotion === undefined) {
        Module.lumoraReducedMotion = false;
        if (typeof window.matchMedia === "function") {
            var query = window.matchMedia("(prefers-reduced-motion: reduce)");
            Module.lumoraReducedMotion = query.matches;
            var changed = function(e) { Module.lumoraReducedMotion = e.matches; };
            if (query.addEventListener) query.addEventListener("change", changed);
            else if (query.addListener) query.addListener(changed);
        }
    }
    return Module.lumoraReducedMotion ? 1 : 0;
});
// clang-format on

// Browsers start audio suspended until the user touches the page; resume OpenAL's contexts then.
// clang-format off
EM_JS(void, lumoraInstallAudioResume, (), {
    var resume = function() {
        if (typeof AL === "undefined" || !AL.contexts) return;
        for (var id in AL.contexts) {
            var ctx = AL.contexts[id];
            if (ctx && ctx.audioCtx && ctx.audioCtx.state !== "running") ctx.audioCtx.resume();
        }
    };
    ["touchend", "mousedown", "keydown"].forEach(function(type) {
        document.addEventListener(type, resume, true);
    });
});
// clang-format on

// clang-format off
EM_JS(void, lumoraMarkFrame, (int frame), {
    if (frame === 1) Module.lumoraFirstFrameMs = performance.now();
    Module.lumoraFrames = frame;
});
// clang-format on

// clang-format off
EM_JS(void, lumoraReportEnd, (int code), {
    Module.lumoraExitCode = code;
    if (Module.onLumoraEnd) Module.onLumoraEnd(code);
});
// clang-format on

} // namespace

// Called from the page's script (and the copy above).
extern "C" EMSCRIPTEN_KEEPALIVE void lumoraRequestSync() {
    lumoraSyncStorage();
}

namespace {

// What the back end handed to the core, for the page's tests: counts of touch phases and keys,
// the last point in the game's coordinates, the fingers down, and the background state.
struct InputLog {
    int downs = 0, moves = 0, ups = 0, cancels = 0, backKeys = 0;
    int endRequests = 0; // the game asked to end; the page stays (see frameCallback)
    float lastX = 0, lastY = 0;
    int active = 0;
    bool background = false;
    float width = 0, height = 0; // the game's frame in points
} g_inputLog;

// ---- the view --------------------------------------------------------------------------------------

class WebView : public GLView {
public:
    static WebView* create(const std::string& name) {
        auto* view = new WebView(name);
        if (!view->init()) {
            view->release();
            return nullptr;
        }
        view->autorelease();
        return view;
    }
    ~WebView() override {
        if (_context > 0) emscripten_webgl_destroy_context(_context);
    }
    Size getFrameSize() const override { return _frameSize; }
    float getContentScale() const override { return _scale; }
    const std::string& getViewName() const override { return _name; }
    bool isOpenGLReady() const override { return _context > 0; }
    // The browser shows the frame when the animation-frame callback returns.
    void swapBuffers() override {}
    void end() override { _closeRequested = true; }
    bool isCloseRequested() const override { return _closeRequested; }
    int getPixelsWide() const override { return _pixelsWide; }
    int getPixelsHigh() const override { return _pixelsHigh; }

    void makeCurrent() {
        if (_context > 0) emscripten_webgl_make_context_current(_context);
    }
    // The game lays out once, against the canvas's size on the page when it starts (CSS pixels
    // are its points). Later the window may turn or change size: the canvas then takes the largest
    // box of the same shape that fits the window, so the whole game stays on the screen, and the
    // drawing buffer follows at the device-pixel ratio. True when anything changed.
    bool updateSize() {
        double cssW = 0, cssH = 0;
        if (!_laidOut) {
            emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
            _frameSize = Size((float)std::max(1.0, cssW), (float)std::max(1.0, cssH));
            _laidOut = true;
        } else {
            const double winW = std::max(1, lumoraWindowWidth()), winH = std::max(1, lumoraWindowHeight());
            const double fit = std::min(winW / _frameSize.width, winH / _frameSize.height);
            cssW = _frameSize.width * fit;
            cssH = _frameSize.height * fit;
            emscripten_set_element_css_size(kCanvas, cssW, cssH);
        }
        const double ratio = emscripten_get_device_pixel_ratio();
        const double dpr = ratio > 0 && ratio < 8 ? ratio : 1.0;
        const int w = std::max(1, (int)std::lround(cssW * dpr));
        const int h = std::max(1, (int)std::lround(cssH * dpr));
        const bool changed = w != _pixelsWide || h != _pixelsHigh || cssW != _cssWidth;
        _cssWidth = std::max(1.0, cssW);
        _cssHeight = std::max(1.0, cssH);
        _dpr = dpr;
        if (!changed) return false;
        _pixelsWide = w;
        _pixelsHigh = h;
        _scale = (float)w / _frameSize.width;
        emscripten_set_canvas_element_size(kCanvas, w, h);
        return true;
    }
    double getDevicePixelRatio() const { return _dpr; }
    // A point on the canvas in CSS pixels (origin top-left) to points (origin bottom-left, y up).
    Vec2 toPoints(double x, double y) const {
        return Vec2((float)(x * _frameSize.width / _cssWidth),
                    _frameSize.height - (float)(y * _frameSize.height / _cssHeight));
    }

private:
    explicit WebView(const std::string& name) : _name(name) {}
    bool init() {
        updateSize();
        EmscriptenWebGLContextAttributes attrs;
        emscripten_webgl_init_context_attributes(&attrs);
        const GLContextAttrs wanted = GLView::getGLContextAttrs();
        attrs.alpha = EM_FALSE; // the page behind never shows through
        attrs.depth = wanted.depthBits > 0;
        attrs.stencil = wanted.stencilBits > 0;
        attrs.antialias = EM_FALSE;
        attrs.premultipliedAlpha = EM_FALSE;
        attrs.majorVersion = 1;
        attrs.minorVersion = 0;
        _context = emscripten_webgl_create_context(kCanvas, &attrs);
        if (_context <= 0) {
            ENG_ERROR("canvas: no WebGL context (%d)", (int)_context);
            return false;
        }
        makeCurrent();
        ENG_LOG("canvas \"%s\": %g x %g points, %d x %d pixels", _name.c_str(), _frameSize.width,
                _frameSize.height, _pixelsWide, _pixelsHigh);
        return true;
    }

    std::string _name;
    Size _frameSize{1, 1};
    bool _laidOut = false;
    double _cssWidth = 1, _cssHeight = 1, _dpr = 1;
    float _scale = 1.f;
    int _pixelsWide = 1, _pixelsHigh = 1;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE _context = 0;
    bool _closeRequested = false;
};

// ---- the platform ----------------------------------------------------------------------------------

KeyCode keyCodeFor(const char* key) {
    static const struct {
        const char* name;
        KeyCode code;
    } keys[] = {
        {"Escape", KeyCode::KEY_BACK},
        {"GoBack", KeyCode::KEY_BACK},
        {"BrowserBack", KeyCode::KEY_BACK},
        {"Backspace", KeyCode::KEY_BACKSPACE},
        {"Tab", KeyCode::KEY_TAB},
        {"Enter", KeyCode::KEY_ENTER},
        {" ", KeyCode::KEY_SPACE},
        {"ArrowLeft", KeyCode::KEY_LEFT_ARROW},
        {"ArrowRight", KeyCode::KEY_RIGHT_ARROW},
        {"ArrowUp", KeyCode::KEY_UP_ARROW},
        {"ArrowDown", KeyCode::KEY_DOWN_ARROW},
        {"f", KeyCode::KEY_F},
        {"F", KeyCode::KEY_F},
        {"p", KeyCode::KEY_P},
        {"P", KeyCode::KEY_P},
        {"r", KeyCode::KEY_R},
        {"R", KeyCode::KEY_R},
    };
    for (const auto& k : keys)
        if (std::strcmp(key, k.name) == 0) return k.code;
    return KeyCode::KEY_OTHER;
}

// Input queued by the page's event handlers, delivered at the start of the next frame.
struct InputEvent {
    enum class Kind { FingerDown, FingerMove, FingerUp, FingerCancel, MouseDown, MouseMove, MouseUp, Key };
    Kind kind;
    long finger = 0;
    double x = 0, y = 0; // CSS pixels on the canvas
    KeyCode key = KeyCode::KEY_OTHER;
    bool pressed = false;
};

class WebPlatform : public Platform {
public:
    bool start(const RunOptions&) override {
        // Before the game launches, so that its first effects are already calm.
        ReducedMotion::set(ReducedMotion::Source::Platform, lumoraPrefersReducedMotion() != 0);
        GLView::setPlatformViewMaker(
            [](const std::string& name) -> GLView* { return WebView::create(name); });
        installCallbacks();
        return true;
    }
    GLView* createView(const std::string& name, const Size&) override { return WebView::create(name); }
    bool attachView(GLView* view) override {
        _view = dynamic_cast<WebView*>(view);
        if (!_view) return false;
        _view->makeCurrent();
        return true;
    }
    void pollEvents(AppCore& core) override;
    bool hasClock() const override { return true; }
    double now() const override { return emscripten_get_now() / 1000.0; }
    void present() override {}
    void shutDown() override {
        removeCallbacks();
        _queue.clear();
        _view = nullptr;
        GLView::setPlatformViewMaker(nullptr);
    }

    void setCore(AppCore* core) { _core = core; }

private:
    void installCallbacks();
    void removeCallbacks();
    void deliver(AppCore& core, const InputEvent& e);

    static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* self);
    static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* self);
    static EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* self);
    static EM_BOOL onVisibility(int type, const EmscriptenVisibilityChangeEvent* e, void* self);
    static EM_BOOL onResize(int type, const EmscriptenUiEvent* e, void* self);

    WebView* _view = nullptr; // the core keeps it alive
    AppCore* _core = nullptr;
    std::vector<InputEvent> _queue;
    bool _resized = false;
    bool _mouseDown = false;
    int _mouseTouchId = -1;
};

void WebPlatform::installCallbacks() {
    emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, onTouch);
    emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, onMouse);
    emscripten_set_mousemove_callback(kCanvas, this, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(kCanvas, this, EM_TRUE, onMouse);
    emscripten_set_mouseleave_callback(kCanvas, this, EM_TRUE, onMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, onVisibility);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onResize);
}

void WebPlatform::removeCallbacks() {
    emscripten_html5_remove_all_event_listeners();
}

EM_BOOL WebPlatform::onTouch(int type, const EmscriptenTouchEvent* e, void* self) {
    auto* p = static_cast<WebPlatform*>(self);
    InputEvent::Kind kind = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? InputEvent::Kind::FingerDown
                            : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? InputEvent::Kind::FingerMove
                            : type == EMSCRIPTEN_EVENT_TOUCHEND  ? InputEvent::Kind::FingerUp
                                                                 : InputEvent::Kind::FingerCancel;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        p->_queue.push_back(
            {kind, t.identifier, (double)t.targetX, (double)t.targetY, KeyCode::KEY_OTHER, false});
    }
    // The page must neither scroll, zoom nor make mouse events of its own from the touches.
    return EM_TRUE;
}

EM_BOOL WebPlatform::onMouse(int type, const EmscriptenMouseEvent* e, void* self) {
    auto* p = static_cast<WebPlatform*>(self);
    InputEvent::Kind kind;
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE)
        kind = InputEvent::Kind::MouseMove;
    else if (e->button != 0)
        return EM_FALSE;
    else if (type == EMSCRIPTEN_EVENT_MOUSEDOWN)
        kind = InputEvent::Kind::MouseDown;
    else
        kind = InputEvent::Kind::MouseUp; // released, or left the canvas
    p->_queue.push_back({kind, 0, (double)e->targetX, (double)e->targetY, KeyCode::KEY_OTHER, false});
    return EM_TRUE;
}

EM_BOOL WebPlatform::onKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
    const KeyCode code = keyCodeFor(e->key);
    if (code == KeyCode::KEY_OTHER) return EM_FALSE; // the page's own shortcuts keep working
    if (type == EMSCRIPTEN_EVENT_KEYDOWN && e->repeat) return EM_TRUE;
    static_cast<WebPlatform*>(self)->_queue.push_back(
        {InputEvent::Kind::Key, 0, 0, 0, code, type == EMSCRIPTEN_EVENT_KEYDOWN});
    return EM_TRUE;
}

// A hidden page gets no animation frames, so this cannot wait for the next one: the game saves
// now, while the page may still be closed.
EM_BOOL WebPlatform::onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
    auto* p = static_cast<WebPlatform*>(self);
    if (!p->_core) return EM_FALSE;
    if (e->hidden) {
        p->_queue.clear();
        p->_mouseDown = false;
        p->_core->enterBackground();
    } else {
        p->_core->enterForeground();
    }
    g_inputLog.background = p->_core->isInBackground();
    return EM_FALSE;
}

EM_BOOL WebPlatform::onResize(int, const EmscriptenUiEvent*, void* self) {
    static_cast<WebPlatform*>(self)->_resized = true;
    return EM_FALSE;
}

void WebPlatform::pollEvents(AppCore& core) {
    ReducedMotion::set(ReducedMotion::Source::Platform, lumoraPrefersReducedMotion() != 0);
    // The device-pixel ratio changes without a resize event (zoom, a move to another screen).
    if (_view && (_resized || emscripten_get_device_pixel_ratio() != _view->getDevicePixelRatio()) &&
        _view->updateSize())
        core.viewResized();
    _resized = false;
    std::vector<InputEvent> events;
    events.swap(_queue);
    if (!core.takesPlatformInput()) return;
    for (const InputEvent& e : events)
        deliver(core, e);
    g_inputLog.active = (int)core.getTouches().getActiveCount();
    if (_view) {
        g_inputLog.width = _view->getFrameSize().width;
        g_inputLog.height = _view->getFrameSize().height;
    }
}

void WebPlatform::deliver(AppCore& core, const InputEvent& e) {
    TouchTracker& touches = core.getTouches();
    const Vec2 point = _view->toPoints(e.x, e.y);
    auto logged = [&point](int& counter, bool ok) {
        if (!ok) return;
        ++counter;
        g_inputLog.lastX = point.x;
        g_inputLog.lastY = point.y;
    };
    // Going to the background cancels every touch, the mouse's too.
    if (_mouseDown && !touches.isDown(_mouseTouchId)) _mouseDown = false;
    switch (e.kind) {
    case InputEvent::Kind::FingerDown: {
        const int id = touches.idForPlatformFinger(e.finger, true);
        const bool ok = id >= 0 && touches.down(id, point);
        if (!ok) touches.forgetPlatformFinger(e.finger);
        logged(g_inputLog.downs, ok);
        break;
    }
    case InputEvent::Kind::FingerMove: {
        const int id = touches.idForPlatformFinger(e.finger, false);
        logged(g_inputLog.moves, id >= 0 && touches.move(id, point));
        break;
    }
    case InputEvent::Kind::FingerUp: {
        const int id = touches.idForPlatformFinger(e.finger, false);
        logged(g_inputLog.ups, id >= 0 && touches.up(id, point));
        touches.forgetPlatformFinger(e.finger);
        break;
    }
    case InputEvent::Kind::FingerCancel: {
        const int id = touches.idForPlatformFinger(e.finger, false);
        logged(g_inputLog.cancels, id >= 0 && touches.cancel(id));
        touches.forgetPlatformFinger(e.finger);
        break;
    }
    case InputEvent::Kind::MouseDown:
        if (_mouseDown) break;
        _mouseTouchId = touches.freeId(0);
        _mouseDown = _mouseTouchId >= 0 && touches.down(_mouseTouchId, point);
        logged(g_inputLog.downs, _mouseDown);
        break;
    case InputEvent::Kind::MouseMove:
        if (_mouseDown) logged(g_inputLog.moves, touches.move(_mouseTouchId, point));
        break;
    case InputEvent::Kind::MouseUp:
        if (!_mouseDown) break;
        _mouseDown = false;
        logged(g_inputLog.ups, touches.up(_mouseTouchId, point));
        break;
    case InputEvent::Kind::Key:
        core.key(e.key, e.pressed);
        if (e.key == KeyCode::KEY_BACK && e.pressed) ++g_inputLog.backKeys;
        break;
    }
}

// ---- the run ---------------------------------------------------------------------------------------

struct WebRun {
    WebPlatform platform;
    AppCore core;
    WebRunSetup setup;
    bool unpaced = false;
    bool started = false;
    WebRun(Application& app, const RunOptions& options, WebRunSetup runSetup)
        : core(app, platform, options), setup(std::move(runSetup)), unpaced(options.unpaced) {
        platform.setCore(&core);
    }
};

// The wall time an unpaced run's frames may take of one animation frame (about 16.7 ms), so that
// the page still draws and answers.
constexpr double kUnpacedBudgetMs = 12.0;

WebRun* g_run = nullptr;

void endRun(int code) {
    emscripten_cancel_main_loop();
    lumoraReportEnd(code);
}

// One frame of the game; false when the run ended.
bool runFrame(WebRun& run) {
    bool more = run.core.frame();
    // A page cannot close itself, and a player who leaves a web game goes to another tab, not to
    // an ended program. So the game's own end (the back key on its title menu) does what leaving
    // the page does, going to the background (which saves) and at once back, and the game keeps
    // running where it was: on its title menu. Ignoring the request would skip that save.
    Director* director = Director::getInstance();
    if (!more && director->isEnding()) {
        director->cancelEnd();
        if (!run.core.isInBackground()) { // a hidden page stays in the background
            run.core.enterBackground();
            run.core.enterForeground();
        }
        ++g_inputLog.endRequests;
        more = true;
    }
    lumoraMarkFrame(run.core.getFrame());
    if (!more) endRun(run.core.finish());
    return more;
}

void frameCallback(void*) {
    WebRun& run = *g_run;
    if (!run.started) {
        // The saved files must be in place before the game reads its settings.
        if (!lumoraIsStorageReady()) return;
        if (run.setup.readyToStart && !run.setup.readyToStart()) return;
        run.started = true;
        if (!run.core.start()) {
            endRun(run.core.finish());
            return;
        }
    }
    if (!run.unpaced) {
        runFrame(run);
        return;
    }
    const double until = emscripten_get_now() + kUnpacedBudgetMs;
    while (runFrame(run) && emscripten_get_now() < until && !run.core.isInBackground()) {
    }
}

} // namespace

std::string describeWebInput() {
    char text[512];
    std::snprintf(text, sizeof text,
                  "{\"downs\":%d,\"moves\":%d,\"ups\":%d,\"cancels\":%d,\"backKeys\":%d,\"endRequests\":%d,"
                  "\"lastX\":%.2f,\"lastY\":%.2f,"
                  "\"active\":%d,\"background\":%s,\"width\":%.2f,\"height\":%.2f,\"reducedMotion\":%s}",
                  g_inputLog.downs, g_inputLog.moves, g_inputLog.ups, g_inputLog.cancels, g_inputLog.backKeys,
                  g_inputLog.endRequests, g_inputLog.lastX, g_inputLog.lastY, g_inputLog.active,
                  g_inputLog.background ? "true" : "false", g_inputLog.width, g_inputLog.height,
                  ReducedMotion::isOn() ? "true" : "false");
    return text;
}

namespace {

// The page's address is the browser's command line, for tests: `?seed=N` seeds the random
// sequence, `fixedstep` makes every frame 1/60 s; with both, the same touches at the same frames
// play the same round. A bad seed is ignored with one log line.
void applyPageParameters(RunOptions& options) {
    char text[32];
    if (lumoraPageParameter("fixedstep", text, sizeof text) >= 0) options.fixedStep = true;
    if (options.hasSeed || lumoraPageParameter("seed", text, sizeof text) < 0) return;
    char* end = nullptr;
    errno = 0;
    const long seed = std::strtol(text, &end, 10);
    if (text[0] == '\0' || *end != '\0' || errno != 0) {
        ENG_WARN("page address: seed \"%s\" is not a whole number; ignored", text);
        return;
    }
    options.hasSeed = true;
    options.seed = seed;
}

} // namespace

int runWithWebBackend(Application& app, const RunOptions& pageOptions, WebRunSetup setup) {
    RunOptions options = pageOptions;
    applyPageParameters(options);
    if (g_run) {
        ENG_ERROR("the game already runs on this page");
        return 1;
    }
    FileUtils* files = FileUtils::getInstance();
    if (!options.dataDir.empty()) files->setWritablePath(options.dataDir);
    const std::string dir = files->getWritablePath();
    if (setup.persistent) {
        lumoraMountStorage(dir.c_str());
        // Every whole-file write in the writable folder (settings, saved round, share picture) is
        // copied to IndexedDB right after it.
        files->setChangeListener([dir](const std::string& path) {
            if (path.compare(0, dir.size(), dir) != 0) return;
            lumoraStampFile(path.c_str());
            lumoraRequestSync();
        });
    } else {
        lumoraMarkStorageInMemory();
    }
    lumoraInstallAudioResume();
    g_run = new WebRun(app, options, std::move(setup)); // lives as long as the page
    // 0 frames per second: the browser's animation frame; the loop keeps running after main returns.
    emscripten_set_main_loop_arg(frameCallback, nullptr, 0, EM_FALSE);
    return 0;
}

} // namespace eng
