/*
 * Plays whole rounds by queueing touches the way a person would make them. For each frame,
 * eventsForFrame finds the game scene, lets watchRound update the round's figures, asks decide for
 * new input once the queue is empty, and hands out the events that are due. decide gets past
 * dialogs, the menu, the pause and the game over; during a round, play steps through the modes
 * Idle, Launching, Flying, Halted and Finishing, and watchRound sets Idle again when the board
 * returns to orbit. makePlan picks the launch, halt and swipe by trying them on BotBoard copies,
 * and play checks the real flight against that forecast.
 */
#include "bot/BotPlayer.h"

#include "Classes/Game/GameField.h"
#include "Classes/Game/GameItem.h"
#include "engine/core/Director.h"
#include "engine/base/Log.h"
#include "engine/base/UserText.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/scene/Scene.h"
#include "engine/render/Sprite.h"
#include "scene/GameScene.h"
#include "screens/TitleMenuView.h"
#include "ui/OverlayManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#if defined(__SANITIZE_ADDRESS__)
#define LUMORA_BOT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Tested in a nested #if because a preprocessor without __has_feature could not parse the call on
// the #elif line itself.
#define LUMORA_BOT_ASAN 1
#endif
#endif
#ifdef LUMORA_BOT_ASAN
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
// The sanitizer runtime's own count of live heap bytes (GCC installs the runtime without its
// interface headers).
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif
#else
#include <malloc.h>
#endif

namespace bot {

namespace {

// Frames between a game over and the tap on replay: the panel has faded in, the bursts are gone.
constexpr int kGameOverPause = 90;
// Frames between taps on the menu, the pause screen or an overlay, so that each has its effect.
constexpr int kNavigationPause = 30;
// How far a swipe drags, in points (the game wants more than 50).
constexpr float kSwipeLength = 120.f;
// Orbit steps still to wait for which the fast-forward button is worth holding.
constexpr int kForwardFromSteps = 4;
// The rim of a 13 by 13 board has 4 * 12 = 48 cells, the corners counted once.
constexpr int kLap = 4 * (BotBoard::kSide - 1);
// The player launches within this many orbit steps, as a person does, rather than waiting a lap for
// the best spot.
constexpr int kMaxWait = 4;
// What a gravity wave spent on a swipe costs in the judgement: waves come back only with groups.
constexpr double kSwipeCost = 4.0;
// Three steps of waiting cost 0.15, far less than the noise can add, so this merely leans towards
// launching early.
constexpr double kWaitCostPerStep = 0.05;
constexpr double kNoise = 1.5;

// Plan::swipe is an index into this table. makePlan uses the entry as a step on the board and play
// uses it as the direction of the finger, so both must read the same table.
const eng::Vec2 kSwipeDirections[4] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};

eng::ScriptEvent makeEvent(eng::ScriptEvent::Kind kind, const eng::Vec2& p, int finger) {
    eng::ScriptEvent e;
    e.kind = kind;
    e.x = p.x;
    e.y = p.y;
    e.touchId = finger;
    return e;
}

bool isTouch(const eng::ScriptEvent& e) {
    using Kind = eng::ScriptEvent::Kind;
    return e.kind == Kind::TouchDown || e.kind == Kind::TouchMove || e.kind == Kind::TouchUp;
}

// Where a rim cell lies on the board's first outline lap (clockwise from the top-left corner, as
// the board orbits); 0 off the rim.
int lapIndex(const GameField* field, const eng::Vec2& cell) {
    // The outline can be longer than one lap, so the search ends after kLap cells. The first cell
    // of the lap also gives 0, the same as a cell that is not found.
    const auto begin = field->outline.begin(),
               end = begin + std::min<long>(kLap, (long)field->outline.size());
    const auto it = std::find(begin, end, cell);
    return it == end ? 0 : (int)(it - begin);
}

// A layer that is away from the origin or has an action running counts as still moving, and decide
// sends no touches to it until it rests.
bool settled(const eng::Node* node) {
    return node->getPosition() == eng::Vec2::ZERO && node->getNumberOfRunningActions() == 0;
}

} // namespace

// These names have to match the ones readRunOptions looks up.
void BotPlayer::registerRunOptions() {
    eng::RunOptions::addGameOption(
        {"--bot", "N", "an automatic player plays N rounds through real touches, then quits"});
    eng::RunOptions::addGameOption(
        {"--bot-report", "FILE", "one CSV line per round the automatic player played (needs --bot)"});
    eng::RunOptions::addGameOption(
        {"--bot-turns", "N", "the automatic player throws each round away after N turns"});
}

