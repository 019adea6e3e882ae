#pragma once
// The start screen: a floating title and play button over glowing dust, a small board with the
// three specials orbiting it, the best score, the player's unlockable objects and the row of
// menu icons. Tapping the play button starts a game ("startGame"), the daily entry the day's round
// ("startDailyGame"); the icons open the settings, cosmic-events and objects screens and the game
// service's leaderboard, the icon at the foot the player's statistics; an unlockable opens its
// detail card.
#include "engine/event/Touch.h"
#include "engine/scene/Node.h"

#include <string>
#include <vector>

namespace eng {
class Event;
class Label;
class Sprite;
} // namespace eng

class GameField;
class StarsUI;

class TitleMenuView : public eng::Node {
public:
    // The sheet that holds the menu's icons, title and unlockable pictures (frames named by their
    // file paths), so the menu draws in a few calls; the single files stay for other users.
    static constexpr const char* kSheet = "assets/sprites/title_menu.plist";
    // The sheet's picture, which nothing but the menu draws.
    static constexpr const char* kSheetPicture = "assets/sprites/title_menu.png";
    // Global z of the demo board's item pictures while no overlay is stacked: they overlap
    // nothing else of the menu, so they go out in one draw call after the rest of it instead of
    // one call between each pair of the specials' effects.
    static constexpr float kTopZ = 1.f;
    // Tag of the statistics screen on the overlay stack.
    static constexpr int kStatisticsTag = 36;

    // Whether menus built from now on show the keyboard's keys at the bottom: on a desktop, where
    // there is a keyboard (the entry point knows).
    static bool showsKeyHint;

    // nullptr when init fails.
    static TitleMenuView* create();
    bool init() override;

    // Refreshes the texts from the settings store; called each time the menu comes back into view.
    void willBecomeVisible();
    // What of the demo board decides when it draws from the game's random sequence while a round
    // is played behind it: its step timing, its items' places on the rim, the gamma-ray glow's
    // timers. As text, exactly; and put back (false when the text does not fit this board). A
    // round watched again starts with the menu drawing as it did when the round was recorded.
    std::string getDemoTimingState() const;
    bool setDemoTimingState(const std::string& text);
    // Shows each unlockable's bright picture once it is unlocked, its locked picture before.
    void unlockablesChanged();
    // Pushes the detail card of unlockable `item` (0 … 5).
    void openUnlockableDialogOfItem(int item);
    // What the play icon does: the game starts.
    void play();

    void update(float dt) override;

    void onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* event);
    void onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event* event);
    void onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event* event);

    eng::Sprite* getPlayIcon() const { return _playIcon; }
    eng::Sprite* getSettingsIcon() const { return _settingsIcon; }
    eng::Sprite* getEventsIcon() const { return _eventsIcon; }
    eng::Sprite* getObjectsIcon() const { return _objectsIcon; }
    eng::Sprite* getLeaderboardIcon() const { return _leaderboardIcon; }
    eng::Sprite* getStatsIcon() const { return _statsIcon; }
    // The daily round's entry ("startDailyGame"), shown once the first four lessons are done.
    eng::Sprite* getDailyIcon() const { return _dailyIcon; }
    eng::Label* getDailyLabel() const { return _dailyLabel; }
    eng::Sprite* getTitle() const { return _title; }
    eng::Label* getKeyHint() const { return _keyHint; }
    eng::Label* getHighScoreLabel() const { return _highScoreLabel; }
    eng::Label* getRankLabel() const { return _rankLabel; }
    eng::Label* getPhaseLabel() const { return _phaseLabel; }
    StarsUI* getStars() const { return _stars; }
    GameField* getBoard() const { return _board; }
    const std::vector<eng::Sprite*>& getUnlockableSprites() const { return _unlockableSprites; }
    float getItemScale() const { return _itemScale; }

protected:
    TitleMenuView() = default;
    friend struct eng::Creator;
    ~TitleMenuView() override;

private:
    // A sprite of the menu's sheet when it holds `path`, else of the file itself.
    static eng::Sprite* menuSprite(const std::string& path);
    static void setMenuPicture(eng::Sprite* sprite, const std::string& path);
    void liftDemoPictures(bool lifted);
    // Gives unlockable `item`'s sprite its bright or locked picture, 0.2 of the board wide.
    void showUnlockable(int item);

    eng::Sprite* _settingsIcon = nullptr;
    eng::Sprite* _eventsIcon = nullptr;
    eng::Sprite* _leaderboardIcon = nullptr;
    eng::Sprite* _objectsIcon = nullptr;
    eng::Sprite* _statsIcon = nullptr;
    eng::Sprite* _playIcon = nullptr;
    eng::Label* _keyHint = nullptr;
    eng::Sprite* _dailyIcon = nullptr;
    eng::Label* _dailyLabel = nullptr;
    eng::Sprite* _title = nullptr;
    eng::Label* _highScoreLabel = nullptr;
    eng::Label* _rankLabel = nullptr;
    eng::Label* _phaseLabel = nullptr;
    GameField* _board = nullptr;
    StarsUI* _stars = nullptr;
    std::vector<eng::Sprite*> _unlockableSprites; // retained
    float _itemScale = 1.f;
    float _boardSide = 0.f;
    bool _demoPicturesLifted = false;
};
