// The unfinished round written to the saved-game file and restored from it.
#include "Classes/Game/GameField.h"
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Game/GameItem.h"
#include "Classes/Game/Phases.h"
#include "engine/action/Action.h"
#include "engine/store/FileUtils.h"
#include "engine/store/UserDefault.h"
#include "engine/base/Log.h"
#include "scene/GameScene.h"
#include "scene/RoundRecorder.h"
#include "scene/SavedGame.h"
#include "screens/TitleMenuView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const char kSavedGameFile[] = "ssai.ai";

std::string savedGamePath() {
    return eng::FileUtils::getInstance()->getWritablePath() + kSavedGameFile;
}

} // namespace

RoundState GameScene::getRoundState() const {
    RoundState round;
    round.revivalUsed = _revivalUsed;
    round.lives = _gameField->getLifes();
    round.score = _gameField->getScore();
    round.bonusPoints = _bonusPoints;
    round.phase = _gameField->getCurrentPhase();
    round.gravityWaves = _gameField->getNumberGravityWaves();
    round.nextHandScore = _nextHandScore;
    round.stepDuration = _gameField->baseStepDuration;
    round.tally = _tally;
    round.kind = _roundKind;
    round.day = _roundDay;
    round.turnsEnded = _gameField->turnsEnded;
    for (const GameItem* item : _gameField->flyingItems)
        round.orbiting.push_back({item->type, item->colorID, item->orbitIndex});
    for (const auto& entry : _gameField->occupancy) {
        if (const GameItem* item = entry.second)
            round.resting.push_back({item->type, item->colorID, static_cast<int>(item->gridPos.x),
                                     static_cast<int>(item->gridPos.y)});
    }
    return round;
}

void GameScene::save() {
    // A watched replay's round is not the player's.
    if (isWatching()) return;
    const SavedGame g = SavedGame::fromRound(getRoundState());

    // The file is replaced whole (temporary file, rename), and only a complete file raises the
    // flag: a kill in between leaves the previous round or none, never a torn one.
    // A failed write is logged by the file layer and leaves the flag as it was.
    if (!eng::FileUtils::getInstance()->writeStringToFile(g.encode(), savedGamePath())) return;
    auto* settings = eng::UserDefault::getInstance();
    keys::kHasUnfinishedGame.set(true);
    keys::kRoundTally.set(SavedGame::encodeTally(_tally));
    settings->flush();
}

SavedGame::Limits GameScene::savedGameLimits() const {
    SavedGame::Limits limits;
    limits.outlineSize = static_cast<int>(_gameField->outline.size());
    limits.gridSize = static_cast<int>(_gameField->gridSize.x);
    // The most lives a round can hold: the start bonuses of two unlockables, or a full four. The
    // fewest: one planet lost per cell in a single flight.
    limits.maxLives = std::max(4, _gameField->getMaxLifes() + 2);
    limits.minLives = -limits.gridSize * limits.gridSize;
    limits.maxGravityWaves = _gameField->getMaxGravityWaves();
    limits.phaseCount = std::max<int>(1, static_cast<int>(Phases::getInstance()->getPhases().size()));
    return limits;
}

void GameScene::load() {
    const std::string path = savedGamePath();
    if (!eng::FileUtils::getInstance()->isFileExist(path)) {
        // The round prepared behind the title menu stays; the first "startGame" starts it fresh.
        ENG_WARN("saved game: %s is missing; starting a fresh round", path.c_str());
        return;
    }
    SavedGame g;
    std::string error;
    if (!SavedGame::decode(eng::FileUtils::getInstance()->getStringFromFile(path), savedGameLimits(), g,
                           error)) {
        ENG_WARN("saved game: %s is damaged (%s); starting a fresh round", path.c_str(), error.c_str());
        return;
    }

    RoundState round = g.toRound();
    round.tally = SavedGame::decodeTally(keys::kRoundTally.get());
    restoreRound(round);
}

