#include "scene/ReplayWatch.h"

#include "Classes/Data/EventCollector.h"
#include "Classes/Data/ObjectsCollector.h"
#include "Classes/Data/SettingsKeys.h"
#include "engine/base/Log.h"
#include "engine/base/Singletons.h"
#include "engine/core/Director.h"
#include "engine/store/UserDefault.h"
#include "scene/GameScene.h"
#include "scene/ReplayPlayer.h"
#include "scene/ReplayWatchView.h"
#include "scene/RoundRecorder.h"
#include "screens/StatisticsOverlay.h"
#include "screens/TitleMenuView.h"
#include "ui/MessageOverlay.h"
#include "ui/OverlayManager.h"
#include "vnd/GameCenter.h"

#include <algorithm>
#include <cstdio>

ReplayWatch* ReplayWatch::_instance = nullptr;

namespace {

// The events that belong to a finger.
bool isTouch(eng::ScriptEvent::Kind kind) {
    using Kind = eng::ScriptEvent::Kind;
    return kind == Kind::TouchDown || kind == Kind::TouchMove || kind == Kind::TouchUp ||
           kind == Kind::TouchCancel;
}

// The cosmic events' bookkeeping that lives only in memory, kept across a watch.
struct MemoryEvents {
    std::vector<int> ending, started;
};
MemoryEvents g_keptEvents;

// The progression tables that hold what they read from the store: read again from it.
void reloadTables() {
    EventCollector::getInstance()->init();
    ObjectsCollector::getInstance()->init();
}

} // namespace

ReplayWatch* ReplayWatch::getInstance() {
    return eng::Singletons::get(_instance);
}

ReplayWatch::~ReplayWatch() {
    // Torn down with the application: nothing of the watched round may stay in force.
    if (_phase != Phase::Idle) {
        _player.reset();
        eng::UserDefault::getInstance()->endOverlay();
        vnd::GameCenter::getInstance()->setSilenced(false);
    }
}

bool ReplayWatch::begin(GameScene* scene, const std::string& path, std::string& error) {
    error.clear();
    if (_phase != Phase::Idle || !scene || !scene->getTitleMenu() || !scene->getGameField()) return false;
    std::optional<replay::Replay> recorded = ReplayPlayer::readFile(path, error);
    if (!recorded) return false;
    const eng::Size view = eng::Director::getInstance()->getWinSize();
    if (!RoundRecorder::fitsView(*recorded, view.width, view.height, error)) return false;
    _scene = scene;
    _recordedScore = recorded->finalScore;
    _recordedTurns = (int)recorded->turns.size();

    // What the player has is written before the replay's settings go on top of it, in memory.
    eng::UserDefault* store = eng::UserDefault::getInstance();
    store->flush();
    store->beginOverlay();
    // Without the overlay the replay's settings would be the player's: no watch then.
    if (!store->hasOverlay()) {
        error = "the settings cannot be kept apart while it plays";
        return false;
    }
    vnd::GameCenter::getInstance()->setSilenced(true);
    EventCollector* events = EventCollector::getInstance();
    g_keptEvents = {events->_endingEvents, events->_startedEvents};
    scene->beginWatching();
    RoundRecorder::applySettings(*recorded);
    // The day's result is the watched round itself: the player's store holds it already, and a
    // round that found it there would end as the day's practice.
    if (recorded->kind == RoundKind::Daily) store->deleteValueForKey(keys::dailyResult(recorded->day).key);
    reloadTables();

    // The statistics screen goes at once: sliding out over the slide to the board it would draw
    // both screens in the same frames.
    OverlayManager::getInstance()->closeOverlayWithTag(TitleMenuView::kStatisticsTag, false);
    _player = std::make_unique<ReplayPlayer>(std::move(*recorded));
    _paused = false;
    _speed = 1;
    _stoppedForMismatch = false;
    _fingersDown.clear();
    _recordedLeavings = 0;
    _view = ReplayWatchView::create(this);
    if (_view) scene->addChild(_view, ReplayWatchView::kLocalZ);
    _phase = Phase::Watching;
    ENG_LOG("watching the replay %s", path.c_str());
    return true;
}

bool ReplayWatch::setSpeed(int speed) {
    if (std::find(std::begin(kSpeeds), std::end(kSpeeds), speed) == std::end(kSpeeds)) return false;
    _speed = speed;
    if (_view) _view->refresh();
    return true;
}

void ReplayWatch::nextSpeed() {
    const int* at = std::find(std::begin(kSpeeds), std::end(kSpeeds), _speed);
    setSpeed(at == std::end(kSpeeds) || at + 1 == std::end(kSpeeds) ? kSpeeds[0] : at[1]);
}

void ReplayWatch::applicationLeaves() {
    if (_recordedLeavings == 0) leave();
}

void ReplayWatch::leave() {
    if (_phase == Phase::Watching) _phase = Phase::Closing;
}

ReplayWatch::Outcome ReplayWatch::getOutcome() const {
    if (!_player || !_player->isFinished()) return _stoppedForMismatch ? Outcome::Mismatch : Outcome::Playing;
    return _player->getExitCode() == ReplayPlayer::kMatched ? Outcome::Matched : Outcome::Mismatch;
}

int ReplayWatch::getMismatchTurn() const {
    return _player ? _player->getMismatchTurn().value_or(0) : 0;
}

int ReplayWatch::getTurnsChecked() const {
    return _player ? _player->getTurnsChecked() : 0;
}

