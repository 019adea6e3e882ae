#include "engine/app/AppCore.h"

#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/base/Singletons.h"
#include "engine/store/FileUtils.h"
#include "engine/core/GLView.h"
#include "engine/app/InputObserver.h"
#include "engine/app/InputSource.h"
#include "engine/app/Platform.h"
#include "engine/store/UserDefault.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AppName.h"
#include "engine/base/Log.h"
#include "engine/base/RandomSeed.h"
#include "engine/base/ReducedMotion.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/ImageIO.h"
#include "engine/render/PictureDecoder.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Scene.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <utility>
#include <sys/stat.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace eng {

namespace {

// Set by SIGINT and SIGTERM; the run ends at the end of the frame in progress.
volatile std::sig_atomic_t g_stopSignal = 0;
struct sigaction g_previousInt, g_previousTerm;

void onStopSignal(int signal) {
    g_stopSignal = signal;
}

void installSignalHandlers() {
    g_stopSignal = 0;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // A second signal while the game saves kills the process as usual: a stuck run can be stopped.
    action.sa_flags = SA_RESETHAND;
    for (auto [signal, previous] : {std::pair{SIGINT, &g_previousInt}, std::pair{SIGTERM, &g_previousTerm}}) {
        sigaction(signal, nullptr, previous);
        // A signal ignored by whoever started us (nohup, a shell's background job) stays ignored.
        if (previous->sa_handler != SIG_IGN) sigaction(signal, &action, nullptr);
    }
}

void restoreSignalHandlers() {
    sigaction(SIGINT, &g_previousInt, nullptr);
    sigaction(SIGTERM, &g_previousTerm, nullptr);
}

#ifdef __GLIBC__
// Blocks up to this size come from the heap, where freed ones are used again, not from mappings of
// their own that every allocation faults in afresh (glibc's own limit for its moving threshold).
constexpr int kStartMmapThreshold = 32 << 20;
// Free memory the heap keeps at its top: enough for the start-up's pictures until the first frame,
// then what glibc keeps by its own rule for blocks of a screen-sized picture (twice the largest).
constexpr int kStartTrimThreshold = 64 << 20;
constexpr int kTrimThreshold = 16 << 20;
#endif

// CPU time of the calling thread: what a frame cost the main thread, whatever else the machine
// runs meanwhile (a busy machine stretches wall time, not this).
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

std::string absolutePath(const std::string& path) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    return ec ? path : full.lexically_normal().string();
}

} // namespace

AppCore::AppCore(Application& app, Platform& platform, const RunOptions& options)
    : _app(app), _platform(platform), _options(options) {}

AppCore::~AppCore() {
    if (!_ended) finish();
}

// ---- start -------------------------------------------------------------------------------------

bool AppCore::start() {
#ifdef __GLIBC__
    // Pictures are decoded on worker threads and freed on this one once uploaded; with one heap
    // for all threads that memory is used again by the next picture (the driver's copy, say)
    // instead of staying behind in each worker's own heap.
    mallopt(M_ARENA_MAX, 1);
    // The start-up allocates and frees picture-sized blocks one after the other (inflated rows,
    // decoded pixels, the driver's copy of each). Memory fresh from the kernel costs a page fault
    // for every 4 KB, as much as decoding the picture: kept in the heap and not given back before
    // the first frame, each block reuses the pages the one before it touched.
    mallopt(M_MMAP_THRESHOLD, kStartMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, kStartTrimThreshold);
#endif
    if (!checkOptions() || !loadScript()) return false;
    applyOptions();
    if (!checkAssets() || !openStats()) return false;
    installSignalHandlers();
    _signalsInstalled = true;
    AudioEngine::deferDevice(true);
    if (!_platform.start(_options)) return fail(1);
    _platformStarted = true;
    return launch() && attachView() && checkViewSize();
}

bool AppCore::checkOptions() {
    if (_options.isValid()) return true;
    ENG_ERROR("%s", _options.error.c_str());
    return fail(2);
}

