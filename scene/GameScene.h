#pragma once
// The game's one scene: background, the game layer (board and heads-up display), the title menu
// and the overlay presenter. It turns touches into launches, halts and swipes, keeps the HUD in
// step with the board, moves between the title menu and play, sets up each round, pauses, saves
// and restores a round, ends rounds and runs the tutorial.
#include "engine/base/Math.h"
#include "engine/event/Event.h"
#include "engine/scene/Layer.h"
#include "scene/RoundState.h"
#include "scene/SavedGame.h"
#include "ui/Message.h"
#include "ui/OverlayManagerView.h"
#include "ui/OverlayViewDelegate.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng {
class EventListenerCustom;
class Label;
class Node;
class Scene;
class Sprite;
class Touch;
} // namespace eng

class GameField;
class StarsUI;
class TitleMenuView;

class GameScene : public eng::Layer, public OverlayViewDelegate, public OverlayManagerViewDelegate {
public:
    // A new engine scene holding a GameScene as its only child; nullptr when the layer fails.
    static eng::Scene* createScene();
    // nullptr when init fails.
    static GameScene* create();
    // The size of the background on a screen of `screen` points: a little wider than the
    // screen, its full height.
    static eng::Size backgroundSize(const eng::Size& screen);
    bool init() override;
    ~GameScene() override;

    // Tag of the rating dialog, so that its answer is told apart from other overlays'.
    static constexpr int RATING_DIALOG_TAG = 45;
    // Tag of the picture of the title menu that slides in its place, found again by a slide that
    // cuts in.
    static constexpr int kMenuPictureTag = 0x51d;
    // Tag of the slide between the title menu and the game, on the game layer, the menu and the
    // menu's picture.
    static constexpr int kSlideTag = 0x51e;
    // Tag of the banners sliding in from above (spawnNotification), children of the scene.
    static constexpr int kBannerTag = 7302;
    // Tag of the "Phase N" banner in the game layer.
    static constexpr int kPhaseBannerTag = 7301;
    // Swipe and tap distance in points, the axis test's dot product, the long press in seconds.
    static constexpr float SWIPE_DISTANCE = 50.f;
    static constexpr float AXIS_DOT = 0.8f;
    static constexpr float LONG_PRESS = 1.f;

    // How the back key on the title menu ends the application; tests replace it.
    static std::function<void()> endApplication;

    // --- game flow -----------------------------------------------------------------------------
    // A new round. `byPlayer` is false only for the round prepared behind the title menu.
    void restart(bool byPlayer);
    // The title menu's daily entry: the day's round in place resumes; otherwise a new round of the
    // day starts, as its result when the day has none yet, else as practice.
    void startDailyRound();
    RoundKind getRoundKind() const { return _roundKind; }
    const std::string& getRoundDay() const { return _roundDay; }
    void setPause(bool paused);
    // The unfinished round to the saved-game file and back.
    void save();
    void load();
    // The round in play as plain values, and a round put in place from them: the board cleared and
    // filled, the counters set, paused behind the title menu as a restored round waits.
    RoundState getRoundState() const;
    void restoreRound(const RoundState& round);
    // What a saved round's values may hold on this board (the saved game's reader checks them).
    SavedGame::Limits savedGameLimits() const;
    void translateFromMenuToGame();
    // A watched replay's round begins as its recording did: from the title menu, or on the board
    // (the replay button of the game over or the pause screen); a daily round as the round of
    // its recorded day.
    void startRecordedRound(bool fromMenu, bool daily, const std::string& day);
    // A watched replay's round that was restored from the saved game goes on as it did then: put
    // in place, shown in play with the scene's clocks as they were, and resumed as by the play
    // button.
    // `slide` is the board's slide in as it was then, when it had not come to rest (nullptr: in
    // place).
    void startRecordedResume(const RoundState& round, float sceneClock, float touchTime,
                             const BoardSlide* slide);
    // The game layer's slide in from the title menu while it runs; nothing once the board is in
    // place (or on its way out).
    std::optional<BoardSlide> getBoardSlide() const;
    void translateFromGameToMenu();
    // A replay watched from the statistics screen plays on this scene: what the player had in
    // place (the round behind the title menu, the random sequence, the menu's demo timing, the
    // board's clock, the day) is kept aside as it begins and put back, with the title menu in
    // view, once it ends. While it plays nothing of the round is saved.
    void beginWatching();
    void endWatching();
    bool isWatching() const { return _watchKept != nullptr; }
    // The statistics screen's replay buttons watch on this scene (true) or on none.
    void offerReplaysToWatch(bool offered);
    void leavesApp();
    // The per-frame step: elapsed time and the long press.
    void update(float dt) override;

