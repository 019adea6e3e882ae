#pragma once
// The game's application: configures the window and frame loop, loads the shared sprite sheets
// and fonts, applies the sound switch, initialises the application singletons in their fixed
// order and runs the game scene; pauses and resumes with the application.
#include "engine/core/Application.h"

#include <functional>
#include <string>
#include <vector>

namespace eng {
class GLView;
class Scene;
} // namespace eng

class AppDelegate : public eng::Application {
public:
    // Tells the engine the game's name, which its folders take (the writable folder, the
    // installed assets); the entry point calls it first, before the command line is read.
    static void registerWithEngine();

    AppDelegate() = default;
    ~AppDelegate() override = default;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    // The tables and sheets every install ships: an assets root with none of them is not the game's.
    std::vector<std::string> getAssetMarkers() const override;
    // Every round is recorded (RoundRecorder) so that it can be watched again.
    eng::InputObserver* getInputObserver() override;
    // A replay watched inside the game (ReplayWatch) while it plays; none otherwise.
    eng::InputSource* getInputSource() override;

protected:
    // The scene the game runs.
    virtual eng::Scene* createMainScene();
    // A window named `name` when the platform has none yet; nullptr when none can be had (always,
    // here: the executable that knows its platform provides the window).
    virtual eng::GLView* createGLView(const std::string& name);
    // Runs one singleton's init; the launch calls it for each singleton in start-up order.
    virtual void initSingleton(const char* name, const std::function<void()>& init);
};
