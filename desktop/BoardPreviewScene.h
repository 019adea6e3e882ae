#pragma once
// What the desktop build shows until the game's own scene is built: the space background and a
// live board that plays by itself (launches, an occasional halt and swipe, turn ends), which the
// player can also drive with the mouse: a click launches; a press during a flight halts it, and its
// release either sends the items along the drag's axis (a swipe) or ends the turn (a tap).
#include "engine/Engine.h"

class GameField;

class BoardPreviewScene : public eng::Scene {
public:
    static BoardPreviewScene* create();
    bool init() override;
    void update(float dt) override;

private:
    void newRound();
    void refreshLabels();
    bool allLandSafely() const;
    GameField* _board = nullptr;
    eng::Label* _scoreLabel = nullptr;
    eng::Label* _infoLabel = nullptr;
    float _idle = 0;
    float _haltTimer = -1;
    bool _playerActive = false;
    bool _haltedByTouch = false;
    float _playerIdle = 0;
};