bool BotPlayer::readRunOptions(const eng::RunOptions& run, long fallbackSeed, Options& out,
                               std::string& error) {
    // A count from 1 on; `what` names it in the message ("a number of rounds").
    auto count = [&](const char* name, const char* what, int& field) {
        // An absent option is no error and leaves the field as it was.
        if (!run.hasGameValue(name)) return true;
        long long n = 0;
        // The upper bound of INT_MAX is what makes the cast to int below lossless.
        if (!eng::parseWholeNumber(run.getGameValue(name), 1, INT_MAX, n)) {
            error = std::string(name) + " needs " + what + " from 1 on, not " +
                    eng::quoteToken(run.getGameValue(name));
            return false;
        }
        field = (int)n;
        return true;
    };
    out = Options{};
    // Zero stands for "--bot not given". As count refuses a typed 0, the checks further down can
    // rely on that.
    out.rounds = 0;
    if (!count("--bot", "a number of rounds", out.rounds) ||
        !count("--bot-turns", "a number of turns", out.turnsPerRound))
        return false;
    if (run.hasGameValue("--bot-report")) {
        out.reportFile = run.getGameValue("--bot-report");
        if (out.reportFile.empty()) {
            error = "--bot-report needs a non-empty value";
            return false;
        }
    }
    if (!out.reportFile.empty() && out.rounds == 0) {
        error = "--bot-report needs --bot N (the rounds to report)";
        return false;
    }
    if (out.turnsPerRound > 0 && out.rounds == 0) {
        error = "--bot-turns needs --bot N";
        return false;
    }
    out.seed = run.hasSeed ? run.seed : fallbackSeed;
    return true;
}

BotPlayer::BotPlayer(const Options& options)
    : _options(options), _random((uint64_t)options.seed ^ 0x6c756d6f7261ull) {
    if (_options.reportFile.empty()) return;
    _report = std::fopen(_options.reportFile.c_str(), "w");
    if (!_report) {
        ENG_ERROR("bot report %s: cannot be written", _options.reportFile.c_str());
        // Rounds are still played without the file; the failure is kept in _reportOk.
        _reportOk = false;
        return;
    }
    std::fprintf(_report, "%s\n", reportHeader());
    std::fflush(_report);
}

BotPlayer::~BotPlayer() {
    // The listener's callback captures this object, so it has to be off the dispatcher before the
    // object goes. The release answers the retain in watchRound.
    if (_groupListener) {
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(_groupListener);
        _groupListener->release();
    }
    // Closing can fail on data still buffered, so its result counts towards _reportOk as well.
    if (_report && std::fclose(_report) != 0) _reportOk = false;
}

// The columns are in the order of the values in reportLine; a change to one needs the same change
// in the other.
const char* BotPlayer::reportHeader() {
    return "round,seed,score,frames,seconds,turns,phase,lives_lost,groups,launches,halts,swipes,touches,"
           "tutorial,heap_bytes";
}

std::string BotPlayer::reportLine(const RoundReport& r) {
    char line[320];
    std::snprintf(line, sizeof line, "%d,%ld,%d,%d,%.2f,%d,%d,%d,%d,%d,%d,%d,%d,%d,%zu", r.round, r.seed,
                  r.score, r.frames, r.seconds(), r.turns, r.phase, r.livesLost, r.groups, r.launches,
                  r.halts, r.swipes, r.touches, r.tutorial ? 1 : 0, r.heapBytes);
    return line;
}

size_t BotPlayer::liveHeapBytes() {
#ifdef LUMORA_BOT_ASAN
    // The sanitizer replaces malloc, so the C library's own statistics would miss the program's
    // blocks.
    return __sanitizer_get_current_allocated_bytes();
#elif defined(__EMSCRIPTEN__)
    // The browser's C library has only the older form.
    return (size_t)mallinfo().uordblks;
#else
    return mallinfo2().uordblks;
#endif
}

// --- input to the core ---------------------------------------------------------------------------

