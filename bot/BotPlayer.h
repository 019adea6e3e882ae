#pragma once
// The automatic player: plays whole rounds with the touches a person makes, handed to the app core
// as its input source, so they reach the game exactly as a script's do. It reads the scene and the
// board to decide (the items resting, orbiting and flying), never calls the board: it taps the play
// icon, launches on the trackpad, halts with a second touch, swipes one axis, taps to end a turn,
// holds the fast-forward button while it waits, and after a game over taps replay, until it has
// played its rounds. Each round's figures go to a CSV report.
#include "engine/app/InputSource.h"
#include "engine/app/RunOptions.h"
#include "engine/base/Math.h"
#include "bot/BotBoard.h"

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace eng {
class EventListenerCustom;
}
class GameField;
class GameScene;

namespace bot {

class BotPlayer : public eng::InputSource {
public:
    struct Options {
        int rounds = 1;
        // Seeds the player's own choices; the game's random sequence is the game's.
        long seed = 0;
        std::string reportFile; // "" = no report
        // > 0: after this many turns of a round the player throws the round away (it launches where
        // planets are lost), so that rounds stay short.
        int turnsPerRound = 0;
    };

    struct RoundReport {
        int round = 0;
        long seed = 0;
        int score = 0;
        int frames = 0; // from the tap that started it to its game over
        int turns = 0;
        int phase = 1; // the highest reached, as the game shows it (from 1)
        int livesLost = 0;
        int groups = 0; // groups of five or more cleared
        int launches = 0, halts = 0, swipes = 0;
        int touches = 0;       // touch events delivered (down, move, up) during the round
        bool tutorial = false; // a lesson ran during the round
        size_t heapBytes = 0;  // live heap just before the next round starts
        double seconds() const { return frames / 60.0; }
    };

    // Adds the player's options to the engine's command line: --bot N, --bot-report FILE,
    // --bot-turns N.
    static void registerRunOptions();
    // The player's options from a parsed command line: 0 rounds when --bot was not given; false
    // with `error` set when the values cannot be used. The seed is the run's, else `fallbackSeed`.
    static bool readRunOptions(const eng::RunOptions& run, long fallbackSeed, Options& out,
                               std::string& error);

    explicit BotPlayer(const Options& options);
    ~BotPlayer() override;
    BotPlayer(const BotPlayer&) = delete;
    BotPlayer& operator=(const BotPlayer&) = delete;

    void eventsForFrame(int frame, std::vector<eng::ScriptEvent>& events) override;
    void delivered(const eng::ScriptEvent& event, bool fits) override;
    bool isFinished() const override { return _finished; }

    const std::vector<RoundReport>& getRounds() const { return _rounds; }
    // False when the report file could not be written (said once in the log).
    bool isReportWritten() const { return _reportOk; }

    static const char* reportHeader();
    static std::string reportLine(const RoundReport& r);
    // Bytes of live heap (the sanitizer's count in an AddressSanitizer build, malloc's otherwise).
    static size_t liveHeapBytes();

private:
    enum class Mode { Idle, Launching, Flying, Halted, Finishing };
    enum Finger { kMain = 0, kForward = 1 };

    struct Plan {
        bool valid = false;
        std::vector<eng::Vec2> launchCells; // per flyer, in the board's order
        int waitSteps = 0;
        int haltAfter = -1; // flight steps before the halt; -1: the flight ends by itself
        int swipe = -1;     // after the halt: 0 up, 1 down, 2 right, 3 left; -1 a tap
        // The cells of the flyers still in flight after each step, from the launch on.
        std::vector<std::vector<eng::Vec2>> flight;
        uint64_t signature = 0;
        double value = 0;
    };

    GameScene* findScene() const;
    void watchRound(GameScene* scene, int frame);
    void beginRound(int frame);
    void endRound(GameScene* scene);
    void writeReportLine(const RoundReport& r);

    void decide(GameScene* scene, int frame);
    void play(GameScene* scene, int frame);
    void makePlan(GameScene* scene);
    bool launchCellsNow(const GameField* field, std::vector<eng::Vec2>& cells) const;
    std::vector<eng::Vec2> flyingCells(const GameField* field) const;
    uint64_t flyerSignature(const GameField* field) const;
    double noise();

    void tap(int frame, const eng::Vec2& point, int finger = kMain);
    void touch(int frame, eng::ScriptEvent::Kind kind, const eng::Vec2& point, int finger);
    void holdForward(GameScene* scene, int frame, bool hold);
    eng::Vec2 trackpadPoint(GameScene* scene) const;

    Options _options;
    std::mt19937_64 _random;
    struct Pending {
        int frame;
        eng::ScriptEvent event;
    };
    std::vector<Pending> _pending;
    bool _fingerDown[2] = {false, false};

    Mode _mode = Mode::Idle;
    Plan _plan;
    int _lastRemaining = -1;
    size_t _flightMatched = 0;
    int _modeFrame = 0; // when the launch or the halt was touched
    int _waitUntil = 0; // no navigation tap before this frame

    // The round in progress.
    bool _inRound = false;
    bool _roundStartPending = false;
    int _startTapFrame = 0;
    bool _sawGameOver = false;
    int _gameOverFrame = 0;
    int _roundStartFrame = 0;
    int _lastState = 0;
    int _lastLives = 0;
    RoundReport _current;
    std::vector<RoundReport> _rounds;
    eng::EventListenerCustom* _groupListener = nullptr; // retained
    bool _finished = false;

    std::FILE* _report = nullptr;
    bool _reportOk = true;
};

} // namespace bot
