#pragma once
// The platform-neutral part of running the game: checks the options, the input script and the
// assets before anything starts; launches the game and attaches its view and the renderer; then
// does one frame per frame() call (platform events, scripted input, the frame-time policy, the
// step and the drawing, screenshots, frame statistics) and says whether to go on; and ends the run
// in a fixed order. A platform back end drives it: the desktop loop calls frame() until it returns
// false, the browser's (engine/app/web/) calls it from its animation-frame callback.
#include "engine/app/InputScript.h"
#include "engine/app/RunOptions.h"
#include "engine/app/TouchTracker.h"
#include "engine/event/Event.h"

#include <cstdio>
#include <string>
#include <vector>

namespace eng {

class Application;
class GLView;
class InputObserver;
class InputSource;
class Platform;
class Renderer;

class AppCore {
public:
    // Frames of a fixed-step run, and the first frame of any run.
    static constexpr double kFixedStep = 1.0 / 60.0;
    // A longer measured frame (debugger, swapped-out machine) counts as this: it is no time jump.
    static constexpr double kMaxStep = 0.1;

    AppCore(Application& app, Platform& platform, const RunOptions& options);
    ~AppCore();
    AppCore(const AppCore&) = delete;
    AppCore& operator=(const AppCore&) = delete;

    // Everything before the first frame. False when the run cannot start; finish() then gives the
    // exit code (2: unusable options or script, nothing started; 1: no assets, the platform or the
    // game cannot start).
    bool start();
    // One frame; returns whether there is another (false after the last one).
    bool frame();
    // Ends the run (after the last frame, or after start() failed) and returns the exit code: 0
    // after a normal end, or the code start() failed with, or 1 when a requested screenshot or the
    // statistics were not written.
    int finish();

    // For the back end's pollEvents.
    // Touches and keys of the platform are for the game only in an unscripted run: a scripted run
    // takes its input from the script (and a run with an input source from it), so that it replays
    // the same way.
    bool takesPlatformInput() const;
    TouchTracker& getTouches() { return _touches; }
    // A key of the platform (or the script's back key): offered to an input source that passes
    // the player's input, else told to the observer, then dispatched.
    void key(EventKeyboard::KeyCode code, bool pressed);
    // Background and foreground come in pairs: a second call of either changes nothing and
    // returns false.
    bool enterBackground();
    bool enterForeground();
    bool isInBackground() const { return _inBackground; }
    // The user closed the window (or the system asked the program to quit): this frame is the
    // last, and the game then leaves as it does for the background.
    void requestClose() { _closing = true; }
    // The drawable changed size (a window moved to a screen of another density).
    void viewResized();
    int getFrame() const { return _frame; }

    // Why a drawable of w × h pixels cannot be used with a GL context whose largest render buffer
    // and viewport are the given sizes; empty when it can.
    static std::string checkDrawableSize(int w, int h, int maxRenderbuffer, int maxViewportW,
                                         int maxViewportH);

private:
    // start(), in order
    bool checkOptions();
    bool loadScript();
    void applyOptions();
    bool checkAssets();
    bool openStats();
    bool launch();
    bool attachView();
    bool checkViewSize();

    // frame(), in order
    void deliverScriptEvents();
    void deliverSourceEvents();
    // One event of the script or the input source; false when it does not fit the state.
    bool deliver(const ScriptEvent& e, bool fromSource);
    void dispatchKey(EventKeyboard::KeyCode code, bool pressed);
    double nextFrameTime(double frameStart);
    void tell(const InputRecord& record);
    // One step of the game, drawn when `draw`; adds its processor and wall time.
    bool step(double dt, bool draw, double& cpuMs, double& wallMs);
    // A frame of a paused input source: drawn, nothing stepped.
    bool drawWithoutStep();
    bool isLastFrame();
    void takeScreenshots(bool last);

    bool writeScreenshot(const std::string& file);
    void writeStatsLine(double cpuMs, double wallMs, bool drawn);
    void reportMissedScreenshots();
    void shutDown();
    bool fail(int code);

    Application& _app;
    Platform& _platform;
    RunOptions _options;
    InputScript _script;
    bool _hasScript = false;
    InputSource* _input = nullptr;      // the application's
    InputObserver* _observer = nullptr; // the application's
    TouchTracker _touches;
    GLView* _view = nullptr; // retained
    Renderer* _renderer = nullptr;
    std::FILE* _stats = nullptr;
    std::vector<RunOptions::ScreenshotAt> _pendingShots;
    int _frame = 0;
    // Steps of the game so far: the frames the input source and the observer count. The same as
    // _frame unless a source took more or fewer steps in a frame.
    int _step = 0;
    int _eventStep = 1; // the step the events delivered now arrive in
    double _previousStart = 0;
    bool _platformStarted = false;
    bool _signalsInstalled = false;
    bool _inBackground = false;
    bool _closing = false;
    bool _ended = false;
    int _exitCode = 0;
};

} // namespace eng