    // --- heads-up display ----------------------------------------------------------------------
    void scoreChanged();
    // Shows the board's score, lives and gravity waves at once, without the change animations:
    // after a round is set up or restored, whose change events may have reached no listener (the
    // dispatcher delivers only to a running scene, and the first round is set up while the scene
    // is built).
    void refreshHud();
    void lifeChanged();
    void gravityWavesChanged();
    void phaseChanged();
    void displayPhaseLabel(float duration);
    void cosmicEventStarted();
    void handCollected();
    // A banner sliding in from above after `delay` seconds; an empty image gives text only.
    // A banner waits at least `delay` seconds, and longer while an earlier banner still has the
    // place at the top: its turn comes a fixed time after the latest banner's.
    void spawnNotification(const std::string& image, const std::string& text, float delay);
    float bannerTurnDelay(float delay) const;
    static void playNotificationSound();
    // The score shown, recorded and shared: the board's score plus the bonus points.
    float getDisplayedScore() const;

    // --- turn and round end --------------------------------------------------------------------
    void roundEnded();
    void makeGameOver();
    // A combination cleared: counted for the round's row in the history.
    void combinationCleared();

    // --- input ---------------------------------------------------------------------------------
    void onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* event);
    void onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event* event);
    void onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event* event);
    // A cancelled touch (the application left the foreground) is no longer held: it only lets go
    // of the fast-forward button.
    void onTouchesCancelled(const std::vector<eng::Touch*>& touches, eng::Event* event);
    void touchBeganGame(eng::Touch* touch);
    // True when the touch was the fast-forward button's release.
    bool touchEndedGame(eng::Touch* touch);
    void setGravityWavesEnabled(bool enabled);
    // The touch hint on the trackpad.
    void makeTouchEffect();
    // Keys: Space or Enter is the trackpad (held, a long press; on the title menu the play icon),
    // the arrows swipe a halted flight, F held fast-forwards, P pauses and resumes, R is the replay
    // button of the pause and game-over screens, Escape is the back key.
    void onKeyPressed(eng::EventKeyboard::KeyCode key, eng::Event* event);
    void onKeyReleased(eng::EventKeyboard::KeyCode key, eng::Event* event);
    // A touch in the swipe area (or Space) as it begins: launches circling items, halts flying ones.
    void pressTrackpad();
    // A swipe of a halted flight in direction `d` (normalised): one wave spent along the axis it
    // follows, or the failure when none is left.
    void swipeHaltedFlight(const eng::Vec2& d);

    // Hit areas in the game layer's space, computed from the current boxes.
    eng::Rect getSwipeArea() const;
    eng::Rect getFastForwardArea() const;
    bool isInPauseCircle(const eng::Vec2& point) const;

    // --- tutorial ------------------------------------------------------------------------------
    void showTutorialStep(int step);
    void clearTutorial();
    void displayDoneSprite();
    void stopPlanets();
    void madeCombination();

    // --- share picture -------------------------------------------------------------------------
    void shareImageReady();

    // --- overlay delegates ---------------------------------------------------------------------
    void willShowOverlay(OverlayView* overlay) override;
    void overlayViewShouldDismiss(OverlayView* overlay) override;
    void overlayViewEvent(OverlayView* overlay, std::string name, int value, void* data) override;
    void willDisplayOverlay(OverlayView* overlay) override;
    void didCloseOverlay(int tag) override;

    // --- what players of the scene read: the automatic player, the page's hooks ---------------
    GameField* getGameField() const { return _gameField; }
    TitleMenuView* getTitleMenu() const { return _titleMenu; }
    // The layer of the board and the heads-up display; it slides in and out with the menu.
    eng::Node* getGameLayer() const { return _gameLayer; }
    bool isInGame() const { return _isInGame; }
    bool isGameOver() const { return _isGameOver; }
    bool isPaused() const { return _isPaused; }
    bool areGravityWavesDisabled() const { return _gravityWavesDisabled; }
    // The lesson in progress (4 and 6: none).
    int getTutorialStep() const { return _tutorialStep; }
    // Where a finger touches each control, in world space.
    // Share: the game over's share button (where the panel stands now).
    enum class Control { FastForward, Trackpad, Replay, Play, Share };
    eng::Vec2 getControlPoint(Control control) const;

