#pragma once
// Plays a recorded round again through the real input path: it is the run's input source. Once the
// scene is up it starts the round as the recording did, from the recorded random state, then hands
// the app core each recorded event at its frame and each frame's recorded time. The round's
// recorder tells it of every turn end and of the round's end: a board that differs from the
// recorded checksum stops the replay (it no longer matches this version of the game); at the end it
// says the recorded and the replayed score. The run's data folder is a scratch one made from the
// replay's settings (RoundRecorder::applySettings), so watching changes nothing of the player's.
#include "Classes/Data/ReplayFile.h"
#include "engine/app/InputSource.h"
#include "engine/app/RunOptions.h"

#include <optional>
#include <string>

class GameScene;

class ReplayPlayer : public eng::InputSource {
public:
    // Exit codes of a watched replay.
    static constexpr int kMatched = 0;
    static constexpr int kBadFile = 2;
    static constexpr int kMismatch = 3;
    // Frames the scene gets to come up before the round starts.
    static constexpr int kFirstFrame = 2;

    // Adds --replay FILE to the command line.
    static void registerRunOptions();
    // The file given with --replay, or "" when none was.
    static std::string fileOption(const eng::RunOptions& run);
    // A replay file's contents, or nullopt with a one-line reason (a round resumed from a saved
    // game whose saved round is not whole among them).
    static std::optional<replay::Replay> readFile(const std::string& path, std::string& error);

    explicit ReplayPlayer(replay::Replay recorded);
    ~ReplayPlayer() override;
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    const replay::Replay& getRecorded() const { return _recorded; }

    void eventsForFrame(int frame, std::vector<eng::ScriptEvent>& events) override;
    bool frameTime(int frame, double& dt) override;
    void delivered(const eng::ScriptEvent& event, bool fits) override;
    bool isFinished() const override { return _finished; }

    // kMatched once the round ended with the recorded score and every turn matched; kMismatch
    // otherwise (also while it has not ended).
    int getExitCode() const { return _exitCode; }
    int getTurnsChecked() const { return _turnsChecked; }
    std::optional<int> getReplayedScore() const { return _replayedScore; }

private:
    bool start(int frame);
    // A round restored from the saved game: the saved round put in place and resumed.
    void startResumed(GameScene* scene);
    void turnEnded(const replay::TurnCheck& check);
    void roundOver(int score);
    void stop(int code);

    replay::Replay _recorded;
    int _startFrame = -1; // the app frame that is the round's frame 0; -1 before the start
    size_t _nextEvent = 0;
    int _turnsChecked = 0;
    int _unfitting = 0; // recorded events that did not fit the replayed state
    std::optional<int> _replayedScore;
    bool _finished = false;
    int _exitCode = kMismatch;
};