void GameScene::restoreRound(const RoundState& round) {
    // Whatever was being recorded is not this round. A restored round is recorded from the moment
    // it goes on (recordResumedRound), so that its replay starts from it as it was then.
    RoundRecorder::getInstance()->abandon();
    _resumePending = true;
    _restartOnStart = false;
    _gameField->clear();
    setPause(true);

    _revivalUsed = round.revivalUsed;
    _gameField->setLives(round.lives);
    _gameField->setScore(round.score, true);
    _bonusPoints = round.bonusPoints;
    const auto& phases = Phases::getInstance()->getPhases();
    const int phase = phases.empty() ? 0 : std::clamp(round.phase, 0, static_cast<int>(phases.size()) - 1);
    _gameField->currentPhase = phase;
    // The board's clear went back to the default pace; the restored phase plays at its own, as
    // it did before the save (the board only sets it when the phase changes).
    const Phases::Phase& pace =
        phases.empty() ? Phases::getInstance()->getPhaseForScore(0) : phases[static_cast<size_t>(phase)];
    if (std::isfinite(pace.turnTime) && pace.turnTime > 0)
        _gameField->baseStepDuration = _gameField->stepDuration = pace.turnTime;
    _gameField->setNumberOfGravityWaves(round.gravityWaves);
    _nextHandScore = round.nextHandScore;
    _tally = round.tally;
    const bool daily =
        (round.kind == RoundKind::Daily || round.kind == RoundKind::Practice) && !round.day.empty();
    _roundKind = daily ? round.kind : RoundKind::Normal;
    _roundDay = daily ? round.day : std::string();
    _gameField->turnsEnded = daily ? round.turnsEnded : 0;
    keyRoundDraws();
    nameRoundScreen();
    showDailyLabel();

    const int outline = static_cast<int>(_gameField->outline.size());
    for (const RoundState::Orbiting& o : round.orbiting) {
        if (o.orbitIndex < 0 || o.orbitIndex >= outline) continue;
        GameItem* item =
            _gameField->addGameItem(_gameField->outline[static_cast<size_t>(o.orbitIndex)], false);
        item->orbitIndex = o.orbitIndex;
        item->setState(ItemState::Orbiting);
        item->setType(o.type);
        if (o.type == ItemType::Planet) item->setColorID(o.colorID);
        _gameField->flyingItems.push_back(item);
    }
    for (const RoundState::Resting& r : round.resting)
        _gameField->addStaticGameItem(r.type, r.colorID,
                                      eng::Vec2(static_cast<float>(r.x), static_cast<float>(r.y)), true);
    // The board's change events found no running scene while it is being built, and the score was
    // shown before the bonus points were restored: the HUD is shown from the restored round, and
    // the phase banner of the round set up behind the title menu gives way to the restored phase's.
    refreshHud();
    // The restored lives are the ones shown from now on, so that the round's next change of lives
    // spins and floats in its own direction. A round set up while the scene is built keeps the
    // none shown, and its first lives arrive as a gain.
    _shownLives = _gameField->getLifes();
    while (eng::Node* banner = _gameLayer->getChildByTag(kPhaseBannerTag))
        banner->removeFromParent();
    displayPhaseLabel(2.5f);
}

void GameScene::recordResumedRound() {
    _resumePending = false;
    const RoundState round = getRoundState();
    RoundRecorder::Resumed resumed;
    resumed.savedGame = SavedGame::fromRound(round).encode();
    resumed.tally = SavedGame::encodeTally(round.tally);
    resumed.kind = round.kind;
    resumed.day = round.day;
    resumed.menuState = _titleMenu->getDemoTimingState();
    resumed.boardClock = _gameField->elapsedTime;
    resumed.sceneClock = _elapsedTime;
    resumed.touchTime = _touchTime;
    resumed.slide = getBoardSlide();
    RoundRecorder::getInstance()->roundResumes(resumed);
}

std::optional<BoardSlide> GameScene::getBoardSlide() const {
    if (!_isInGame) return std::nullopt;
    const auto* slide = dynamic_cast<const eng::ActionInterval*>(_gameLayer->getActionByTag(kSlideTag));
    if (!slide || slide->isDone()) return std::nullopt;
    BoardSlide s;
    s.boardX = _slideFrom.x;
    s.boardY = _slideFrom.y;
    s.menuX = _menuSlideFrom.x;
    s.menuY = _menuSlideFrom.y;
    s.elapsed = slide->getElapsed();
    return s;
}

void GameScene::startRecordedResume(const RoundState& round, float sceneClock, float touchTime,
                                    const BoardSlide* slide) {
    restoreRound(round);
    if (slide) {
        // The slide begun again from where it began then, and taken to where it had got: the
        // game layer, the menu (or its picture) and the time left all as they were.
        _gameLayer->setPosition(eng::Vec2(slide->boardX, slide->boardY));
        _titleMenu->setPosition(eng::Vec2(slide->menuX, slide->menuY));
        translateFromMenuToGame();
        for (eng::Node* node : {static_cast<eng::Node*>(_gameLayer), static_cast<eng::Node*>(_titleMenu),
                                getChildByTag(kMenuPictureTag)}) {
            if (!node) continue;
            if (auto* running = dynamic_cast<eng::ActionInterval*>(node->getActionByTag(kSlideTag)))
                running->stepTo(slide->elapsed);
        }
    } else {
        showGameLayerAtOnce();
    }
    _elapsedTime = sceneClock;
    _touchTime = touchTime;
    resumeByPlayer();
}