bool AppCore::loadScript() {
    if (_options.scriptFile.empty()) return true;
    const char* file = _options.scriptFile.c_str();
    std::string text, error;
    if (!InputScript::readFile(_options.scriptFile, text, error)) {
        ENG_ERROR("script %s: %s", file, error.c_str());
        return fail(2);
    }
    if (!_script.parse(text)) {
        ENG_ERROR("script %s:%d: %s", file, _script.getErrorLine(), _script.getError().c_str());
        return fail(2);
    }
    _hasScript = true;
    size_t late = 0;
    if (const ScriptEvent* e =
            _options.frames > 0 ? _script.firstEventAfter(_options.frames, &late) : nullptr)
        ENG_WARN("script %s:%d: frame %d is after the run's last frame %d (%zu event%s never delivered)",
                 file, e->line, e->frame, _options.frames, late, late == 1 ? "" : "s");
    return true;
}

void AppCore::applyOptions() {
    RunOptions::setCurrent(_options);
    // Directories given on the command line are relative to where the program was started.
    if (!_options.dataDir.empty()) FileUtils::getInstance()->setWritablePath(absolutePath(_options.dataDir));
    if (!_options.assetsDir.empty())
        FileUtils::getInstance()->setAssetsRoot(absolutePath(_options.assetsDir));
    // The game applies the seed once, at its start-up (eng::RandomSeed::applyStart).
    if (_options.hasSeed)
        RandomSeed::request(_options.seed);
    else
        RandomSeed::clearRequest();
    ReducedMotion::set(ReducedMotion::Source::Run, _options.reduceMotion);
    _pendingShots = _options.screenshotsAt;
}

bool AppCore::checkAssets() {
    const std::vector<std::string> markers = _app.getAssetMarkers();
    if (markers.empty()) return true;
    FileUtils* files = FileUtils::getInstance();
    // Said once, so that a game reading another tree's assets than its own is plain to see.
    if (files->isAssetsRootSourceTree())
        ENG_LOG("no assets beside the executable or installed with it: using the source tree's in %s",
                files->getAssetsRoot().c_str());
    for (const std::string& marker : markers)
        if (files->isFileExist(marker)) return true;
    ENG_ERROR("no game assets in %s (no %s there): point --assets DIR or %s at the folder that "
              "holds the game's assets/",
              files->getAssetsRoot().c_str(), markers.front().c_str(),
              FileUtils::getAssetsVariable().c_str());
    return fail(1);
}

bool AppCore::openStats() {
    if (_options.statsFile.empty()) return true;
    _stats = std::fopen(absolutePath(_options.statsFile).c_str(), "w");
    if (!_stats) {
        ENG_ERROR("stats %s: cannot be written", _options.statsFile.c_str());
        return fail(1);
    }
    std::fputs("frame,cpu_ms,wall_ms,draw_calls,quads,texture_bytes,screen\n", _stats);
    return true;
}

bool AppCore::launch() {
    Director::getInstance()->setWinSize(Size((float)_options.width, (float)_options.height));
    _app.initGLContextAttrs();
    if (!_app.applicationDidFinishLaunching()) {
        ENG_ERROR("the game did not start");
        return fail(1);
    }
    _input = _app.getInputSource();
    _observer = _app.getInputObserver();
    if (_observer) _touches.setObserver([this](const InputRecord& record) { tell(record); });
    return true;
}

bool AppCore::attachView() {
    Director* director = Director::getInstance();
    // The game may have made its own view while it launched; otherwise the run's size is used.
    if (!director->getOpenGLView()) {
        if (GLView* view = _platform.createView(getApplicationName(),
                                                Size((float)_options.width, (float)_options.height)))
            director->setOpenGLView(view);
    }
    _view = director->getOpenGLView();
    if (!_view || !_platform.attachView(_view)) {
        ENG_ERROR("no window to draw in");
        _view = nullptr;
        return fail(1);
    }
    _view->retain();
    if (_view->isOpenGLReady()) {
        _renderer = Renderer::getInstance();
        director->setRenderBackend(_renderer);
    }
    viewResized();
    director->setWinSize(_view->getFrameSize());
    return true;
}

