// The browser build: registers the browser side of the platform services and runs the game on the
// web back end, with the assets the page preloaded and the writable folder kept in IndexedDB.
#include "engine/Engine.h"
#include "engine/app/web/WebBackend.h"
#include "scene/AppDelegate.h"
#include "web/services/WebServices.h"

namespace {

class WebApp : public AppDelegate {
public:
    bool applicationDidFinishLaunching() override {
        web::registerWebServices();
        return AppDelegate::applicationDidFinishLaunching();
    }
};

} // namespace

int main() {
    AppDelegate::registerWithEngine();
    eng::RunOptions options;
    options.assetsDir = "/game"; // the preloaded data file holds /game/assets
    options.dataDir = "/lumora";
    static WebApp app; // the page runs it after main returns
    return eng::runWithWebBackend(app, options);
}