void BotPlayer::eventsForFrame(int frame, std::vector<eng::ScriptEvent>& events) {
    if (_finished) return;
    GameScene* scene = findScene();
    // Runs ahead of decide so that the mode and plan are already reset when a turn has just ended.
    if (scene) watchRound(scene, frame);
    if (_finished) return;
    // No new decision is made while events are queued. A tap at frame 100 leaves its release for
    // 101, so the next decision falls on frame 102 at the earliest.
    if (scene && _pending.empty()) decide(scene, frame);
    for (auto it = _pending.begin(); it != _pending.end();) {
        // Events that are not due stay in the queue in their order, so a release cannot overtake
        // its press.
        if (it->frame > frame) {
            ++it;
            continue;
        }
        events.push_back(it->event);
        it = _pending.erase(it);
    }
}

// Counts a touch when it is reported back as fitting, not when it is queued, and leaves out those
// made between rounds.
void BotPlayer::delivered(const eng::ScriptEvent& event, bool fits) {
    if (!isTouch(event)) return;
    if (!fits) {
        ENG_WARN("bot: a touch did not fit the state (finger %d)", event.touchId);
        return;
    }
    if (_inRound) ++_current.touches;
}

void BotPlayer::touch(int frame, eng::ScriptEvent::Kind kind, const eng::Vec2& point, int finger) {
    _pending.push_back({frame, makeEvent(kind, point, finger)});
    // _fingerDown follows what has been queued, not what has been delivered. After a tap it
    // already reads false, although the release goes out a frame later.
    if (finger == kMain || finger == kForward) {
        if (kind == eng::ScriptEvent::Kind::TouchDown) _fingerDown[finger] = true;
        if (kind == eng::ScriptEvent::Kind::TouchUp) _fingerDown[finger] = false;
    }
}

void BotPlayer::tap(int frame, const eng::Vec2& point, int finger) {
    touch(frame, eng::ScriptEvent::Kind::TouchDown, point, finger);
    touch(frame + 1, eng::ScriptEvent::Kind::TouchUp, point, finger);
}

// Can be called every frame with the wanted state; an event is queued only when that state
// changes.
void BotPlayer::holdForward(GameScene* scene, int frame, bool hold) {
    if (hold == _fingerDown[kForward]) return;
    const eng::Vec2 p = scene->getControlPoint(GameScene::Control::FastForward);
    touch(frame, hold ? eng::ScriptEvent::Kind::TouchDown : eng::ScriptEvent::Kind::TouchUp, p, kForward);
}

eng::Vec2 BotPlayer::trackpadPoint(GameScene* scene) const {
    return scene->getControlPoint(GameScene::Control::Trackpad);
}

// Null also when the scene is there but has no field yet. Nothing is watched or decided then,
// while events already queued still go out.
GameScene* BotPlayer::findScene() const {
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (!running) return nullptr;
    for (eng::Node* child : running->getChildren())
        if (auto* scene = dynamic_cast<GameScene*>(child)) return scene->getGameField() ? scene : nullptr;
    return nullptr;
}

// --- rounds and their figures --------------------------------------------------------------------

void BotPlayer::watchRound(GameScene* scene, int frame) {
    // Groups are counted as the board announces them.
    if (!_groupListener) {
        _groupListener = eng::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            "planetCombination", [this](eng::EventCustom*) {
                if (_inRound) ++_current.groups;
            });
        // Held by the player itself, so that the pointer is still good when the destructor removes
        // it.
        _groupListener->retain();
    }
    // A round starts once the tap on play or replay has restarted the board.
    if (_roundStartPending && scene->isInGame() && !scene->isGameOver()) {
        _roundStartPending = false;
        // The round counts from the tap that started it, not from this later frame in which the
        // board is ready.
        beginRound(_startTapFrame);
    }
    if (!_inRound) return;
    const int state = scene->getGameField()->gameState;
    const RoundState round = scene->getRoundState();
    if (!_sawGameOver) {
        const int lives = round.lives;
        // Adds up the drops only. Lives going 3, 2, 3, 2 make two lost, and the -1 set by
        // beginRound keeps the first reading from counting as a change.
        if (_lastLives >= 0 && lives < _lastLives) _current.livesLost += _lastLives - lives;
        _lastLives = lives;
    }
    if (!scene->isGameOver()) {
        _current.phase = std::max(_current.phase, round.phase + 1);
        if (scene->getTutorialStep() < 4 || scene->getTutorialStep() == 5) _current.tutorial = true;
        // Counts a turn when the board comes back to orbit. beginRound sets _lastState to Orbit,
        // so the orbit that opens a round is not taken for a finished turn.
        if (state == GameState::Orbit && _lastState != GameState::Orbit) {
            ++_current.turns;
            // The turn is over: whatever was planned for it is done (a finger still down is let go
            // of first).
            _mode = Mode::Idle;
            _plan.valid = false;
        }
    } else if (!_sawGameOver) {
        // Frames and score are taken once, on the first frame of the game over, so the pause
        // before the replay tap does not lengthen the round.
        _sawGameOver = true;
        _gameOverFrame = frame;
        _current.frames = frame - _roundStartFrame;
        _current.score = (int)round.getDisplayedScore();
    }
    _lastState = state;
}

