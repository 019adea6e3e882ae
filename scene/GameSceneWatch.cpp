// GameScene: what a replay watched inside the game leaves as it found.
#include "scene/GameScene.h"

#include "Classes/Data/DailyRound.h"
#include "Classes/Game/GameField.h"
#include "engine/base/RandomSeed.h"
#include "scene/ReplayWatch.h"
#include "screens/StatisticsOverlay.h"
#include "screens/TitleMenuView.h"

struct GameScene::WatchKept {
    uint16_t random[3] = {0, 0, 0};
    std::string menuTiming;
    double boardClock = 0;
    std::string day; // the day set for this run ("" for the clock's)
    bool restartOnStart = true;
    bool roundInPlace = false; // a round waits behind the menu (restored, or left to the menu)
    RoundState round;
};

void GameScene::beginWatching() {
    if (_watchKept) return;
    auto kept = std::make_shared<WatchKept>();
    eng::RandomSeed::getState(kept->random);
    kept->menuTiming = _titleMenu->getDemoTimingState();
    kept->boardClock = _gameField->elapsedTime;
    kept->day = daily::todaySetting();
    kept->restartOnStart = _restartOnStart;
    kept->roundInPlace = !_restartOnStart && !_isGameOver;
    if (kept->roundInPlace) kept->round = getRoundState();
    _watchKept = std::move(kept);
}

void GameScene::endWatching() {
    if (!_watchKept) return;
    const std::shared_ptr<WatchKept> kept = std::move(_watchKept);
    _gameLayer->stopAllActions();
    _titleMenu->stopAllActions();
    removeChildByTag(GameScene::kMenuPictureTag);
    // The watched round's banners (a record, an unlock) go with it.
    while (eng::Node* banner = getChildByTag(kBannerTag))
        banner->removeFromParent();
    // The watched round goes; a fresh board waits behind the menu as after the start-up, or the
    // player's own round as it was.
    restart(false);
    if (kept->roundInPlace) restoreRound(kept->round);
    _restartOnStart = kept->restartOnStart;
    _isInGame = false;
    _gameField->setUserInteractionEnabled(false);
    _gameLayer->setPosition(eng::Vec2(_winSize.width, 0));
    _gameLayer->setVisible(false);
    _titleMenu->setPosition(eng::Vec2(0, 0));
    _titleMenu->setVisible(true);
    _titleMenu->willBecomeVisible();
    // Last, so that what the restart drew from the sequence is not counted.
    _titleMenu->setDemoTimingState(kept->menuTiming);
    _gameField->elapsedTime = kept->boardClock;
    daily::setToday(kept->day);
    eng::RandomSeed::setState(kept->random);
}

void GameScene::offerReplaysToWatch(bool offered) {
    if (!offered) {
        StatisticsOverlay::watchReplay = nullptr;
        return;
    }
    StatisticsOverlay::watchReplay = [this](const std::string& path, std::string& error) {
        return ReplayWatch::getInstance()->begin(this, path, error);
    };
}
