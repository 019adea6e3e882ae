// The unfinished round written to the saved-game file and restored from it.
#include "Classes/Game/GameField.h"
#include "Classes/Game/GameItem.h"
#include "Classes/Game/Phases.h"
#include "engine/store/FileUtils.h"
#include "engine/store/UserDefault.h"
#include "engine/base/Log.h"
#include "scene/GameScene.h"
#include "scene/SavedGame.h"

#include <algorithm>
#include <cmath>

namespace {

const char kSavedGameFile[] = "ssai.ai";

std::string savedGamePath() {
    return eng::FileUtils::getInstance()->getWritablePath() + kSavedGameFile;
}

} // namespace

void GameScene::save() {
    SavedGame g;
    g.revivalUsed = _revivalUsed;
    g.lives = _gameField->getLifes();
    g.score = static_cast<int>(_gameField->getScore());
    g.bonusPoints = _bonusPoints;
    g.phase = _gameField->getCurrentPhase();
    g.gravityWaves = _gameField->getNumberGravityWaves();
    g.nextHandScore = _nextHandScore;
    for (const GameItem* item : _gameField->flyingItems)
        g.flying.push_back({item->type, item->colorID, item->orbitIndex});
    for (const auto& entry : _gameField->occupancy) {
        if (const GameItem* item = entry.second)
            g.resting.push_back({item->type, item->colorID, static_cast<int>(item->gridPos.x),
                                 static_cast<int>(item->gridPos.y)});
    }

    // The file is replaced whole (temporary file, rename), and only a complete file raises the
    // flag: a kill in between leaves the previous round or none, never a torn one.
    // A failed write is logged by the file layer and leaves the flag as it was.
    if (!eng::FileUtils::getInstance()->writeStringToFile(g.encode(), savedGamePath())) return;
    auto* settings = eng::UserDefault::getInstance();
    settings->setBoolForKey("has_unfinished_game", true);
    settings->flush();
}

void GameScene::load() {
    const std::string path = savedGamePath();
    if (!eng::FileUtils::getInstance()->isFileExist(path)) {
        // The round prepared behind the title menu stays; the first "startGame" starts it fresh.
        ENG_WARN("saved game: %s is missing; starting a fresh round", path.c_str());
        return;
    }
    SavedGame::Limits limits;
    limits.outlineSize = static_cast<int>(_gameField->outline.size());
    limits.gridSize = static_cast<int>(_gameField->gridSize.x);
    // The most lives a round can hold: the start bonuses of two unlockables, or a full four. The
    // fewest: one planet lost per cell in a single flight.
    limits.maxLives = std::max(4, _gameField->getMaxLifes() + 2);
    limits.minLives = -limits.gridSize * limits.gridSize;
    limits.maxGravityWaves = _gameField->getMaxGravityWaves();
    limits.phaseCount = std::max<int>(1, static_cast<int>(Phases::getInstance()->getPhases().size()));
    SavedGame g;
    std::string error;
    if (!SavedGame::decode(eng::FileUtils::getInstance()->getStringFromFile(path), limits, g, error)) {
        ENG_WARN("saved game: %s is damaged (%s); starting a fresh round", path.c_str(), error.c_str());
        return;
    }

    _restartOnStart = false;
    _gameField->clear();
    setPause(true);

    _revivalUsed = g.revivalUsed;
    _gameField->setLives(g.lives);
    _gameField->setScore(static_cast<float>(g.score), true);
    _bonusPoints = g.bonusPoints;
    _gameField->currentPhase = g.phase;
    // The board's clear went back to the default pace; the restored phase plays at its own, as
    // it did before the save (the board only sets it when the phase changes).
    const Phases::Phase& phase = Phases::getInstance()->getPhases().empty()
                                     ? Phases::getInstance()->getPhaseForScore(0)
                                     : Phases::getInstance()->getPhases()[static_cast<size_t>(g.phase)];
    if (std::isfinite(phase.turnTime) && phase.turnTime > 0)
        _gameField->baseStepDuration = _gameField->stepDuration = phase.turnTime;
    _gameField->setNumberOfGravityWaves(g.gravityWaves);
    _nextHandScore = g.nextHandScore;

    for (const SavedGame::Flying& f : g.flying) {
        GameItem* item =
            _gameField->addGameItem(_gameField->outline[static_cast<size_t>(f.orbitIndex)], false);
        item->orbitIndex = f.orbitIndex;
        item->setState(ItemState::Orbiting);
        item->setType(f.type);
        if (f.type == ItemType::Planet) item->setColorID(f.colorID);
        _gameField->flyingItems.push_back(item);
    }
    for (const SavedGame::Resting& r : g.resting)
        _gameField->addStaticGameItem(r.type, r.colorID,
                                      eng::Vec2(static_cast<float>(r.x), static_cast<float>(r.y)), true);
    // The score was shown before the bonus points were restored.
    scoreChanged();
}