// Called by watchRound for a round started with a tap, and by decide for one found already
// running.
void BotPlayer::beginRound(int frame) {
    _current = RoundReport{};
    _current.round = (int)_rounds.size() + 1;
    _current.seed = _options.seed;
    _inRound = true;
    _sawGameOver = false;
    _roundStartFrame = frame;
    _lastState = GameState::Orbit;
    _lastLives = -1;
    _mode = Mode::Idle;
    _plan.valid = false;
}

void BotPlayer::endRound(GameScene*) {
    // Read before the push_back, so room that _rounds takes for this entry is not in the figure.
    _current.heapBytes = liveHeapBytes();
    _rounds.push_back(_current);
    writeReportLine(_current);
    _inRound = false;
    if ((int)_rounds.size() >= _options.rounds) _finished = true;
}

void BotPlayer::writeReportLine(const RoundReport& r) {
    if (!_report) return;
    // Flushing after each row hands finished rounds to the system even if the run is cut short. A
    // failure is logged once, but later rows are still tried.
    if (std::fprintf(_report, "%s\n", reportLine(r).c_str()) < 0 || std::fflush(_report) != 0) {
        if (_reportOk) ENG_ERROR("bot report %s: cannot be written", _options.reportFile.c_str());
        _reportOk = false;
    }
}

// --- what to touch -------------------------------------------------------------------------------

void BotPlayer::decide(GameScene* scene, int frame) {
    if (OverlayManager::getInstance()->getNumberOfStackedOverlays() > 0) {
        // A dialog over the game (the rating prompt): the back key closes it.
        if (frame >= _waitUntil) {
            _pending.push_back({frame, makeEvent(eng::ScriptEvent::Kind::Back, {}, 0)});
            _waitUntil = frame + kNavigationPause;
        }
        return;
    }
    if (!scene->isInGame()) {
        if (frame < _waitUntil || !scene->getTitleMenu() || !settled(scene->getTitleMenu())) return;
        eng::Sprite* play = scene->getTitleMenu()->getPlayIcon();
        tap(frame, scene->getTitleMenu()->convertToWorldSpace(play->getPosition()));
        _waitUntil = frame + kNavigationPause;
        // If the first tap does not take, play is tapped again 30 frames later. The start stays at
        // the first tap: with taps at 200 and 230 the round counts from 200.
        if (!_inRound && !_roundStartPending) {
            _roundStartPending = true;
            _startTapFrame = frame;
        }
        return;
    }
    if (!settled(scene->getGameLayer())) return;
    if (scene->isGameOver()) {
        if (_fingerDown[kMain]) touch(frame, eng::ScriptEvent::Kind::TouchUp, trackpadPoint(scene), kMain);
        holdForward(scene, frame, false);
        // endRound clears _inRound, so this return also prevents a second tap on replay while the
        // board is restarting.
        if (!_inRound || !_sawGameOver || frame < _gameOverFrame + kGameOverPause) return;
        endRound(scene);
        if (_finished) return;
        tap(frame, scene->getControlPoint(GameScene::Control::Replay));
        _roundStartPending = true;
        _startTapFrame = frame;
        return;
    }
    if (scene->isPaused()) {
        // A round saved and restored paused: the play button resumes it.
        if (frame < _waitUntil) return;
        tap(frame, scene->getControlPoint(GameScene::Control::Play));
        _waitUntil = frame + kNavigationPause;
        return;
    }
    if (!_inRound) {
        if (_roundStartPending) return;
        // A running round that no tap here has started, such as a restored one, is counted from
        // this frame.
        beginRound(frame);
    }
    play(scene, frame);
}

