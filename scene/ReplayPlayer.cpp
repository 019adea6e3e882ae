/*
 * Plays a recorded round back into the running game and checks that it goes the same way. Frame by
 * frame, eventsForFrame hands out the recorded input and frameTime the recorded frame length, both
 * counted from the frame on which start succeeded. The recorder reports back through two
 * callbacks: each turn's board is compared with the recorded one, and the final score ends the
 * check. The first difference, or the end of the round, sets the exit code and _finished, after
 * which no more input is handed out and later reports are ignored.
 */
#include "scene/ReplayPlayer.h"

#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "Classes/Game/GameField.h"
#include "scene/GameScene.h"
#include "scene/RoundRecorder.h"
#include "screens/TitleMenuView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// The first GameScene child decides. One without a game field counts as not there yet, so start is
// tried again on a later frame.
GameScene* findScene() {
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (!running) return nullptr;
    for (eng::Node* child : running->getChildren())
        if (auto* scene = dynamic_cast<GameScene*>(child)) return scene->getGameField() ? scene : nullptr;
    return nullptr;
}

} // namespace

void ReplayPlayer::registerRunOptions() {
    eng::RunOptions::addGameOption(
        {"--replay", "FILE",
         "plays a recorded round again (in a scratch data folder), prints the recorded and the\n"
         "replayed score; exit 0 when they match, 3 when the replay no longer matches, 2 on a bad file"});
    eng::RunOptions::addGameOption(
        {"--keep-replays", "DIR", "every finished round's replay also goes to DIR (round-0001.lmr, ...)"});
}

std::string ReplayPlayer::fileOption(const eng::RunOptions& run) {
    return run.getGameValue("--replay");
}

// A file that parses can still be refused by the check of its resume data; either failure gives
// nullopt.
std::optional<replay::Replay> ReplayPlayer::readFile(const std::string& path, std::string& error) {
    std::optional<replay::Replay> r = replay::readFile(path, error);
    if (r && !RoundRecorder::checkResumed(*r, error)) return std::nullopt;
    return r;
}

ReplayPlayer::ReplayPlayer(replay::Replay recorded) : _recorded(std::move(recorded)) {}

ReplayPlayer::~ReplayPlayer() {
    // A recorder that outlives this player (it is the application's) calls it no more.
    if (RoundRecorder* recorder = RoundRecorder::getIfAlive()) {
        recorder->onTurnEnded = nullptr;
        recorder->onRoundOver = nullptr;
    }
}

// False means not ready yet, and eventsForFrame asks again next frame. True means the attempt is
// settled, which includes a replay that has already failed, so the caller must look at _finished
// afterwards.
bool ReplayPlayer::start(int frame) {
    GameScene* scene = findScene();
    if (frame < kFirstFrame || !scene || !scene->getTitleMenu()) return false;
    const eng::Size view = eng::Director::getInstance()->getWinSize();
    std::string other;
    if (!RoundRecorder::fitsView(_recorded, view.width, view.height, other)) {
        // Its touches would land on other places of another layout.
        std::printf("replay: %s: it cannot play the same here\n", other.c_str());
        _mismatchTurn = 1;
        stop(kMismatch);
        return true;
    }
    // Callbacks, random state, menu timing and clock are all set before the round is started
    // below; set later, the round would begin from other values than the recorded ones.
    RoundRecorder* recorder = RoundRecorder::getInstance();
    recorder->setKeeping(false);
    recorder->onTurnEnded = [this](const replay::TurnCheck& check) { turnEnded(check); };
    recorder->onRoundOver = [this](int score) { roundOver(score); };
    recorder->setStartState(_recorded.randomState);
    // This frame becomes frame 0 of the recording, and its events go out in the same call of
    // eventsForFrame.
    _startFrame = frame;
    const auto menu = _recorded.startValue(RoundRecorder::kMenuEntry);
    if (menu && !scene->getTitleMenu()->setDemoTimingState(*menu))
        std::printf("replay: the title menu differs from the recording's; the replay may not match\n");
    RoundRecorder::applyMemoryState(_recorded);
    if (const auto clock = _recorded.startValue(RoundRecorder::kClockEntry)) {
        char* end = nullptr;
        const double t = std::strtod(clock->c_str(), &end);
        // An unmoved end pointer means there was no number, and isfinite turns away the "inf" and
        // "nan" that strtod accepts. In both cases the clock stays as it is.
        if (end != clock->c_str() && std::isfinite(t)) scene->getGameField()->elapsedTime = t;
    }
    if (RoundRecorder::resumesSavedGame(_recorded)) {
        startResumed(scene);
        return true;
    }
    const auto from = _recorded.startValue(RoundRecorder::kStartEntry);
    const bool daily = _recorded.kind == RoundKind::Daily || _recorded.kind == RoundKind::Practice;
    // A recording without a start entry is treated as started from the menu.
    scene->startRecordedRound(!from || *from == "menu", daily, _recorded.day);
    return true;
}

// Reports nothing to its caller: on failure it stops the replay itself, and start still returns
// true.
void ReplayPlayer::startResumed(GameScene* scene) {
    RoundRecorder::ResumedRound resumed;
    std::string error;
    if (!RoundRecorder::readResumed(_recorded, scene->savedGameLimits(), resumed, error)) {
        std::printf("replay: %s, which does not fit this board: the replay no longer matches this version "
                    "of the game\n",
                    error.c_str());
        _mismatchTurn = _turnsChecked + 1;
        stop(kMismatch);
        return;
    }
    // Its turns are counted from the resume; what came before the save was not recorded.
    std::printf("replay: resumed from a saved game at turn %d; the replay covers the round from there on\n",
                resumed.turn());
    // The slide pointer refers into the local resumed, so it is valid only during this call; null
    // stands for no slide.
    scene->startRecordedResume(resumed.round, resumed.sceneClock, resumed.touchTime,
                               resumed.slide ? &*resumed.slide : nullptr);
}

