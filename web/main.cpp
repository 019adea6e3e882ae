// The browser build: registers the browser side of the platform services and runs the game on the
// web back end, with the assets the page preloaded and the writable folder kept in IndexedDB.
#include "engine/Engine.h"
#include "engine/app/web/WebBackend.h"
#include "scene/AppDelegate.h"
#include "vnd/Links.h"
#include "vnd/Share.h"
#include "web/services/WebServices.h"

#include <emscripten.h>

namespace {

class WebApp : public AppDelegate {
public:
    bool applicationDidFinishLaunching() override {
        web::registerWebServices();
        return AppDelegate::applicationDidFinishLaunching();
    }
};

} // namespace

// For the page's tests: the platform services called the way the game calls them.
extern "C" EMSCRIPTEN_KEEPALIVE void lumoraOpenURL(const char* url) {
    vnd::Links::openURL(url ? url : "");
}

extern "C" EMSCRIPTEN_KEEPALIVE void lumoraShare(const char* text, const char* link, const char* imagePath) {
    vnd::Share::shareDefault(text ? text : "", link ? link : "", imagePath ? imagePath : "");
}

int main() {
    eng::RunOptions options;
    options.assetsDir = "/game"; // the preloaded data file holds /game/assets
    options.dataDir = "/lumora";
    static WebApp app; // the page runs it after main returns
    return eng::runWithWebBackend(app, options);
}
