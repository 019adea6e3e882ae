// Template of a platform back end: copy this file to engine/app/<platform>/<Platform>Backend.cpp,
// rename Template, and fill in every function below. It is compiled with the engine (and linked
// into nothing) so that it keeps matching the interfaces it implements. engine/app/sdl/ (desktop)
// and engine/app/null/ (no window, GL or sound) are two complete back ends to read beside it.
//
// A back end provides exactly three things:
//   1. a view (GLView): the surface the game draws in, with its size in points and pixels;
//   2. a Platform: start and stop, the view, events, a clock, presenting a frame;
//   3. a run function that drives AppCore: start(), then frame() once per displayed frame until it
//      returns false, then finish(). desktop/main.cpp picks the run function by --backend.
// Everything else (options, scripts, touch tracking, frame times, background pairing, screenshots,
// statistics, the shutdown order, SIGINT/SIGTERM) is the app core's and is the same on every back
// end.
#include "engine/app/AppCore.h"
#include "engine/core/Application.h"
#include "engine/core/GLView.h"
#include "engine/app/Platform.h"
#include "engine/app/RunOptions.h"

namespace eng {

namespace {

// 1. The view.
class TemplateView : public GLView {
public:
    // Size in points the game lays out against (the run's --size, or the canvas or screen size).
    Size getFrameSize() const override { return _size; }
    // Pixels per point (the device pixel ratio of a browser, the density of a phone).
    float getContentScale() const override { return 1.f; }
    const std::string& getViewName() const override { return _name; }
    // True once a GL ES 2 (or WebGL 1) context exists and is current: the app core then attaches
    // the renderer. False: the game runs without drawing, as on the null back end.
    bool isOpenGLReady() const override { return false; }
    // Shows the back buffer (on a browser the page does it when the callback returns: nothing).
    void swapBuffers() override {}
    // The game asked to close; answer it in isCloseRequested().
    void end() override { _closeRequested = true; }
    bool isCloseRequested() const override { return _closeRequested; }
    // getPixelsWide() / getPixelsHigh(): override when the drawable is not exactly frame size ×
    // content scale.

private:
    std::string _name = "game";
    Size _size{(float)RunOptions::kDefaultWidth, (float)RunOptions::kDefaultHeight};
    bool _closeRequested = false;
};

// 2. The platform.
class TemplatePlatform : public Platform {
public:
    // Start the platform's services; install the maker with which the game asks for its view
    // (GLView::setPlatformViewMaker). Return false when the platform cannot run (exit code 1).
    bool start(const RunOptions&) override {
        GLView::setPlatformViewMaker([this](const std::string& name) { return createView(name, Size()); });
        return true;
    }
    // Create the window or canvas and its GL context; nullptr (after a log line) when impossible.
    GLView* createView(const std::string&, const Size&) override {
        auto* view = new TemplateView();
        view->autorelease();
        return view;
    }
    // Make the view's context current; refuse views that are not this platform's.
    bool attachView(GLView* view) override { return dynamic_cast<TemplateView*>(view) != nullptr; }
    // Translate the platform's queued events, each into one core call:
    //   touches           core.getTouches().down / move / up (ids from idForPlatformFinger), only
    //                     while core.takesPlatformInput()
    //   back key, keys    core.key(code, pressed), same condition
    //   hidden / shown    core.enterBackground() / core.enterForeground() (always; they pair up)
    //   resized           update the view's pixel size, then core.viewResized()
    //   close, quit       core.requestClose()
    void pollEvents(AppCore&) override {}
    // A steady clock in seconds for measured frame times (performance.now() / 1000 in a browser);
    // hasClock() false makes every frame the fixed 1/60 s.
    bool hasClock() const override { return false; }
    double now() const override { return 0; }
    // Show the frame just drawn (the view's swapBuffers, or nothing).
    void present() override {}
    // Release what start() set up: the view maker, queued events.
    void shutDown() override { GLView::setPlatformViewMaker(nullptr); }
};

} // namespace

// 3. The run function. A desktop loop calls frame() in a loop and sleeps to the frame interval; a
// browser registers a callback (emscripten_set_main_loop, requestAnimationFrame) that calls
// frame() once and, when it returns false, finish() and cancels itself.
int runWithTemplateBackend(Application& app, const RunOptions& options) {
    TemplatePlatform platform;
    AppCore core(app, platform, options);
    if (!core.start()) return core.finish();
    while (core.frame()) {
    }
    return core.finish();
}

} // namespace eng
