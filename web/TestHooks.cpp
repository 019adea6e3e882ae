// What a test build of the page exports for its browser tests (tools/web-test.sh builds that page;
// the page tools/web.sh builds has none of these): what input reached the game, its custom events,
// the files of the writable folder, the settings store, the round on the board, and the platform
// services called the way the game calls them, the bytes of its files; and the test page's own
// runs (web/TestHooks.h): a replay handed over by the page, the automatic player. web/test-hooks.js
// wraps them as `lumora.…`.
#include "web/TestHooks.h"

#include "engine/Engine.h"
#include "engine/app/AppCore.h"
#include "engine/app/web/WebBackend.h"
#include "engine/base/UserText.h"
#include "Classes/Game/GameField.h"
#include "Classes/Game/GameItem.h"
#include "scene/GameScene.h"
#include "scene/ReplayPlayer.h"
#include "scene/RoundRecorder.h"
#include "bot/BotPlayer.h"
#include "vnd/Links.h"
#include "vnd/Share.h"

#include <emscripten.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The folders of the test page's runs, all in memory: the player's IndexedDB is never touched.
constexpr const char* kReplayData = "/replay-data";
constexpr const char* kHandedReplay = "/replay-handed.lmr";
constexpr const char* kBotData = "/bot-data";
constexpr const char* kBotReplays = "/bot-replays";

std::string g_dataDir = "/lumora"; // this run's writable folder

// clang-format off
EM_JS(int, lumoraTestParameter, (const char* namePtr, char* buf, int size), {
    var value = new URLSearchParams(window.location.search).get(UTF8ToString(namePtr));
    if (value === null) return -1;
    return stringToUTF8(value, buf, size);
});
// clang-format on

// The bytes the page handed over with lumora.playReplay, written to `path`; 0 while there are none.
// clang-format off
EM_JS(int, lumoraTakeHandedReplay, (const char* pathPtr), {
    var bytes = Module.lumoraReplayBytes;
    if (!bytes) return 0;
    Module.lumoraReplayBytes = null;
    FS.writeFile(UTF8ToString(pathPtr), bytes);
    return 1;
});
// clang-format on

// clang-format off
EM_JS(void, lumoraReplayAnswered, (), { if (Module.lumoraReplayDone) Module.lumoraReplayDone(); });
// clang-format on

std::optional<std::string> pageParameter(const char* name) {
    char text[64];
    if (lumoraTestParameter(name, text, sizeof text) < 0) return std::nullopt;
    return std::string(text);
}

int wholeParameter(const char* name, int fallback) {
    long long n = 0;
    const auto text = pageParameter(name);
    if (!text || !eng::parseWholeNumber(*text, 1, 1000000, n)) return fallback;
    return (int)n;
}

// The replay handed over by the page, played by the desktop's replay player. The player exists
// once the bytes are read, before the game launches (the app core asks for its input source then).
class HandedReplay : public eng::InputSource {
public:
    bool refused = false;
    std::string error;
    std::unique_ptr<ReplayPlayer> player;

    void eventsForFrame(int frame, std::vector<eng::ScriptEvent>& events) override {
        if (player) player->eventsForFrame(frame, events);
    }
    bool frameTime(int frame, double& dt) override { return player && player->frameTime(frame, dt); }
    void delivered(const eng::ScriptEvent& event, bool fits) override {
        if (player) player->delivered(event, fits);
    }
    bool isFinished() const override { return player && player->isFinished(); }
};

HandedReplay g_replay;

// The automatic player's rounds; with `share`, once they are over the run goes on and the game
// over's share button is tapped, as a player hands on a round (the browser downloads its replay).
class PlayerRun : public eng::InputSource {
public:
    // Frames the game over's panel gets to come in before the tap.
    static constexpr int kShareDelay = 120;
    std::unique_ptr<bot::BotPlayer> player;
    bool share = false;

    void eventsForFrame(int frame, std::vector<eng::ScriptEvent>& events) override {
        if (!player->isFinished()) {
            player->eventsForFrame(frame, events);
            return;
        }
        if (!share) return;
        if (_doneFrame < 0) _doneFrame = frame;
        if (frame != _doneFrame + kShareDelay && frame != _doneFrame + kShareDelay + 1) return;
        eng::Scene* running = eng::Director::getInstance()->getRunningScene();
        GameScene* scene = nullptr;
        if (running)
            for (eng::Node* child : running->getChildren())
                if (auto* s = dynamic_cast<GameScene*>(child)) scene = s;
        if (!scene) return;
        const eng::Vec2 p = scene->getControlPoint(GameScene::Control::Share);
        eng::ScriptEvent e;
        e.kind = frame == _doneFrame + kShareDelay ? eng::ScriptEvent::Kind::TouchDown
                                                   : eng::ScriptEvent::Kind::TouchUp;
        e.frame = frame;
        e.x = p.x;
        e.y = p.y;
        events.push_back(e);
    }
    void delivered(const eng::ScriptEvent& event, bool fits) override {
        if (!player->isFinished()) player->delivered(event, fits);
    }
    bool isFinished() const override { return !share && player->isFinished(); }
    // With `measured`, frames step the page's own animation-frame times, as a player's page
    // measures them (whole microseconds, at most the core's longest step), not 1/60 s.
    bool frameTime(int frame, double& dt) override {
        (void)frame;
        if (!measured) return false;
        const double now = emscripten_get_now() / 1000.0;
        const double last = _lastNow;
        _lastNow = now;
        if (last < 0) return false;
        dt = std::round(std::clamp(now - last, 0.0, eng::AppCore::kMaxStep) * 1e6) / 1e6;
        return true;
    }
    bool measured = false;

private:
    int _doneFrame = -1;
    double _lastNow = -1;
};

