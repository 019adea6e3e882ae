#pragma once
// The game scene's private state as the tests see it: references to the fields they read, and to
// the few they set to put a round in a given state (bonus points, the next hand's score, the
// revival, the restart behind the title menu). GameScene names this struct its friend; the game
// itself reads the scene only through its public accessors and the round state.
#include "scene/GameScene.h"

#include <vector>

struct GameSceneTestAccess {
    explicit GameSceneTestAccess(GameScene* scene)
        : _restartOnStart(scene->_restartOnStart), _bonusPoints(scene->_bonusPoints),
          _revivalUsed(scene->_revivalUsed), _nextHandScore(scene->_nextHandScore),
          _scoreLabel(scene->_scoreLabel), _livesSprite(scene->_livesSprite),
          _pauseButton(scene->_pauseButton), _gravityWaveIcons(scene->_gravityWaveIcons),
          _forwardButton(scene->_forwardButton), _trackpad(scene->_trackpad),
          _replayButton(scene->_replayButton), _gameOverLabel(scene->_gameOverLabel),
          _percentageLabel(scene->_percentageLabel), _dimmer(scene->_dimmer), _playButton(scene->_playButton),
          _gameOverPanel(scene->_gameOverPanel), _overlayPresenter(scene->_overlayPresenter),
          _shownLives(scene->_shownLives), _tutorialCounter(scene->_tutorialCounter),
          _tutorialStopCounter(scene->_tutorialStopCounter), _tutorialAdvance(scene->_tutorialAdvance),
          _tutorialKeepsLives(scene->_tutorialKeepsLives), _tutorialNodes(scene->_tutorialNodes),
          _dailyLabel(scene->_dailyLabel), _forwardScale(scene->_forwardScale),
          _waveIconScale(scene->_waveIconScale) {}

    // Set by the tests.
    bool& _restartOnStart;
    int& _bonusPoints;
    bool& _revivalUsed;
    int& _nextHandScore;
    // Read by the tests.
    eng::Label* const& _scoreLabel;
    eng::Sprite* const& _livesSprite;
    eng::Sprite* const& _pauseButton;
    const std::vector<eng::Sprite*>& _gravityWaveIcons;
    eng::Sprite* const& _forwardButton;
    eng::Sprite* const& _trackpad;
    eng::Sprite* const& _replayButton;
    eng::Label* const& _gameOverLabel;
    eng::Label* const& _percentageLabel;
    eng::Sprite* const& _dimmer;
    eng::Sprite* const& _playButton;
    eng::Sprite* const& _gameOverPanel;
    OverlayManagerView* const& _overlayPresenter;
    const int& _shownLives;
    const int& _tutorialCounter;
    const int& _tutorialStopCounter;
    const bool& _tutorialAdvance;
    const bool& _tutorialKeepsLives;
    const std::vector<eng::Node*>& _tutorialNodes;
    eng::Label* const& _dailyLabel;
    const float& _forwardScale;
    const float& _waveIconScale;
};

// The state of that scene, e.g. `fieldsOf(scene)._bonusPoints = 40;`.
inline GameSceneTestAccess fieldsOf(GameScene* scene) {
    return GameSceneTestAccess(scene);
}
