#pragma once
// The start screen: a floating title and play button over glowing dust, a small board with the
// three specials orbiting it, the best score, the player's unlockable objects and the row of
// menu icons. Tapping the play button starts a game ("startGame").
#include "engine/event/Touch.h"
#include "engine/scene/Node.h"

#include <vector>

namespace eng {
class Event;
class Label;
class Sprite;
} // namespace eng

class GameField;

class TitleMenuView : public eng::Node {
public:
    // nullptr when init fails.
    static TitleMenuView* create();
    bool init() override;

    // Refreshes the texts from the settings store; called each time the menu comes back into view.
    void willBecomeVisible();

    void onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* event);
    void onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event* event);
    void onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event* event);

    eng::Sprite* getPlayIcon() const { return _playIcon; }
    eng::Label* getHighScoreLabel() const { return _highScoreLabel; }
    GameField* getBoard() const { return _board; }

protected:
    TitleMenuView() = default;

private:
    eng::Sprite* _settingsIcon = nullptr;
    eng::Sprite* _eventsIcon = nullptr;
    eng::Sprite* _leaderboardIcon = nullptr;
    eng::Sprite* _objectsIcon = nullptr;
    eng::Sprite* _playIcon = nullptr;
    eng::Sprite* _title = nullptr;
    eng::Label* _highScoreLabel = nullptr;
    GameField* _board = nullptr;
    std::vector<eng::Sprite*> _unlockableSprites;
    float _itemScale = 1.f;
};
