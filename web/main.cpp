// The browser build: registers the browser side of the platform services and runs the game on the
// web back end, with the assets the page preloaded and the writable folder kept in IndexedDB.
#include "engine/Engine.h"
#include "engine/app/web/WebBackend.h"
#include "Classes/Data/DailyRound.h"
#include "Classes/Game/GameField.h"
#include "Classes/Game/GameItem.h"
#include "scene/AppDelegate.h"
#include "scene/GameScene.h"
#include "vnd/Links.h"
#include "vnd/Share.h"
#include "web/services/WebServices.h"

#include <emscripten.h>

#include <string>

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

// For the page's tests: the round as JSON, {"state": the board's movement state (0 orbit, 2 flight,
// 3 halted, 5 launch asked, 6 turn end asked; -1 without a round), "flying": the cells of the items
// in orbit or in flight}; so that a test touches when the round is where it means to test, rather
// than after a count of frames that the page's round trips stretch.
extern "C" EMSCRIPTEN_KEEPALIVE const char* lumoraBoard() {
    static std::string text;
    const GameField* field = nullptr;
    if (eng::Scene* running = eng::Director::getInstance()->getRunningScene()) {
        for (eng::Node* child : running->getChildren())
            if (auto* scene = dynamic_cast<GameScene*>(child)) field = scene->getGameField();
    }
    text = "{\"state\":" + std::to_string(field ? (int)field->gameState : -1) + ",\"flying\":[";
    if (field) {
        for (size_t i = 0; i < field->flyingItems.size(); ++i) {
            const eng::Vec2 cell = field->flyingItems[i]->gridPos;
            text += (i ? ",[" : "[") + std::to_string((int)cell.x) + "," + std::to_string((int)cell.y) + "]";
        }
    }
    text += "]}";
    return text.c_str();
}

int main() {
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
    return eng::runWithWebBackend(app, options);
}