std::string AppCore::checkDrawableSize(int w, int h, int maxRenderbuffer, int maxViewportW,
                                       int maxViewportH) {
    const long long cap = RunOptions::kMaxSide;
    const int maxW = std::min(maxRenderbuffer, maxViewportW), maxH = std::min(maxRenderbuffer, maxViewportH);
    if (w <= maxW && h <= maxH && (long long)w * h <= cap * cap) return "";
    return "--size: the window needs " + std::to_string(w) + " x " + std::to_string(h) + " pixels; at most " +
           std::to_string(std::min<long long>(maxW, cap)) + " x " +
           std::to_string(std::min<long long>(maxH, cap)) + " (and " + std::to_string(cap) + " x " +
           std::to_string(cap) + " pixels in all) can be drawn here";
}

bool AppCore::checkViewSize() {
    int maxRenderbuffer = RunOptions::kMaxSide, maxViewport[2] = {RunOptions::kMaxSide, RunOptions::kMaxSide};
    if (_renderer) {
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
        glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    }
    const std::string error = checkDrawableSize(_view->getPixelsWide(), _view->getPixelsHigh(),
                                                maxRenderbuffer, maxViewport[0], maxViewport[1]);
    if (error.empty()) return true;
    ENG_ERROR("%s", error.c_str());
    return fail(2);
}

// ---- one frame ---------------------------------------------------------------------------------

bool AppCore::frame() {
    if (_ended) return false;
    ++_frame;
    const double frameStart = _platform.hasClock() ? _platform.now() : 0;
    // The game may hand over an input source for a while only (a replay watched inside it).
    _input = _app.getInputSource();
    _eventStep = _step + 1;
    if (_observer) _observer->frameBegins(_eventStep);
    _platform.pollEvents(*this);
    deliverScriptEvents();
    const int steps = _input ? std::max(0, _input->stepsForFrame(_frame)) : 1;
    bool drawn = false;
    if (steps == 0) {
        drawn = drawWithoutStep();
    } else {
        double cpuMs = 0, wallMs = 0;
        for (int i = 0; i < steps; ++i) {
            _eventStep = ++_step;
            if (i > 0 && _observer) _observer->frameBegins(_step);
            deliverSourceEvents();
            const double dt = nextFrameTime(frameStart);
            if (_observer) _observer->frameStepping(_step, dt);
            drawn = step(dt, i + 1 == steps, cpuMs, wallMs);
        }
        writeStatsLine(cpuMs, wallMs, drawn);
    }
    const bool last = isLastFrame();
    takeScreenshots(last);
    if (drawn) {
        _platform.present();
        TextureCache::getInstance()->frameShown();
    }
    if (_frame == 1) AudioEngine::openDeviceIfCreated();
#ifdef __GLIBC__
    // What the start-up freed (files read, scene building) goes back to the system once.
    if (_frame == 1) {
        malloc_trim(0);
        mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    }
#endif
    return !last;
}

bool AppCore::takesPlatformInput() const {
    return !_hasScript && (!_input || _input->passesPlatformInput());
}

void AppCore::deliverScriptEvents() {
    if (!_hasScript) return;
    for (const ScriptEvent& e : _script.takeEventsUpTo(_frame))
        if (!deliver(e, false))
            ENG_WARN("script line %d (frame %d): ignored, it does not fit the state", e.line, e.frame);
}

void AppCore::deliverSourceEvents() {
    if (!_input) return;
    std::vector<ScriptEvent> events;
    _input->eventsForFrame(_step, events);
    for (const ScriptEvent& e : events)
        _input->delivered(e, deliver(e, true));
}