void BotPlayer::play(GameScene* scene, int frame) {
    GameField* field = scene->getGameField();
    const int state = field->gameState;
    const eng::Vec2 pad = trackpadPoint(scene);

    switch (_mode) {
    case Mode::Idle: {
        // A finger left down from the turn before is lifted first, in a frame of its own, since
        // the launch needs a fresh press.
        if (_fingerDown[kMain]) {
            touch(frame, eng::ScriptEvent::Kind::TouchUp, pad, kMain);
            return;
        }
        if (state == GameState::Flight) {
            // A flight nobody here launched (a restored round): let it end, quickly.
            _mode = Mode::Flying;
            _plan.valid = false;
            return;
        }
        if (state != GameState::Orbit) return;
        // The front of this list is read below, so it must not be empty.
        if (field->flyingItems.empty()) return;
        for (const GameItem* item : field->flyingItems)
            if (item->impulse == eng::Vec2::ZERO) return; // just spawned: not orbiting yet
        if (!(field->elapsedTime > field->launchBlockedUntil)) return;
        // The flyers are no longer the ones the plan was made for.
        if (_plan.valid && _plan.signature != flyerSignature(field)) _plan.valid = false;
        if (!_plan.valid) {
            makePlan(scene);
            // With no earlier distance to compare with, the first look at a new plan cannot be
            // taken for having passed the launch point.
            _lastRemaining = -1;
            if (!_plan.valid) return;
        }
        // Steps the first flyer still has to orbit. Adding kLap keeps the difference from going
        // negative across the end of the lap: from index 46 to index 2 it is (2 - 46 + 48) % 48 =
        // 4.
        const int remaining = (lapIndex(field, _plan.launchCells[0]) -
                               lapIndex(field, field->flyingItems.front()->gridPos) + kLap) %
                              kLap;
        // The distance shrinks while the flyers approach and jumps from 0 to 47 once they are
        // past.
        if (_lastRemaining >= 0 && remaining > _lastRemaining) {
            // The launch point went by (a launch was blocked when it came): plan again.
            _plan.valid = false;
            return;
        }
        _lastRemaining = remaining;
        std::vector<eng::Vec2> cells;
        if (remaining == 0 && launchCellsNow(field, cells) && cells == _plan.launchCells) {
            // Fast-forward can still be held from the last flight. It is let go first and the
            // launch waits for the next frame; if the flyers have moved on by then, the turn is
            // planned again.
            if (_fingerDown[kForward]) {
                holdForward(scene, frame, false);
                return;
            }
            tap(frame, pad);
            ++_current.launches;
            _mode = Mode::Launching;
            _modeFrame = frame;
            _flightMatched = 0;
            return;
        }
        holdForward(scene, frame, remaining >= kForwardFromSteps);
        return;
    }
    case Mode::Launching:
        if (state == GameState::Flight) {
            _mode = Mode::Flying;
        } else if (state == GameState::Orbit && frame - _modeFrame > 60) {
            // The launch did not take: plan the turn again.
            _mode = Mode::Idle;
            _plan.valid = false;
        }
        return;
    case Mode::Flying: {
        if (state != GameState::Flight) return;
        // With no halt to time, the rest of the flight can run fast.
        if (!_plan.valid || _plan.haltAfter < 0) {
            holdForward(scene, frame, true);
            return;
        }
        const std::vector<eng::Vec2> now = flyingCells(field);
        // The search starts at the last match and goes forward only. Frames within one step find
        // the same entry again, and steps that fell between two frames are passed over.
        size_t s = _flightMatched;
        // The plan's flight runs up to the halt, the halt's step the last.
        while (s < _plan.flight.size() && _plan.flight[s] != now)
            ++s;
        if (s >= _plan.flight.size()) {
            // The flight went otherwise than foreseen: no halt, it ends by itself.
            _plan.valid = false;
            return;
        }
        _flightMatched = s;
        if ((int)s == _plan.haltAfter) {
            // The press alone asks for the halt; the finger stays down until Halted releases it or
            // turns it into a swipe.
            touch(frame, eng::ScriptEvent::Kind::TouchDown, pad, kMain);
            ++_current.halts;
            _modeFrame = frame;
            _mode = Mode::Halted;
        }
        return;
    }
    case Mode::Halted: {
        // Wait until the board has frozen the flyers (at the end of its step), then let go.
        bool frozen = state == GameState::HaltRequested;
        for (const GameItem* item : field->flyingItems)
            if (item->impulse != eng::Vec2::ZERO) frozen = false;
        // The turn can end before the flyers freeze; the finger is then released without a swipe,
        // as it also is when 40 frames pass without a freeze.
        const bool over = state == GameState::Orbit || state == GameState::TurnEndRequested;
        if (!frozen && !over && frame - _modeFrame < 40) return;
        if (_plan.swipe >= 0 && frozen) {
            const eng::Vec2 end = pad + kSwipeDirections[_plan.swipe] * kSwipeLength;
            // The drag and the release go out in separate frames, so the finger has moved before
            // it lifts.
            touch(frame, eng::ScriptEvent::Kind::TouchMove, end, kMain);
            touch(frame + 1, eng::ScriptEvent::Kind::TouchUp, end, kMain);
            ++_current.swipes;
        } else {
            touch(frame, eng::ScriptEvent::Kind::TouchUp, pad, kMain);
        }
        _mode = Mode::Finishing;
        return;
    }
    case Mode::Finishing:
        // Speeds up what still flies after a swipe. The way out of this mode is watchRound, when
        // the board is back in orbit.
        if (state == GameState::Flight) holdForward(scene, frame, true);
        return;
    }
}

