// What a test build of the page exports for its browser tests (tools/web-test.sh builds that page;
// the page tools/web.sh builds has none of these): what input reached the game, its custom events,
// the files of the writable folder, the settings store, the round on the board, and the platform
// services called the way the game calls them. web/test-hooks.js wraps them as `lumora.…`.
#include "engine/Engine.h"
#include "engine/app/web/WebBackend.h"
#include "Classes/Game/GameField.h"
#include "Classes/Game/GameItem.h"
#include "scene/GameScene.h"
#include "vnd/Links.h"
#include "vnd/Share.h"

#include <emscripten.h>

#include <map>
#include <string>

extern "C" EMSCRIPTEN_KEEPALIVE const char* lumoraInputLog() {
    static std::string text;
    text = eng::describeWebInput();
    return text.c_str();
}

// How often the game has sent a custom event since the first call for its name (the first call
// starts counting and returns 0).
extern "C" EMSCRIPTEN_KEEPALIVE int lumoraEventCount(const char* name) {
    static std::map<std::string, int> counts;
    const std::string key = name ? name : "";
    auto it = counts.find(key);
    if (it != counts.end()) return it->second;
    counts[key] = 0;
    eng::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        key, [key](eng::EventCustom*) { ++counts[key]; });
    return 0;
}

// The text of a file in the writable folder (empty when there is none).
extern "C" EMSCRIPTEN_KEEPALIVE const char* lumoraReadFile(const char* name) {
    static std::string text;
    text.clear();
    const std::string file = name ? name : "";
    if (file.empty() || file.find('/') != std::string::npos) return text.c_str();
    eng::FileUtils* files = eng::FileUtils::getInstance();
    const std::string path = files->getWritablePath() + file;
    if (files->isFileExist(path)) text = files->getStringFromFile(path);
    return text.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* lumoraGetSetting(const char* key) {
    static std::string value;
    value = eng::UserDefault::getInstance()->getStringForKey(key ? key : "", "");
    return value.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE void lumoraSetSetting(const char* key, const char* value) {
    if (!key || !value) return;
    eng::UserDefault::getInstance()->setStringForKey(key, value);
    eng::UserDefault::getInstance()->flush();
}

extern "C" EMSCRIPTEN_KEEPALIVE void lumoraOpenURL(const char* url) {
    vnd::Links::openURL(url ? url : "");
}

extern "C" EMSCRIPTEN_KEEPALIVE void lumoraShare(const char* text, const char* link, const char* imagePath) {
    vnd::Share::shareDefault(text ? text : "", link ? link : "", imagePath ? imagePath : "");
}

namespace {
std::string itemText(const GameItem* item) {
    return "[" + std::to_string((int)item->gridPos.x) + "," + std::to_string((int)item->gridPos.y) + "," +
           std::to_string(item->type) + "," + std::to_string(item->colorID) + "]";
}
} // namespace

// The round as JSON, {"state": the board's movement state (0 orbit, 2 flight, 3 halted, 5 launch
// asked, 6 turn end asked; -1 without a round), "flying": the cells of the items in orbit or in
// flight, "items": every item as [x, y, type, colour], those in orbit or flight first, then the
// resting ones by cell}; so that a test touches when the round is where it means to test, rather
// than after a count of frames that the page's round trips stretch, and can tell two boards apart.
extern "C" EMSCRIPTEN_KEEPALIVE const char* lumoraBoard() {
    static std::string text;
    const GameField* field = nullptr;
    if (eng::Scene* running = eng::Director::getInstance()->getRunningScene()) {
        for (eng::Node* child : running->getChildren())
            if (auto* scene = dynamic_cast<GameScene*>(child)) field = scene->getGameField();
    }
    text = "{\"state\":" + std::to_string(field ? (int)field->gameState : -1) + ",\"flying\":[";
    std::string items;
    if (field) {
        for (size_t i = 0; i < field->flyingItems.size(); ++i) {
            const eng::Vec2 cell = field->flyingItems[i]->gridPos;
            text += (i ? ",[" : "[") + std::to_string((int)cell.x) + "," + std::to_string((int)cell.y) + "]";
            items += (items.empty() ? "" : ",") + itemText(field->flyingItems[i]);
        }
        for (const auto& [cell, item] : field->occupancy)
            if (item) items += (items.empty() ? "" : ",") + itemText(item);
    }
    text += "],\"items\":[" + items + "]}";
    return text.c_str();
}