bool AppCore::deliver(const ScriptEvent& e, bool fromSource) {
    switch (e.kind) {
    case ScriptEvent::Kind::TouchDown:
        return _touches.down(e.touchId, Vec2(e.x, e.y));
    case ScriptEvent::Kind::TouchMove:
        return _touches.move(e.touchId, Vec2(e.x, e.y));
    case ScriptEvent::Kind::TouchUp:
        return _touches.up(e.touchId, Vec2(e.x, e.y));
    case ScriptEvent::Kind::TouchCancel:
        return _touches.cancel(e.touchId);
    case ScriptEvent::Kind::Back:
        if (fromSource) {
            dispatchKey(EventKeyboard::KeyCode::KEY_BACK, true);
            dispatchKey(EventKeyboard::KeyCode::KEY_BACK, false);
        } else {
            key(EventKeyboard::KeyCode::KEY_BACK, true);
            key(EventKeyboard::KeyCode::KEY_BACK, false);
        }
        return true;
    case ScriptEvent::Kind::Background:
        return enterBackground();
    case ScriptEvent::Kind::Foreground:
        return enterForeground();
    case ScriptEvent::Kind::Key:
        if (fromSource)
            dispatchKey(e.key, e.pressed);
        else
            key(e.key, e.pressed);
        return true;
    }
    return false;
}

double AppCore::nextFrameTime(double frameStart) {
    double dt = kFixedStep;
    double given = 0;
    if (_input && _input->frameTime(_step, given) && std::isfinite(given)) {
        dt = std::clamp(given, 0.0, kMaxStep);
    } else if (!_options.isFixedStep() && !_input && _platform.hasClock() && _frame > 1) {
        // A run played by an input source is reproducible like a scripted one. A measured frame
        // is kept to whole microseconds, so that a recording of it steps exactly the same again.
        dt = std::round(std::clamp(frameStart - _previousStart, 0.0, kMaxStep) * 1e6) / 1e6;
    }
    _previousStart = frameStart;
    return dt;
}

void AppCore::tell(const InputRecord& record) {
    if (_observer) _observer->inputEvent(_eventStep, record);
}

bool AppCore::step(double dt, bool draw, double& cpuMs, double& wallMs) {
    Director* director = Director::getInstance();
    const bool drawn = draw && director->isAnimating() && _renderer;
    const double cpuBefore = threadCpuMs();
    const auto before = std::chrono::steady_clock::now();
    if (draw)
        director->mainLoop((float)dt);
    else
        director->stepWithoutDrawing((float)dt);
    const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - before;
    cpuMs += threadCpuMs() - cpuBefore;
    wallMs += wall.count();
    return drawn;
}

bool AppCore::drawWithoutStep() {
    Director* director = Director::getInstance();
    const bool drawn = director->isAnimating() && _renderer;
    const double cpuBefore = threadCpuMs();
    const auto before = std::chrono::steady_clock::now();
    director->drawWithoutStep();
    const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - before;
    writeStatsLine(threadCpuMs() - cpuBefore, wall.count(), drawn);
    return drawn;
}

bool AppCore::isLastFrame() {
    if (g_stopSignal && !_closing) {
        ENG_LOG("%s: ending the run after frame %d", g_stopSignal == SIGINT ? "SIGINT" : "SIGTERM", _frame);
        _closing = true;
    }
    return _closing || Director::getInstance()->isEnding() || _view->isCloseRequested() ||
           (_options.frames > 0 && _frame >= _options.frames) || (_input && _input->isFinished());
}

void AppCore::takeScreenshots(bool last) {
    for (auto it = _pendingShots.begin(); it != _pendingShots.end();) {
        if (it->frame != _frame) {
            ++it;
            continue;
        }
        if (!writeScreenshot(it->file)) _exitCode = 1;
        it = _pendingShots.erase(it);
    }
    if (last && !_options.screenshotFile.empty() && !writeScreenshot(_options.screenshotFile)) _exitCode = 1;
}

// ---- what the back end reports -----------------------------------------------------------------

void AppCore::key(EventKeyboard::KeyCode code, bool pressed) {
    if (_input && _input->passesPlatformInput() && _input->takesKey(code, pressed)) return;
    dispatchKey(code, pressed);
}

