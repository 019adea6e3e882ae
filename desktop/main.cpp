// The desktop executable: parses the command line, registers the desktop side of the platform
// services and runs the game in a window (or headless). It doubles as the test harness; see
// "Running and testing from the command line" in the README.
#include "engine/Engine.h"
#include "engine/app/sdl/AppRunner.h"
#include "desktop/services/DesktopServices.h"
#include "scene/AppDelegate.h"
#include "scene/GameManager.h"

#include <cstdio>

namespace {

class DesktopApp : public AppDelegate {
public:
    bool applicationDidFinishLaunching() override {
        // The game-service login happens during the launch, so the services must be there first.
        registerDesktopServices(eng::FileUtils::getInstance()->getWritablePath());
        return AppDelegate::applicationDidFinishLaunching();
    }
};

} // namespace

int main(int argc, char** argv) {
    eng::RunOptions options = eng::parseRunOptions(argc, argv);
    if (!options.isValid()) {
        std::fprintf(stderr, "lumora: %s\n%s", options.error.c_str(),
                     eng::RunOptions::usage("lumora").c_str());
        return 2;
    }
    if (options.showHelp) {
        std::fputs(eng::RunOptions::usage("lumora").c_str(), stdout);
        return 0;
    }
    // The launch seeds the random sequence from the clock unless a seed was given.
    if (options.hasSeed) GameManager::setSeedOverride(options.seed);
    DesktopApp app;
    return eng::runApplication(app, options);
}
