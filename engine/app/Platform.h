#pragma once
// What a platform back end gives the app core: its services started and stopped, a view to draw
// in, its input and lifecycle events, a clock and the presentation of a frame. One implementation
// per platform lives in its own folder under engine/app/ (sdl/ for the desktop, null/ for runs
// without window, GL or sound, web/ for the browser); engine/app/template/ shows what a new one
// needs.
#include "engine/base/Math.h"

#include <string>

namespace eng {

class AppCore;
class GLView;
struct RunOptions;

class Platform {
public:
    virtual ~Platform() = default;

    // Starts what the platform needs before the game launches (video and event systems), with the
    // run's options at hand (headless, size). From here until shutDown(), GLView::createPlatformView
    // gives the game this platform's view. False: the run ends with exit code 1.
    virtual bool start(const RunOptions& options) = 0;
    // A view named `name` of `sizeInPoints`; nullptr when none can be had (logged).
    virtual GLView* createView(const std::string& name, const Size& sizeInPoints) = 0;
    // Makes `view` the one frames are drawn in (its GL context current, if it has one). False when
    // the view is not one of this platform's.
    virtual bool attachView(GLView* view) = 0;
    // Delivers the platform's pending events to the core: touches and keys (only while
    // core.takesPlatformInput()), going to the background and back, a size change, a request to
    // close. Called once at the start of every frame.
    virtual void pollEvents(AppCore& core) = 0;
    // Seconds on a steady clock for measured frame times; false from hasClock() means frames always
    // advance by the fixed step.
    virtual bool hasClock() const = 0;
    virtual double now() const = 0;
    // Shows the frame just drawn (swap, or nothing when there is no screen).
    virtual void present() = 0;
    // Called last, after the core released the view and the engine: what the platform still holds
    // (queued events, the view maker).
    virtual void shutDown() = 0;
};

} // namespace eng
