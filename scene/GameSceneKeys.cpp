// Keyboard play of the game scene: every key does what a touch on the screen would, so a round can
// be played from the keyboard alone and the game's rules see no difference. The back key (Escape)
// is handled with the game flow.
#include "Classes/Game/GameField.h"
#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/Sprite.h"
#include "scene/GameScene.h"
#include "managers/SoundManager.h"
#include "screens/TitleMenuView.h"
#include "ui/OverlayManager.h"

namespace {

using KeyCode = eng::EventKeyboard::KeyCode;

bool isTrackpadKey(KeyCode key) {
    return key == KeyCode::KEY_SPACE || key == KeyCode::KEY_ENTER;
}

// The axis an arrow key swipes along, as a finger's swipe in that direction would.
bool arrowDirection(KeyCode key, eng::Vec2& direction) {
    switch (key) {
    case KeyCode::KEY_UP_ARROW:
        direction = eng::Vec2(0, 1);
        return true;
    case KeyCode::KEY_DOWN_ARROW:
        direction = eng::Vec2(0, -1);
        return true;
    case KeyCode::KEY_RIGHT_ARROW:
        direction = eng::Vec2(1, 0);
        return true;
    case KeyCode::KEY_LEFT_ARROW:
        direction = eng::Vec2(-1, 0);
        return true;
    default:
        return false;
    }
}

} // namespace

void GameScene::keyPressed(KeyCode key) {
    // An open overlay has the player's attention; only the back key reaches past it.
    if (OverlayManager::getInstance()->getNumberOfStackedOverlays() > 0) return;
    const bool running = _isInGame && !_isPaused && !_isGameOver;
    eng::Vec2 direction;
    if (isTrackpadKey(key)) {
        if (!_isInGame) {
            _titleMenu->play();
        } else if (running) {
            // A touch's beginning: the long press counts from here.
            _touchTime = _elapsedTime;
            pressTrackpad();
        }
    } else if (arrowDirection(key, direction)) {
        if (running && !_gravityWavesDisabled && _gameField->gameState == GameState::HaltRequested)
            swipeHaltedFlight(direction);
    } else if (key == KeyCode::KEY_F) {
        if (running && !_gameField->speedBoost) {
            _touchTime = _elapsedTime;
            _gameField->pressStartTime = _gameField->elapsedTime;
            _gameField->speedBoost = true;
            _forwardButton->stopAllActions();
            _forwardButton->setScale(0.7f * _forwardScale);
        }
    } else if (key == KeyCode::KEY_R && _isInGame && (_isGameOver || _isPaused)) {
        // The replay button of the game-over and pause screens.
        if (_isPaused) setPause(false);
        restart(true);
        SoundManager::getInstance()->playSound("assets/soundranger/scifi_general53.wav", 1.f, 0, 0.3f);
    } else if (key == KeyCode::KEY_P && _isInGame) {
        if (running)
            pauseByPlayer();
        else if (_isPaused && !_isGameOver)
            resumeByPlayer();
    }
}

void GameScene::keyReleased(KeyCode key) {
    if (isTrackpadKey(key)) {
        // A tap's end: a halted flight ends the turn.
        if (_isInGame && !_isPaused && !_isGameOver && _gameField->gameState == GameState::HaltRequested &&
            OverlayManager::getInstance()->getNumberOfStackedOverlays() == 0) {
            _gameField->gameState = GameState::TurnEndRequested;
            eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("stoppedPlanets");
        }
    } else if (key == KeyCode::KEY_F) {
        // Let go even when the round was paused or ended meanwhile, as the finger would.
        if (releaseFastForward()) _gameField->pressStartTime = -1;
    }
}