void AppCore::dispatchKey(EventKeyboard::KeyCode code, bool pressed) {
    if (_observer) {
        InputRecord record;
        record.kind = pressed ? InputRecord::Kind::KeyDown : InputRecord::Kind::KeyUp;
        record.key = code;
        tell(record);
    }
    EventKeyboard event(code, pressed);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

bool AppCore::enterBackground() {
    if (_inBackground) return false;
    InputRecord record;
    record.kind = InputRecord::Kind::Background;
    tell(record);
    _inBackground = true;
    _touches.cancelAll();
    _app.applicationDidEnterBackground();
    return true;
}

bool AppCore::enterForeground() {
    if (!_inBackground) return false;
    InputRecord record;
    record.kind = InputRecord::Kind::Foreground;
    tell(record);
    _inBackground = false;
    _app.applicationWillEnterForeground();
    return true;
}

void AppCore::viewResized() {
    if (!_renderer) return;
    const WindowBox box = _view->getViewportInPixels();
    _renderer->setViewport(box.x, box.y, box.width, box.height, _view->getFrameSize());
    // Only a letterboxed window shows the bars' colour; a full view clears black as always.
    const bool bars = box.width != _view->getPixelsWide() || box.height != _view->getPixelsHigh();
    _renderer->setClearColor(bars ? Color4F(_view->getBarColor()) : Color4F(0, 0, 0, 1));
}

// ---- output ------------------------------------------------------------------------------------

bool AppCore::writeScreenshot(const std::string& file) {
    if (!_renderer) {
        ENG_ERROR("screenshot %s: nothing is drawn in this run", file.c_str());
        return false;
    }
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

void AppCore::writeStatsLine(double cpuMs, double wallMs, bool drawn) {
    if (!_stats) return;
    FrameStats none;
    const FrameStats& s = drawn ? _renderer->getFrameStats() : none;
    std::fprintf(_stats, "%d,%.3f,%.3f,%u,%u,%zu,%s\n", _frame, cpuMs, wallMs, s.drawCalls, s.quads,
                 Texture2D::getBytesInGL(),
                 Node::findTopScreenName(Director::getInstance()->getRunningScene()));
}

void AppCore::reportMissedScreenshots() {
    for (const auto& shot : _pendingShots) {
        ENG_ERROR("screenshot of frame %d (%s) not taken: the run ended earlier", shot.frame,
                  shot.file.c_str());
        _exitCode = 1;
    }
    _pendingShots.clear();
}

// ---- the end -----------------------------------------------------------------------------------

int AppCore::finish() {
    if (_ended) return _exitCode;
    _ended = true;
    // A run that ends before its first frame leaves no later audio engine waiting.
    AudioEngine::deferDevice(false);
    if (_platformStarted) {
        if (_exitCode == 0 || _frame > 0) reportMissedScreenshots();
        // Closing the window is leaving the application: the game saves as it does when it goes to
        // the background.
        if (_closing && !_inBackground) enterBackground();
        shutDown();
    }
    if (_signalsInstalled) restoreSignalHandlers();
    if (_stats && std::fclose(_stats) != 0) {
        ENG_ERROR("stats %s: cannot be written", _options.statsFile.c_str());
        if (_exitCode == 0) _exitCode = 1;
    }
    _stats = nullptr;
    return _exitCode;
}

void AppCore::shutDown() {
    _touches.cancelAll();
    // A picture still being written in the background is finished, and its owner told, while the
    // scene is there.
    RenderTexture::finishBackgroundSaves();
    PictureDecoder::stopWorkers();
    Director* director = Director::getInstance();
    // GL objects go while their context is still current: the scene and the textures first, then
    // the renderer, then the view that owns the context.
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
    // The game's observer went with them.
    _observer = nullptr;
    _touches.setObserver(nullptr);
    Singletons::resetAll();
    _platform.shutDown();
}

bool AppCore::fail(int code) {
    _exitCode = code;
    return false;
}

} // namespace eng