private:
    // The tests read and set the scene's state through this one friend (tests/unit/scene); the
    // rest of the game reads the accessors above and the round state.
    friend struct GameSceneTestAccess;

    // --- state ---------------------------------------------------------------------------------
    eng::Label* _scoreLabel = nullptr;
    eng::Sprite* _livesSprite = nullptr;
    eng::Sprite* _pauseButton = nullptr;
    std::vector<eng::Sprite*> _gravityWaveIcons;
    GameField* _gameField = nullptr;
    eng::Sprite* _forwardButton = nullptr;
    eng::Sprite* _trackpad = nullptr;
    eng::Sprite* _replayButton = nullptr;
    eng::Label* _gameOverLabel = nullptr;
    eng::Label* _percentageLabel = nullptr;
    eng::Sprite* _dimmer = nullptr;
    eng::Sprite* _playButton = nullptr;
    eng::Sprite* _gameOverPanel = nullptr;
    TitleMenuView* _titleMenu = nullptr;
    eng::Node* _gameLayer = nullptr;
    OverlayManagerView* _overlayPresenter = nullptr;
    bool _isGameOver = false;
    // The history's totals are whole, so the game over reads them in one go.
    bool _historyTotalsReady = false;
    bool _isPaused = false;
    bool _isInGame = false;
    bool _restartOnStart = true;
    int _shownLives = 0;
    int _bonusPoints = 0;
    bool _gravityWavesDisabled = false;
    bool _revivalUsed = false;
    int _nextHandScore = 0;
    int _tutorialStep = 0;
    int _tutorialCounter = 0;
    int _tutorialStopCounter = 0;
    bool _tutorialAdvance = false;
    bool _tutorialKeepsLives = false;
    std::vector<eng::Node*> _tutorialNodes;
    // What the round in place is played as, and the day of a daily or practice round.
    RoundKind _roundKind = RoundKind::Normal;
    // The --stats screen of the game layer: "daily" for the day's round and its practice, else "game".
    void nameRoundScreen();
    std::string _roundDay;
    // The day and, at the game over, the result and streak of a daily or practice round.
    eng::Label* _dailyLabel = nullptr;
    // --daily: the day's round starts with the first frame.
    bool _startDailyOnFirstFrame = false;
    // What beginWatching kept aside; null while no replay is watched.
    struct WatchKept;
    std::shared_ptr<WatchKept> _watchKept;

    // Resting scales of the forward button and the wave icons (their heights fixed by layout).
    float _forwardScale = 1.f;
    float _waveIconScale = 1.f;

protected:
    GameScene() = default;
    friend struct eng::Creator;

    // The HUD pictures live on one sheet ("assets/sprites/hud.plist", frames named after the
    // picture's file) so that the HUD draws in few calls; without the sheet, the picture file.
    static eng::Sprite* createHudSprite(const std::string& path);
    static void setHudPicture(eng::Sprite* sprite, const std::string& path);

private:
    void buildDisplay();
    void showRatingPromptIfDue();
    void applyStartBonuses();
    void placeOpeningPlanets();
    // Points the draws that shape the round at the day's streams (a daily or practice round) or
    // back at the one random sequence.
    void keyRoundDraws();
    void startPlayRound();
    void showDailyLabel();
    // The game layer in play and the title menu away, without the slide.
    void showGameLayerAtOnce();
    // Tells the recorder that the restored round goes on, with what it goes on from.
    void recordResumedRound();
    // A label that rises (or sinks) by `rise` points while it fades out, then removes itself.
    void floatLabel(eng::Label* label, const eng::Vec2& position, float rise, float duration);
    void showGravityWaveEffect(float rotation);
    void showFailureFlash();
    void routeTouchEnd(eng::Touch* touch);
    // The keys other than the back key, pressed and released.
    void keyPressed(eng::EventKeyboard::KeyCode key);
    void keyReleased(eng::EventKeyboard::KeyCode key);
    // The pause button's and the play button's actions.
    void pauseByPlayer();
    void resumeByPlayer();
    // The lessons listen to "stoppedPlanets" and "planetCombination" through these handles and take
    // off only their own listeners at a lesson change: other parts of the game listen to the same
    // events.
    void listenForLessonStops();
    void listenForLessonCombinations();
    void stopListeningForLessonStops();
    void stopListeningForLessonCombinations();
    // Lets go of the fast-forward button if it is held; true when it was.
    bool releaseFastForward();

    // Beside the panel, in its place: the share button and the stars (HUD-sheet pictures).
    eng::Node* _gameOverButtons = nullptr;
    StarsUI* _stars = nullptr;
    eng::Sprite* _shareButton = nullptr;
    float _elapsedTime = 0;
    float _touchTime = 0;
    // The round being started comes from the title menu (the board slides in).
    bool _restartingFromMenu = false;
    // Where the game layer and the title menu began the last slide into the game.
    eng::Vec2 _slideFrom, _menuSlideFrom;
    // The round in place was restored and has not gone on yet: its recording begins when it does.
    bool _resumePending = false;
    // What the round in play took so far: turns, seconds in play, combinations, the largest.
    RoundState::Tally _tally;
    // Window size the layout was computed for.
    eng::Size _winSize;
    eng::EventListenerCustom* _lessonStopListener = nullptr;
    eng::EventListenerCustom* _lessonCombinationListener = nullptr;

    // The rating dialog shows this message; a dialog needs its message to outlive it.
    Message _ratingMessage;
};