// Appends the input due on this frame, starting the replay first if needed. The second test of
// _finished catches a start that failed for good.
void ReplayPlayer::eventsForFrame(int frame, std::vector<eng::ScriptEvent>& events) {
    if (_finished) return;
    if (_startFrame < 0 && !start(frame)) return;
    if (_finished) return;
    const int roundFrame = frame - _startFrame;
    // With 600 recorded frames the valid indexes are 0 to 599, so reaching 600 means the round has
    // outlived its recording.
    if (roundFrame >= (int)_recorded.frameMicros.size()) {
        std::printf("replay: the round did not end where its recording did (frame %d, %d of %zu turns "
                    "checked): the replay no longer matches this version of the game\n",
                    roundFrame, _turnsChecked, _recorded.turns.size());
        _mismatchTurn = _turnsChecked + 1;
        stop(kMismatch);
        return;
    }
    using In = replay::Event::Kind;
    using Out = eng::ScriptEvent::Kind;
    // Comparing with <= also delivers events of frames that were passed over. _nextEvent never
    // moves back, so each event goes out once.
    for (; _nextEvent < _recorded.events.size() && _recorded.events[_nextEvent].frame <= roundFrame;
         ++_nextEvent) {
        const replay::Event& r = _recorded.events[_nextEvent];
        eng::ScriptEvent e;
        e.frame = frame;
        e.x = r.x;
        e.y = r.y;
        e.touchId = r.id;
        switch (r.kind) {
        case In::TouchDown:
            e.kind = Out::TouchDown;
            break;
        case In::TouchMove:
            e.kind = Out::TouchMove;
            break;
        case In::TouchUp:
            e.kind = Out::TouchUp;
            break;
        case In::TouchCancel:
            e.kind = Out::TouchCancel;
            break;
        case In::Back:
            e.kind = Out::Back;
            break;
        case In::Background:
            e.kind = Out::Background;
            break;
        case In::Foreground:
            e.kind = Out::Foreground;
            break;
        // For keys the recorded id holds the key code, not a finger.
        case In::KeyDown:
        case In::KeyUp:
            e.kind = Out::Key;
            e.key = static_cast<eng::EventKeyboard::KeyCode>(r.id);
            e.pressed = r.kind == In::KeyDown;
            break;
        }
        events.push_back(e);
    }
}

// Outside the recording it returns false and leaves dt untouched.
bool ReplayPlayer::frameTime(int frame, double& dt) {
    if (_startFrame < 0) return false;
    const long i = (long)frame - _startFrame;
    if (i < 0 || i >= (long)_recorded.frameMicros.size()) return false;
    dt = _recorded.frameSeconds((size_t)i);
    _framesPlayed = std::max(_framesPlayed, (int)i + 1);
    return true;
}

// A misfit is reported but does not stop the replay; the turn checks decide whether it still
// matches.
void ReplayPlayer::delivered(const eng::ScriptEvent& event, bool fits) {
    if (fits) return;
    // Said once: a recorded touch that does not fit is the first sign of a replay going astray.
    if (_unfitting++ == 0)
        std::printf("replay: frame %d: a recorded event (finger %d) does not fit the replayed round\n",
                    event.frame - _startFrame, event.touchId);
}

void ReplayPlayer::turnEnded(const replay::TurnCheck& check) {
    if (_finished) return;
    // Turns count from 1. A turn number of 0 wraps round to a huge index and fails the range test
    // as a mismatch.
    const size_t i = (size_t)check.turn - 1;
    // The frame must agree as well as the hash: the same board reached one frame late is already a
    // mismatch.
    if (i >= _recorded.turns.size() || _recorded.turns[i].boardHash != check.boardHash ||
        _recorded.turns[i].frame != check.frame) {
        std::printf("replay: the board differs at the end of turn %d: the replay no longer matches this "
                    "version of the game\n",
                    check.turn);
        _mismatchTurn = check.turn;
        stop(kMismatch);
        return;
    }
    ++_turnsChecked;
}

void ReplayPlayer::roundOver(int score) {
    if (_finished) return;
    _replayedScore = score;
    std::printf("replay: recorded score %d, replayed score %d (%d of %zu turns checked)\n",
                _recorded.finalScore, score, _turnsChecked, _recorded.turns.size());
    // An equal score is not enough. If 12 turns were recorded and the round ends after 11 with the
    // same score, it fails and names turn 12.
    const bool same = score == _recorded.finalScore && (size_t)_turnsChecked == _recorded.turns.size();
    if (!same && score == _recorded.finalScore)
        std::printf("replay: the round ended after %d turns, its recording after %zu\n", _turnsChecked,
                    _recorded.turns.size());
    if (!same) _mismatchTurn = _turnsChecked + 1;
    stop(same ? kMatched : kMismatch);
}

// Records the result and writes out the buffered messages; it does not end the program itself.
void ReplayPlayer::stop(int code) {
    _exitCode = code;
    _finished = true;
    std::fflush(stdout);
}