// --- planning ------------------------------------------------------------------------------------

uint64_t BotPlayer::flyerSignature(const GameField* field) const {
    // Mixes type, colour and number of the flyers in list order and leaves out their positions. A
    // plan thus outlives the orbiting but lapses when a flyer is added, removed or changed.
    uint64_t h = 1469598103934665603ull;
    for (const GameItem* item : field->flyingItems) {
        h = (h ^ (uint64_t)(item->type * 8 + item->colorID + 1)) * 1099511628211ull;
    }
    return h ^ field->flyingItems.size();
}

bool BotPlayer::launchCellsNow(const GameField* field, std::vector<eng::Vec2>& cells) const {
    // The cells the board takes as the launch cells of a touch now: where each item is drawn,
    // nudged along its way; only while each is drawn on the cell it is moving into.
    const float cs = field->getCellSize();
    cells.clear();
    for (const GameItem* item : field->flyingItems) {
        // The nudge is a twentieth of a cell. On the rim it may point past the edge, which the
        // clamping below brings back onto the board.
        eng::Vec2 c = field->getGridPosForPoint(item->getPosition() + item->impulse * cs * 0.05f);
        c.x = std::clamp(c.x, 0.f, field->gridSize.x - 1);
        c.y = std::clamp(c.y, 0.f, field->gridSize.y - 1);
        // `cells` is only partly filled in this case, so the result has to be checked before it is
        // used.
        if (c != item->gridPos) return false;
        cells.push_back(c);
    }
    return true;
}

// In the order of flyingItems, which makePlan also uses when it adds flyers to its copy. The
// comparison with the planned flight depends on the two orders agreeing.
std::vector<eng::Vec2> BotPlayer::flyingCells(const GameField* field) const {
    std::vector<eng::Vec2> cells;
    for (const GameItem* item : field->flyingItems)
        cells.push_back(item->gridPos);
    return cells;
}

double BotPlayer::noise() {
    // The shift leaves at most 53 bits, which a double holds exactly; dividing by 2^53 gives a
    // value from 0 up to but not including 1, then scaled by kNoise.
    return kNoise * (double)(_random() >> 11) * (1.0 / 9007199254740992.0);
}