std::string ReplayWatch::mismatchMessage() const {
    std::string text = ReplayPlayer::kMismatchText;
    if (_player && _player->getMismatchTurn())
        text += " It parts at turn " + std::to_string(*_player->getMismatchTurn()) + ".";
    return text;
}

// ---- the app core ------------------------------------------------------------------------------

int ReplayWatch::stepsForFrame(int) {
    switch (_phase) {
    case Phase::Idle:
        return 1;
    case Phase::Closing:
        // The replay's fingers were let go in the last step; now the player's state comes back.
        if (_fingersDown.empty()) end();
        return 1;
    case Phase::Watching:
        break;
    }
    if (_view) _view->refresh();
    if (_player->isFinished()) {
        // A replay that parts from the game stops there and says so; one that matched stays on
        // its game over until the player leaves.
        if (_player->getExitCode() != ReplayPlayer::kMatched) {
            _stoppedForMismatch = true;
            leave();
        }
        return 1;
    }
    return _paused ? 0 : _speed;
}

void ReplayWatch::eventsForFrame(int frame, std::vector<eng::ScriptEvent>& events) {
    if (_phase == Phase::Closing) {
        for (const auto& [id, at] : _fingersDown) {
            eng::ScriptEvent up;
            up.kind = eng::ScriptEvent::Kind::TouchUp;
            up.touchId = id;
            up.x = at.x;
            up.y = at.y;
            events.push_back(up);
        }
        _fingersDown.clear();
        return;
    }
    if (_phase != Phase::Watching) return;
    const size_t first = events.size();
    _player->eventsForFrame(frame, events);
    for (size_t i = first; i < events.size(); ++i) {
        eng::ScriptEvent& e = events[i];
        if (e.kind == eng::ScriptEvent::Kind::Background) ++_recordedLeavings;
        if (isTouch(e.kind)) e.touchId += kFingerBase;
    }
}

bool ReplayWatch::frameTime(int frame, double& dt) {
    return _phase == Phase::Watching && _player->frameTime(frame, dt);
}

void ReplayWatch::delivered(const eng::ScriptEvent& event, bool fits) {
    if (event.kind == eng::ScriptEvent::Kind::Background && _recordedLeavings > 0) --_recordedLeavings;
    if (_phase != Phase::Watching) return;
    eng::ScriptEvent recorded = event;
    using Kind = eng::ScriptEvent::Kind;
    if (isTouch(event.kind)) {
        recorded.touchId -= kFingerBase;
        const eng::Vec2 at(event.x, event.y);
        if (fits && (event.kind == Kind::TouchUp || event.kind == Kind::TouchCancel))
            _fingersDown.erase(event.touchId);
        else if (fits)
            _fingersDown[event.touchId] = at;
        if (fits && _view) _view->touch(event.kind, event.touchId, at);
    }
    _player->delivered(recorded, fits);
}

bool ReplayWatch::takesKey(eng::EventKeyboard::KeyCode key, bool pressed) {
    // A key pressed during the watch is released to it too, even once the watch has ended.
    if (!pressed && _heldKeys.erase(key) > 0) return true;
    if (_phase == Phase::Idle) return false;
    if (pressed) _heldKeys.insert(key);
    using Key = eng::EventKeyboard::KeyCode;
    if (pressed && key == Key::KEY_BACK) leave();
    if (pressed && key == Key::KEY_SPACE) setPaused(!_paused);
    if (_view) _view->refresh();
    // The player's keys are the watch's: none reaches the round being watched.
    return true;
}

// ---- the end -----------------------------------------------------------------------------------

void ReplayWatch::end() {
    const bool mismatch = _stoppedForMismatch;
    RoundRecorder* recorder = RoundRecorder::getInstance();
    recorder->abandon();
    recorder->setKeeping(true);
    // The player stays until the next watch, so that its outcome can be read; the player's own
    // rounds no longer report to it.
    recorder->onTurnEnded = nullptr;
    recorder->onRoundOver = nullptr;
    if (_view) {
        _view->removeFromParent();
        _view = nullptr;
    }
    const std::string message = mismatch ? mismatchMessage() : std::string();
    if (_player && !_player->isFinished())
        std::printf("replay: left after %d of %zu frames (%d of %d turns checked)\n",
                    _player->getFramesPlayed(), _player->getRecorded().frameMicros.size(),
                    _player->getTurnsChecked(), _recordedTurns);
    if (mismatch) ENG_LOG("replay: %s", message.c_str());
    std::fflush(stdout);
    eng::UserDefault::getInstance()->endOverlay();
    reloadTables();
    EventCollector* events = EventCollector::getInstance();
    events->_endingEvents = g_keptEvents.ending;
    events->_startedEvents = g_keptEvents.started;
    if (_scene) _scene->endWatching();
    vnd::GameCenter::getInstance()->setSilenced(false);
    _phase = Phase::Idle;
    _scene = nullptr;
    if (onLeft) {
        onLeft(mismatch);
        return;
    }
    // The stack shows one overlay at a time: the mismatch's message stands alone over the menu.
    if (!mismatch) {
        if (StatisticsOverlay* stats = StatisticsOverlay::create()) {
            stats->setTag(TitleMenuView::kStatisticsTag);
            OverlayManager::getInstance()->pushBack(stats);
        }
        return;
    }
    _message = Message("Replay", message);
    _message.setOptions({{"OK", Message::kCloseOptionId}});
    if (MessageOverlay* dialog = MessageOverlay::create()) {
        dialog->setMessage(&_message);
        OverlayManager::getInstance()->pushBack(dialog);
    }
}
