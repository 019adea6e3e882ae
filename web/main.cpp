// The browser build: registers the browser side of the platform services and runs the game on the
// web back end, with the assets the page preloaded and the writable folder kept in IndexedDB.
#include "engine/Engine.h"
#include "engine/app/web/WebBackend.h"
#include "Classes/Data/DailyRound.h"
#include "scene/AppDelegate.h"
#include "web/services/WebServices.h"
#ifdef LUMORA_TEST_PAGE
#include "web/TestHooks.h"
#endif

#include <emscripten.h>

#include <functional>
#include <string>
#include <utility>

namespace {

class WebApp : public AppDelegate {
public:
    bool applicationDidFinishLaunching() override {
        web::registerWebServices();
        if (launching) launching();
        return AppDelegate::applicationDidFinishLaunching();
    }
    eng::InputSource* getInputSource() override { return input; }

    eng::InputSource* input = nullptr;
    std::function<void()> launching;
};

} // namespace

int main() {
    AppDelegate::registerWithEngine();
    // The page's ?date=YYYY-MM-DD sets the day of the daily round (a bad one is refused and the
    // clock's day stays); ?daily starts it as a tap on its entry would.
    const std::string date =
        emscripten_run_script_string("(new URLSearchParams(location.search).get('date') || '').slice(0, 32)");
    if (!date.empty() && !daily::setToday(date))
        emscripten_log(EM_LOG_WARN, "?date=%s is not a day", date.c_str());
    if (emscripten_run_script_int("new URLSearchParams(location.search).has('daily') ? 1 : 0"))
        daily::requestStartOnLaunch(true);
    eng::RunOptions options;
    options.assetsDir = "/game"; // the preloaded data file holds /game/assets
    options.dataDir = "/lumora";
    static WebApp app; // the page runs it after main returns
    eng::WebRunSetup setup;
#ifdef LUMORA_TEST_PAGE
    webtest::Run run = webtest::configure(options, setup);
    app.input = run.input;
    app.launching = std::move(run.launching);
#endif
    return eng::runWithWebBackend(app, options, std::move(setup));
}
