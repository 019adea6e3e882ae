#pragma once
// Keeps every round as it is played, so that it can be watched again exactly: the random state and
// the settings the round started from, every input event that reached it with its frame, every
// frame's time and the board's checksum at every turn end. The app core tells it of input and
// frames (it is the application's input observer); the scene tells it of a round's start (or of a
// round restored from the saved game going on), its turn ends and its end. At a round's end it
// keeps the replay of the last round and of the best one in the data folder, each written whole or
// not at all. A replay being watched records the same way but keeps nothing; it hears of each turn
// end and of the round's end to compare them.
#include "Classes/Data/ReplayFile.h"
#include "Classes/Data/RoundRecords.h"
#include "engine/app/InputObserver.h"
#include "scene/SavedGame.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace eng {
class Singletons;
}
class GameField;

class RoundRecorder : public eng::InputObserver {
public:
    static RoundRecorder* getInstance();
    // The recorder if there is one now; never makes one.
    static RoundRecorder* getIfAlive() { return _instance; }

    // The files kept in the data folder.
    static constexpr const char* kLastReplayFile = replay::kLastFile;
    static constexpr const char* kBestReplayFile = replay::kBestFile;
    // The start entry that says how the round was started: "menu" (the play icon, the board
    // slides in), "board" (the replay button of the game over or the pause screen) or "saved" (a
    // round restored from the saved game, going on where it was saved).
    static constexpr const char* kStartEntry = "round_start";
    // The start entries of a round restored from the saved game: the round as it went on, in the
    // saved game's own text; what it had taken before ("turns,seconds,groups,largest"); the scene's
    // clock and the time of its last touch then (hexadecimal floats, "clock,touch").
    static constexpr const char* kSavedGameEntry = "saved_game";
    static constexpr const char* kSavedTallyEntry = "saved_tally";
    static constexpr const char* kSceneClockEntry = "scene_clock";
    // Kept only when the round went on while the board was still sliding in from the title menu:
    // where the game layer and the menu started from and the seconds the slide had run
    // (hexadecimal floats, "boardX,boardY,menuX,menuY,seconds"). The touches of the rest of the
    // slide land on the board where it is then.
    static constexpr const char* kBoardSlideEntry = "board_slide";
    // The start entry with the title menu's demo board timing (TitleMenuView::getDemoTimingState):
    // the menu keeps drawing from the random sequence while a round is played behind it.
    static constexpr const char* kMenuEntry = "menu_demo";
    // The start entry with the board's clock (GameField::elapsedTime, exactly): it runs on from
    // round to round, and the launch block and the fast-forward's pace are reckoned from it.
    static constexpr const char* kClockEntry = "board_clock";
    // The start entries with the cosmic events' bookkeeping that lives only in memory (the events
    // that end at this start, the events started and not yet announced), as "id," lists.
    // The start entry with the size of the game's view in points ("540x960"): the board and the
    // controls are laid out for it, and the touches are kept in its points.
    static constexpr const char* kViewEntry = "view_size";
    static constexpr const char* kEndingEventsEntry = "events_ending";
    static constexpr const char* kStartedEventsEntry = "events_started";
    // Puts the replay's in-memory start state in place (after the game's start-up loaded the
    // rest from the settings).
    static void applyMemoryState(const replay::Replay& r);

    // --- the app core --------------------------------------------------------------------------
    void frameBegins(int frame) override;
    void inputEvent(int frame, const eng::InputRecord& event) override;
    void frameStepping(int frame, double dt) override;

    // --- the scene -----------------------------------------------------------------------------
    // A new round begins (restart(true)), before it draws anything from the random sequence.
    // `menuState` is the title menu's demo timing as the round begins, `boardClock` the board's.
    void roundStarts(bool fromMenu, const std::string& menuState, double boardClock);
    // What a round restored from the saved game goes on from.
    struct Resumed {
        std::string savedGame; // the round in the saved game's text
        std::string tally;     // what it took before, as the saved game keeps it
        RoundKind kind = RoundKind::Normal;
        std::string day;
        std::string menuState;
        double boardClock = 0;
        float sceneClock = 0;
        float touchTime = 0;
        std::optional<BoardSlide> slide; // the board's slide in, when it had not come to rest
    };
    // A round restored from the saved game goes on (the play button), before it draws anything
    // from the random sequence: it is recorded from here, as a round of its own kind and day.
    void roundResumes(const Resumed& resumed);
    // The end of a turn: the board as the turn left it.
    void turnEnded(const GameField& board);
    // The round is over and its records are kept: keeps its replay (unless watching one): as the
    // last round's; as the best round's when it is a normal round that made a new record; as its
    // day's when it became the day's daily result. `kind` and `day` are what the round was played as.
    void roundOver(int score, RoundKind kind, const std::string& day, bool newRecord, bool dailyResult);
    // The file a day's daily result keeps its replay in: "replay_daily_YYYY-MM-DD.lmr".
    static std::string dailyReplayFile(const std::string& day);
    // Hands the replay of the round just over (the one kept as the last round's) to the platform to
    // keep where the player finds it, named after the round; nothing when the round on screen was
    // not recorded. False when nothing was handed over.
    bool exportLastRound();
    // The round in play is not one that started here (a restored round): nothing of it is kept.
    void abandon();
    bool isRecording() const { return _recording; }
    // The round being recorded.
    const replay::Replay& getRound() const { return _round; }

