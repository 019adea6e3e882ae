#pragma once
// Watching a kept replay inside the running game, from the statistics screen. The replay plays on
// the game's own scene through the real input path: while it runs this is the application's input
// source, wrapping the same ReplayPlayer as `--replay` (it starts the round from the recorded
// state, feeds the recorded events and frame times and checks the board at every turn end). It
// steps 0 (paused), 1, 2 or 4 recorded frames a shown frame, each with its own events and time.
// The round plays on the replay's settings in an overlay of the settings store that is never
// written, with the game service silenced and no saved game, so that leaving finds the player's
// store, files and title menu as they were. The player's own touches and keys still come in for
// the watch's controls; the replay's fingers are kept apart from them by their ids.
#include "Classes/Data/ReplayFile.h"
#include "engine/app/InputSource.h"
#include "engine/base/Math.h"
#include "ui/Message.h"

#include <functional>
#include <memory>
#include <map>
#include <set>
#include <string>

namespace eng {
class Singletons;
}
class GameScene;
class ReplayPlayer;
class ReplayWatchView;

class ReplayWatch : public eng::InputSource {
public:
    static ReplayWatch* getInstance();
    static ReplayWatch* getIfAlive() { return _instance; }

    // The replay's fingers are these ids and up; the player's (the mouse, a script) come first.
    static constexpr int kFingerBase = 16;
    static constexpr int kSpeeds[] = {1, 2, 4};

    // Starts watching the replay in `path` on `scene` (which shows the title menu): false, with
    // the reader's one line in `error`, when the file cannot be read or is damaged; false with an
    // empty `error` when a watch is on already.
    bool begin(GameScene* scene, const std::string& path, std::string& error);
    bool isWatching() const { return _phase != Phase::Idle; }
    // Watching, or still holding keys pressed while watching (their releases are the watch's):
    // the application's input source meanwhile.
    bool isActive() const { return isWatching() || !_heldKeys.empty(); }

    void setPaused(bool paused) { _paused = paused; }
    bool isPaused() const { return _paused; }
    // 1, 2 or 4 recorded frames a shown frame; anything else is refused.
    bool setSpeed(int speed);
    int getSpeed() const { return _speed; }
    // 1× → 2× → 4× → 1×.
    void nextSpeed();
    // Ends the watch: the replay's fingers are let go at the next frame, and the frame after it
    // the player's state is put back and the statistics screen shown again.
    void leave();

    // The application goes to the background: unless it is the replay's own recorded leaving
    // being delivered, the player left, and so does the watch.
    void applicationLeaves();

    // What the watch came to: still going, the recorded score reached with every turn matched, or
    // stopped where the board no longer matched (at turn getMismatchTurn()).
    enum class Outcome { Playing, Matched, Mismatch };
    Outcome getOutcome() const;
    int getMismatchTurn() const;
    int getRecordedScore() const { return _recordedScore; }
    int getTurnsChecked() const;
    int getRecordedTurns() const { return _recordedTurns; }
    // The text a mismatch shows (with its turn).
    std::string mismatchMessage() const;
    ReplayWatchView* getView() const { return _view; }
    // Told once the watch has ended and the player's state is back; `mismatch` says it stopped
    // because the replay no longer matched. By default the statistics screen opens again (with
    // the mismatch's message over it).
    std::function<void(bool mismatch)> onLeft;

    // --- the app core ------------------------------------------------------------------------------
    int stepsForFrame(int frame) override;
    void eventsForFrame(int frame, std::vector<eng::ScriptEvent>& events) override;
    bool frameTime(int frame, double& dt) override;
    void delivered(const eng::ScriptEvent& event, bool fits) override;
    bool passesPlatformInput() const override { return true; }
    bool takesKey(eng::EventKeyboard::KeyCode key, bool pressed) override;
    // The round's end ends the watch's stepping, never the run.
    bool isFinished() const override { return false; }

    // Whether finger `id` is one of the replay's.
    static bool isReplayFinger(int id) { return id >= kFingerBase; }

private:
    friend class eng::Singletons;
    ReplayWatch() = default;
    ~ReplayWatch() override;
    static ReplayWatch* _instance;

    enum class Phase { Idle, Watching, Closing };
    // Puts back what begin() changed; the view goes.
    void end();

    Phase _phase = Phase::Idle;
    std::unique_ptr<ReplayPlayer> _player;
    GameScene* _scene = nullptr;
    ReplayWatchView* _view = nullptr; // retained while watching
    bool _paused = false;
    int _speed = 1;
    bool _stoppedForMismatch = false;
    int _recordedScore = 0;
    int _recordedTurns = 0;
    std::map<int, eng::Vec2> _fingersDown; // the replay's fingers now down (ids here) and where
    std::set<eng::EventKeyboard::KeyCode> _heldKeys;
    int _recordedLeavings = 0; // the replay's background events handed over and not yet delivered
    Message _message;          // the mismatch's dialog reads it while it is shown
};