// Tries four waiting times and, for each, a flight left alone, a halt after each step and, if
// allowed, a swipe in four directions after each halt. The plan is cleared first, so an early
// return leaves none and Idle tries again on a later frame.
void BotPlayer::makePlan(GameScene* scene) {
    GameField* field = scene->getGameField();
    _plan = Plan{};
    BotBoard resting;
    if (!resting.readField(*field)) return;
    const RoundState round = scene->getRoundState();
    const int lives = round.lives;
    const bool canSwipe = !scene->areGravityWavesDisabled() && round.gravityWaves > 0;
    const auto& rim = field->outline;

    struct Launch {
        int type, colour, index;
        eng::Vec2 last;
    };
    std::vector<Launch> items;
    for (const GameItem* item : field->flyingItems) {
        // The launch positions are worked out along the rim, so a flyer anywhere else means no
        // plan this time.
        if (!BotBoard::isRim((int)item->gridPos.x, (int)item->gridPos.y)) return;
        items.push_back({item->type, item->colorID, lapIndex(field, item->gridPos), item->lastGridPos});
    }
    if (items.empty() || (int)items.size() > BotBoard::kMaxFlyers) return;

    Plan best;
    // Lets the first ending judged win, however bad it is.
    best.value = -std::numeric_limits<double>::infinity();
    // A round to be thrown away ends soonest with planets lost on the rim.
    // Never during a lesson: the tutorial is played through (and some lessons give lost lives back).
    const bool lesson = scene->getTutorialStep() < 4 || scene->getTutorialStep() == 5;
    const bool throwing = _options.turnsPerRound > 0 && _current.turns >= _options.turnsPerRound && !lesson;
    auto consider = [&](const BotBoard& end, int wait, int haltAfter, int swipe,
                        const std::vector<std::vector<eng::Vec2>>& flight) {
        // When a round is being thrown away, 1,000 per lost planet drowns out the noise and the
        // costs, so losses alone decide.
        double value = throwing ? 1000.0 * end.outcome().planetsLost : end.evaluate(lives);
        value += noise() - kWaitCostPerStep * wait - (swipe >= 0 ? kSwipeCost : 0);
        if (value <= best.value) return;
        best.value = value;
        best.waitSteps = wait;
        best.haltAfter = haltAfter;
        best.swipe = swipe;
        // Copies the flight as recorded so far, which makes the halt's step its last entry.
        best.flight = flight;
        best.valid = true;
    };

    std::vector<std::vector<eng::Vec2>> flight;
    for (int wait = 0; wait < kMaxWait; ++wait) {
        BotBoard board = resting;
        std::vector<eng::Vec2> launchCells;
        bool ok = true;
        for (const Launch& l : items) {
            // Wraps past the end of the lap: index 47 with a wait of 3 is cell 50 % 48 = 2. The
            // last cell is the one before it, except without a wait, where the item's real last
            // cell is known.
            const eng::Vec2 cell = rim[(size_t)((l.index + wait) % kLap)];
            const eng::Vec2 last = wait == 0 ? l.last : rim[(size_t)((l.index + wait - 1) % kLap)];
            ok =
                ok && board.addLaunched(l.type, l.colour, (int)cell.x, (int)cell.y, (int)last.x, (int)last.y);
            launchCells.push_back(cell);
        }
        if (!ok) continue;
        flight.clear();
        auto cellsOf = [](const BotBoard& b) {
            std::vector<eng::Vec2> cells;
            for (int i = 0; i < b.flyerCount(); ++i)
                cells.emplace_back((float)b.flyer(i).x, (float)b.flyer(i).y);
            return cells;
        };
        // Entry 0 holds the launch cells, so entry s shows the flyers after s steps and haltAfter
        // can serve as an index.
        flight.push_back(cellsOf(board));
        for (int s = 1; s <= 40; ++s) {
            const bool flying = board.flightStep();
            if (!flying) {
                // Endings are played out on copies, because `board` itself has to fly on for the
                // later halts.
                BotBoard end = board;
                end.endTurn();
                consider(end, wait, -1, -1, flight);
                break;
            }
            flight.push_back(cellsOf(board));
            // One frozen copy serves both the plain halt and the four swipes from the same step.
            BotBoard halted = board;
            halted.halt();
            {
                BotBoard end = halted;
                end.endTurn();
                consider(end, wait, s, -1, flight);
            }
            if (!canSwipe) continue;
            for (int d = 0; d < 4; ++d) {
                BotBoard end = halted;
                end.redirect((int)kSwipeDirections[d].x, (int)kSwipeDirections[d].y);
                end.flyOut();
                // Flyers still moving after flyOut's 40 steps leave no settled board to judge, so
                // this swipe is passed over.
                if (end.hasFlying()) continue;
                end.endTurn();
                consider(end, wait, s, d, flight);
            }
        }
        // consider does not get the launch cells, so they are stored here whenever the best plan
        // so far came from this wait.
        if (best.valid && best.waitSteps == wait) best.launchCells = launchCells;
    }
    if (!best.valid) return;
    // Idle compares this with the flyers on the board before it follows the plan.
    best.signature = flyerSignature(field);
    _plan = best;
}

} // namespace bot