    // --- watching a replay ---------------------------------------------------------------------
    // The next round starts from this random state instead of the sequence's own.
    void setStartState(const uint16_t state[3]);
    // False: rounds are recorded and reported, but no file is written (the archive folder's neither).
    void setKeeping(bool keeping) { _keeping = keeping; }
    // Every finished round's replay also goes to `folder` as round-0001.lmr, round-0002.lmr … (a
    // run of the automatic player whose rounds are each to be watched again); "" for none.
    void setArchiveFolder(const std::string& folder) { _archiveFolder = folder; }
    std::function<void(const replay::TurnCheck&)> onTurnEnded;
    std::function<void(int score)> onRoundOver;

    // Whether a replay can play in a view of `width` × `height` points: false, with a one-line
    // reason, when it was played in one of another size (its touches would land elsewhere). A
    // replay that does not say its size is taken to fit.
    static bool fitsView(const replay::Replay& r, float width, float height, std::string& error);
    // The view size a replay was played in, when it says so and it is a size.
    static bool recordedView(const replay::Replay& r, int& width, int& height);

    // A replay of a round restored from the saved game (its start entry says "saved").
    static bool resumesSavedGame(const replay::Replay& r);
    // Such a replay's saved round, read as the saved game is read (`limits`), with what it had
    // taken and the scene's clocks; false with a one-line reason when an entry is missing or damaged.
    struct ResumedRound {
        RoundState round;
        float sceneClock = 0;
        float touchTime = 0;
        std::optional<BoardSlide> slide;
        // The turn the round went on with: the turns ended before it was saved, and one.
        int turn() const { return round.tally.turns + 1; }
    };
    static bool readResumed(const replay::Replay& r, const SavedGame::Limits& limits, ResumedRound& out,
                            std::string& error);
    // The same with limits wide enough for any board: what a file must hold to be a whole replay
    // ("damaged (…)" when it does not; true for a replay of a fresh round).
    static bool checkResumed(const replay::Replay& r, std::string& error);

    // --- what a round starts from --------------------------------------------------------------
    // Every setting a round reads, as start entries ("b:1", "i:120", "s:text").
    static std::vector<std::pair<std::string, std::string>> settingsSnapshot();
    // Puts a replay's settings in the store (a scratch one: the replay's data folder) and flushes.
    static void applySettings(const replay::Replay& r);
    // The round's file bytes (empty, with a warning, when the round breaks the format's rules).
    static std::vector<uint8_t> encodeReplay(const replay::Replay& r);
    // Writes the bytes whole (temporary file and rename); false for empty bytes.
    static bool writeReplay(const std::vector<uint8_t>& bytes, const std::string& path);

private:
    friend class eng::Singletons;
    RoundRecorder() = default;
    static RoundRecorder* _instance;

    // What every recorded round begins with: the settings, how it began, the title menu's demo
    // board, the cosmic events' in-memory lists, the board's clock, the random state.
    void begin(const char* how, const std::string& menuState, double boardClock);

    replay::Replay _round;
    int _appFrame = 0;
    bool _stepped = false; // the current frame's step has begun
    bool _leaving = false; // the last event was going to the background or one of its cancels
    int _firstFrame = 0;   // the app frame that is the round's frame 0
    bool _recording = false;
    bool _keeping = true;
    bool _lastKept = false; // the round just over is the one in the last round's file
    std::string _archiveFolder;
    int _archived = 0;
    bool _hasStartState = false;
    uint16_t _startState[3] = {0, 0, 0};
};