PlayerRun g_player;

bool takeHandedReplay() {
    if (g_replay.refused || !lumoraTakeHandedReplay(kHandedReplay)) return false;
    std::optional<replay::Replay> recorded = ReplayPlayer::readFile(kHandedReplay, g_replay.error);
    std::remove(kHandedReplay);
    if (!recorded) {
        std::printf("replay: %s\n", g_replay.error.c_str());
        g_replay.refused = true;
        lumoraReplayAnswered();
        return false;
    }
    g_replay.player = std::make_unique<ReplayPlayer>(std::move(*recorded));
    return true;
}

std::string jsonText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if ((unsigned char)c >= 0x20) out += c;
    }
    return out + "\"";
}

std::string jsonNumber(const std::optional<int>& n) {
    return n ? std::to_string(*n) : "null";
}

std::vector<uint8_t> g_loaded;

} // namespace

namespace webtest {

Run configure(eng::RunOptions& options, eng::WebRunSetup& setup) {
    Run run;
    if (pageParameter("replay")) {
        // As the desktop's headless --replay: a scratch data folder made from the replay's
        // settings, frames as fast as they go.
        g_dataDir = kReplayData;
        options.dataDir = kReplayData;
        options.unpaced = true;
        setup.persistent = false;
        setup.readyToStart = [] { return takeHandedReplay(); };
        run.input = &g_replay;
        run.launching = [] { RoundRecorder::applySettings(g_replay.player->getRecorded()); };
        return run;
    }
    if (pageParameter("bot")) {
        // As the desktop's --bot N --keep-replays DIR in a fresh data folder: frames of exactly
        // 1/60 s, as fast as they go, every round's replay kept. `?share` then taps the share
        // button; `?measured` plays in real time, each frame as long as the page measured it.
        bot::BotPlayer::Options player;
        player.rounds = wholeParameter("bot", 1);
        player.turnsPerRound = wholeParameter("botturns", 0);
        player.seed = wholeParameter("seed", 1);
        g_player.player = std::make_unique<bot::BotPlayer>(player);
        g_player.share = pageParameter("share").has_value();
        g_player.measured = pageParameter("measured").has_value();
        g_dataDir = kBotData;
        options.dataDir = kBotData;
        options.fixedStep = !g_player.measured;
        options.unpaced = !g_player.measured;
        setup.persistent = false;
        run.input = &g_player;
        run.launching = [] {
            mkdir(kBotReplays, 0700);
            RoundRecorder::getInstance()->setArchiveFolder(kBotReplays);
        };
    }
    return run;
}

} // namespace webtest

// What the handed replay came to, as JSON: {"exitCode": 0 matched, 3 no longer matches, 2 a file
// refused (with "error", its reason); "finished": whether the replay has ended; "recorded" and
// "replayed": the final scores (null while unknown); "mismatchTurn": the turn where it stopped
// matching, or null; "turns": the recorded turns, "turnsChecked": those that matched}.
extern "C" EMSCRIPTEN_KEEPALIVE const char* lumoraReplayResult() {
    static std::string text;
    const ReplayPlayer* p = g_replay.player.get();
    if (!p) {
        text = std::string("{\"exitCode\":") + (g_replay.refused ? "2" : "null") +
               ",\"error\":" + jsonText(g_replay.error) +
               ",\"finished\":" + (g_replay.refused ? "true" : "false") +
               ",\"recorded\":null,\"replayed\":null,\"mismatchTurn\":null,\"turns\":0,\"turnsChecked\":0}";
        return text.c_str();
    }
    text = "{\"exitCode\":" + std::to_string(p->getExitCode()) +
           ",\"error\":\"\",\"finished\":" + (p->isFinished() ? "true" : "false") +
           ",\"recorded\":" + std::to_string(p->getRecorded().finalScore) +
           ",\"replayed\":" + jsonNumber(p->getReplayedScore()) +
           ",\"mismatchTurn\":" + jsonNumber(p->getMismatchTurn()) +
           ",\"turns\":" + std::to_string(p->getRecorded().turns.size()) +
           ",\"turnsChecked\":" + std::to_string(p->getTurnsChecked()) + "}";
    return text.c_str();
}

// Loads the bytes of a file of this run for lumoraLoadedBytes: `name` in the writable folder, or
// with `kept` set one of the automatic player's kept replays (round-0001.lmr, …). Returns the
// size, or -1 when there is no such file. Read straight from the file system, so that it also
// answers after the run has ended.
extern "C" EMSCRIPTEN_KEEPALIVE int lumoraLoadFile(int kept, const char* name) {
    g_loaded.clear();
    const std::string file = name ? name : "";
    if (file.empty() || file.find('/') != std::string::npos) return -1;
    std::ifstream in((kept ? std::string(kBotReplays) : g_dataDir) + "/" + file, std::ios::binary);
    if (!in) return -1;
    g_loaded.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return (int)g_loaded.size();
}

extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* lumoraLoadedBytes() {
    return g_loaded.data();
}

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
