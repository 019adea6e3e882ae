// Arbitrary bytes as the saved round, restored by the real scene: either the scene refuses the
// file and keeps its fresh round, or it restores a board in which every item sits on its own cell
// inside the board, and saving that board and restoring it again gives the same text.
#include "Classes/Game/GameField.h"
#include "engine/core/HeadlessView.h"
#include "engine/base/RandomSeed.h"
#include "Classes/Game/GameItem.h"
#include "engine/core/Director.h"
#include "engine/store/FileUtils.h"
#include "engine/core/GLView.h"
#include "engine/store/UserDefault.h"
#include "engine/base/Ref.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "scene/AppDelegate.h"
#include "managers/GameManager.h"
#include "scene/GameScene.h"
#include "tests/unit/scene/GameSceneTestAccess.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <unistd.h>

namespace {

std::string gDir;

GameScene* startScene() {
    char tmpl[] = "/tmp/lumora-saved-game-fuzz-XXXXXX";
    // Every save syncs the file and its folder; a memory-backed folder keeps that cheap.
    char shm[] = "/dev/shm/lumora-saved-game-fuzz-XXXXXX";
    const char* made = access("/dev/shm", W_OK) == 0 ? mkdtemp(shm) : mkdtemp(tmpl);
    if (!made) abort();
    gDir = made;
    eng::setLogSink([](eng::LogLevel, const std::string&) {});
    eng::UserDefault::setStorePath(gDir + "/settings.sqlite");
    eng::FileUtils::getInstance()->setWritablePath(gDir);
    eng::RandomSeed::request(1);
    auto* view = eng::HeadlessView::create("fuzz");
    eng::Director::getInstance()->setOpenGLView(view);
    AppDelegate app;
    app.applicationDidFinishLaunching();
    for (eng::Node* child : eng::Director::getInstance()->getRunningScene()->getChildren())
        if (auto* s = dynamic_cast<GameScene*>(child)) return s;
    abort();
}

// Restores the file; false when the scene refused it and kept its fresh round.
bool restore(GameScene* scene, const std::string& text) {
    FILE* f = fopen((gDir + "/ssai.ai").c_str(), "wb");
    if (!f) abort();
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    fieldsOf(scene)._restartOnStart = true;
    scene->load();
    return !fieldsOf(scene)._restartOnStart;
}

std::string saved(GameScene* scene) {
    scene->save();
    return eng::FileUtils::getInstance()->getStringFromFile(gDir + "/ssai.ai");
}

void checkBoard(const GameField* board) {
    std::set<const GameItem*> seen;
    for (const auto& [cell, item] : board->occupancy) {
        if (!item) continue;
        if (!board->isGridPosValid(cell) || !(item->gridPos == cell)) __builtin_trap();
        if (!seen.insert(item).second) __builtin_trap();
    }
    for (const GameItem* item : board->flyingItems) {
        if (item->orbitIndex < 0 || item->orbitIndex >= static_cast<int>(board->outline.size()))
            __builtin_trap();
        if (!(item->gridPos == board->outline[static_cast<size_t>(item->orbitIndex)])) __builtin_trap();
        if (!seen.insert(item).second) __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static GameScene* scene = startScene();
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (restore(scene, text)) {
        checkBoard(scene->getGameField());
        const std::string once = saved(scene);
        if (!restore(scene, once)) __builtin_trap();
        checkBoard(scene->getGameField());
        if (saved(scene) != once) __builtin_trap();
    }
    eng::AutoreleasePool::getInstance()->clear();
    return 0;
}
