#include "scene/RoundRecorder.h"

#include "Classes/Data/EventCollector.h"
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Game/GameField.h"
#include "engine/base/Log.h"
#include "engine/base/RandomSeed.h"
#include "engine/base/Singletons.h"
#include "engine/core/Director.h"
#include "engine/store/FileUtils.h"
#include "engine/store/UserDefault.h"
#include "vnd/Share.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

RoundRecorder* RoundRecorder::_instance = nullptr;

namespace {

// Every setting a round's rules, random draws or screens read: the start bonuses (unlocked items,
// the previous score, active cosmic events and their games), the lessons, the found objects, the
// notices already shown, the rating prompt and the sound switch. The unfinished-game flag is left
// out: a replay of a restored round restores it from its own start entries, never from the file.
// A key added to SettingsKeys.h goes into these lists or into the recorder test's list of keys left
// out; the test fails until it is in one of them. The order is that of the replays written so far.
std::vector<BoolSetting> boolSettings() {
    std::vector<BoolSetting> list = {
        keys::kSoundDeactivated,  keys::kGamecenterDeactivated, keys::kFirstStartDone,
        keys::kAppRated,          keys::kAppRatedMessageShown,  keys::kSupernovaUnlocked,
        keys::kBlackholeUnlocked, keys::kGammarayUnlocked,      keys::kFirstHandCollected};
    for (int i = 0; i < 6; ++i)
        list.push_back(keys::unlockedItem(i));
    for (int i = 0; i < 9; ++i)
        list.push_back(keys::objectUnlocked(i));
    return list;
}

std::vector<IntSetting> intSettings() {
    return {keys::kHighScore,    keys::kHighPhase,         keys::kPreviousScore,
            keys::kTutorialStep, keys::kEventPointBalance, keys::kEventCurrentId};
}

std::vector<StringSetting> stringSettings() {
    return {keys::kEventActiveEvents};
}

std::string idList(const std::vector<int>& ids) {
    std::string out;
    for (int id : ids)
        out += std::to_string(id) + ",";
    return out;
}

std::vector<int> parseIdList(const std::string& text) {
    std::vector<int> ids;
    const char* p = text.c_str();
    while (*p) {
        char* end = nullptr;
        const long id = std::strtol(p, &end, 10);
        if (end == p || *end != ',') break;
        if (id >= 0 && id < 1000) ids.push_back((int)id);
        p = end + 1;
    }
    return ids;
}

// The scene's clock and its last touch's time, "clock,touch": two finite times of at least 0 that
// a float holds, and nothing else.
bool parseClocks(const std::string& text, float& clock, float& touch) {
    double values[2] = {0, 0};
    const char* p = text.c_str();
    for (int i = 0; i < 2; ++i) {
        char* end = nullptr;
        values[i] = std::strtod(p, &end);
        if (end == p || *end != (i == 0 ? ',' : '\0')) return false;
        if (!std::isfinite(values[i]) || values[i] < 0 || values[i] > 1e9) return false;
        p = end + 1;
    }
    clock = static_cast<float>(values[0]);
    touch = static_cast<float>(values[1]);
    return true;
}

// A board slide part way, "boardX,boardY,menuX,menuY,seconds": four finite places and the seconds
// it ran (at least 0, under a minute), and nothing else.
bool parseSlide(const std::string& text, BoardSlide& slide) {
    double values[5] = {0, 0, 0, 0, 0};
    const char* p = text.c_str();
    for (int i = 0; i < 5; ++i) {
        char* end = nullptr;
        values[i] = std::strtod(p, &end);
        if (end == p || *end != (i < 4 ? ',' : '\0')) return false;
        if (!std::isfinite(values[i]) || std::fabs(values[i]) > 1e6) return false;
        p = end + 1;
    }
    if (values[4] < 0 || values[4] > 60) return false;
    slide.boardX = static_cast<float>(values[0]);
    slide.boardY = static_cast<float>(values[1]);
    slide.menuX = static_cast<float>(values[2]);
    slide.menuY = static_cast<float>(values[3]);
    slide.elapsed = values[4];
    return true;
}

std::string writablePath(const char* name) {
    return eng::FileUtils::getInstance()->getWritablePath() + name;
}

} // namespace

RoundRecorder* RoundRecorder::getInstance() {
    return eng::Singletons::get(_instance);
}

// ---- the app core ------------------------------------------------------------------------------

void RoundRecorder::frameBegins(int frame) {
    _appFrame = frame;
    _stepped = false;
    _leaving = false;
}

void RoundRecorder::inputEvent(int frame, const eng::InputRecord& in) {
    using In = eng::InputRecord::Kind;
    // Going to the background cancels every finger that is down, right after it is told; the
    // replay's background event does that again.
    const bool leavingCancel = in.kind == In::TouchCancel && _leaving;
    _leaving = in.kind == In::Background || leavingCancel;
    if (!_recording || leavingCancel) return;
    using Out = replay::Event::Kind;
    replay::Event e;
    e.frame = frame - _firstFrame;
    switch (in.kind) {
    case In::TouchDown:
    case In::TouchMove:
    case In::TouchUp:
        e.kind = in.kind == In::TouchDown   ? Out::TouchDown
                 : in.kind == In::TouchMove ? Out::TouchMove
                                            : Out::TouchUp;
        e.x = in.x;
        e.y = in.y;
        e.id = in.touchId;
        break;
    case In::TouchCancel:
        // The platform took the touch over: the finger is no longer down, and the board and the
        // fast-forward button let go of it, which changes the round's pace.
        e.kind = Out::TouchCancel;
        e.id = in.touchId;
        break;
    case In::KeyDown:
    case In::KeyUp:
        // Every key as pressed and released (a script's back key is the two in one frame).
        e.kind = in.kind == In::KeyDown ? Out::KeyDown : Out::KeyUp;
        e.id = static_cast<int>(in.key);
        break;
    case In::Background:
        e.kind = Out::Background;
        break;
    case In::Foreground:
        e.kind = Out::Foreground;
        break;
    }
    if (e.frame < 0) return;
    _round.events.push_back(e);
}

void RoundRecorder::frameStepping(int frame, double dt) {
    (void)frame;
    _stepped = true;
    if (!_recording) return;
    // The fixed step is stored as 0; a measured frame (whole microseconds already) as itself.
    constexpr double kFixedStep = 1.0 / 60.0;
    _round.frameMicros.push_back(dt == kFixedStep ? 0u : static_cast<uint32_t>(std::llround(dt * 1e6)));
}

// ---- the scene ---------------------------------------------------------------------------------

void RoundRecorder::roundStarts(bool fromMenu, const std::string& menuState, double boardClock) {
    begin(fromMenu ? "menu" : "board", menuState, boardClock);
}

void RoundRecorder::roundResumes(const Resumed& resumed) {
    begin("saved", resumed.menuState, resumed.boardClock);
    _round.start.emplace_back(kSavedGameEntry, resumed.savedGame);
    _round.start.emplace_back(kSavedTallyEntry, resumed.tally);
    char clocks[96];
    std::snprintf(clocks, sizeof clocks, "%a,%a", static_cast<double>(resumed.sceneClock),
                  static_cast<double>(resumed.touchTime));
    _round.start.emplace_back(kSceneClockEntry, clocks);
    if (resumed.slide) {
        const BoardSlide& slide = *resumed.slide;
        char text[160];
        std::snprintf(text, sizeof text, "%a,%a,%a,%a,%a", static_cast<double>(slide.boardX),
                      static_cast<double>(slide.boardY), static_cast<double>(slide.menuX),
                      static_cast<double>(slide.menuY), slide.elapsed);
        _round.start.emplace_back(kBoardSlideEntry, text);
    }
    if (resumed.kind == RoundKind::Daily || resumed.kind == RoundKind::Practice) {
        _round.kind = resumed.kind;
        _round.day = resumed.day;
    }
}

void RoundRecorder::begin(const char* how, const std::string& menuState, double boardClock) {
    if (_hasStartState) {
        eng::RandomSeed::setState(_startState);
        _hasStartState = false;
    }
    // Keeps the vectors' room from round to round: a long round grows them once.
    _round.events.clear();
    _round.frameMicros.clear();
    _round.turns.clear();
    _round.start = settingsSnapshot();
    _round.start.emplace_back(kStartEntry, how);
    _round.start.emplace_back(kMenuEntry, menuState);
    EventCollector* events = EventCollector::getInstance();
    _round.start.emplace_back(kEndingEventsEntry, idList(events->_endingEvents));
    _round.start.emplace_back(kStartedEventsEntry, idList(events->_startedEvents));
    char clock[48];
    std::snprintf(clock, sizeof clock, "%a", boardClock);
    _round.start.emplace_back(kClockEntry, clock);
    const eng::Size view = eng::Director::getInstance()->getWinSize();
    char size[48];
    std::snprintf(size, sizeof size, "%dx%d", (int)std::lround(view.width), (int)std::lround(view.height));
    _round.start.emplace_back(kViewEntry, size);
    // A round that starts before a lesson is done is a lesson; the daily and practice rounds say
    // so themselves once they exist (with their day).
    _round.kind = keys::kTutorialStep.get() < 4 ? RoundKind::Lesson : RoundKind::Normal;
    _round.day.clear();
    _round.finalScore = 0;
    _lastKept = false;
    eng::RandomSeed::getState(_round.randomState);
    // A round started while the current frame's events are delivered steps first in this frame.
    _firstFrame = _stepped ? _appFrame + 1 : _appFrame;
    _recording = true;
}

void RoundRecorder::turnEnded(const GameField& board) {
    if (!_recording) return;
    replay::TurnCheck check;
    check.turn = (int)_round.turns.size() + 1;
    check.frame = std::max(0, (int)_round.frameMicros.size() - 1);
    check.boardHash = board.stateHash();
    _round.turns.push_back(check);
    if (onTurnEnded) onTurnEnded(check);
}

void RoundRecorder::roundOver(int score, RoundKind kind, const std::string& day, bool newRecord,
                              bool dailyResult) {
    if (!_recording) return;
    _recording = false;
    _round.finalScore = score;
    // What the scene played the round as; a normal round begun before the lessons were done is a
    // lesson.
    if (kind == RoundKind::Daily || kind == RoundKind::Practice) {
        _round.kind = kind;
        _round.day = day;
    } else if (kind == RoundKind::Lesson) {
        _round.kind = RoundKind::Lesson;
    }
    // One encoding, written to each file that keeps this round. A round not kept (a replay being
    // watched) goes to no file at all: the archive is of the rounds played in this run.
    std::vector<uint8_t> bytes;
    if (_keeping) bytes = encodeReplay(_round);
    if (_keeping) {
        // After the round's records are committed: a kill between the two leaves the records and
        // the previous replays, each whole.
        _lastKept = writeReplay(bytes, writablePath(kLastReplayFile));
        if (!_lastKept) ENG_WARN("the last round's replay could not be kept");
        if (newRecord && _round.kind == RoundKind::Normal &&
            !writeReplay(bytes, writablePath(kBestReplayFile)))
            ENG_WARN("the best round's replay could not be kept");
        if (dailyResult && _round.kind == RoundKind::Daily &&
            !writeReplay(bytes, writablePath(dailyReplayFile(day).c_str())))
            ENG_WARN("the daily round's replay could not be kept");
    }
    if (_keeping && !_archiveFolder.empty()) {
        char name[32];
        std::snprintf(name, sizeof name, "/round-%04d.lmr", ++_archived);
        if (!writeReplay(bytes, _archiveFolder + name)) ENG_WARN("replay %s could not be written", name + 1);
    }
    if (onRoundOver) onRoundOver(score);
}

std::string RoundRecorder::dailyReplayFile(const std::string& day) {
    return replay::dailyFile(day);
}

void RoundRecorder::abandon() {
    _recording = false;
    _lastKept = false;
}

bool RoundRecorder::exportLastRound() {
    if (!_lastKept || _recording) return false;
    return vnd::Share::exportFile(writablePath(kLastReplayFile), replay::exportName(_round));
}

void RoundRecorder::setStartState(const uint16_t state[3]) {
    for (int i = 0; i < 3; ++i)
        _startState[i] = state[i];
    _hasStartState = true;
}

bool RoundRecorder::recordedView(const replay::Replay& r, int& width, int& height) {
    const auto text = r.startValue(kViewEntry);
    if (!text) return false;
    int w = 0, h = 0, used = 0;
    if (std::sscanf(text->c_str(), "%5dx%5d%n", &w, &h, &used) != 2 || used != (int)text->size() || w < 1 ||
        h < 1)
        return false;
    width = w;
    height = h;
    return true;
}

bool RoundRecorder::fitsView(const replay::Replay& r, float width, float height, std::string& error) {
    int w = 0, h = 0;
    if (!recordedView(r, w, h)) return true;
    const int here[2] = {(int)std::lround(width), (int)std::lround(height)};
    if (w == here[0] && h == here[1]) return true;
    error = "it was played in a " + std::to_string(w) + " x " + std::to_string(h) + " window, not " +
            std::to_string(here[0]) + " x " + std::to_string(here[1]);
    return false;
}

// ---- a round restored from the saved game --------------------------------------------------------

bool RoundRecorder::resumesSavedGame(const replay::Replay& r) {
    const auto how = r.startValue(kStartEntry);
    return how && *how == "saved";
}

bool RoundRecorder::readResumed(const replay::Replay& r, const SavedGame::Limits& limits, ResumedRound& out,
                                std::string& error) {
    const auto text = r.startValue(kSavedGameEntry);
    if (!text) {
        error = "the saved game it resumes from is missing";
        return false;
    }
    SavedGame saved;
    std::string why;
    if (!SavedGame::decode(*text, limits, saved, why)) {
        error = "its saved game: " + why;
        return false;
    }
    ResumedRound resumed;
    resumed.round = saved.toRound();
    // As the game reads the tally beside a saved round: a damaged one counts from nothing.
    resumed.round.tally = SavedGame::decodeTally(r.startValue(kSavedTallyEntry).value_or(""));
    const auto clocks = r.startValue(kSceneClockEntry);
    if (!clocks || !parseClocks(*clocks, resumed.sceneClock, resumed.touchTime)) {
        error = "its saved game's scene clock is not two times";
        return false;
    }
    if (const auto slide = r.startValue(kBoardSlideEntry)) {
        BoardSlide parsed;
        if (!parseSlide(*slide, parsed)) {
            error = "its board slide is not four places and a time";
            return false;
        }
        resumed.slide = parsed;
    }
    out = std::move(resumed);
    return true;
}

bool RoundRecorder::checkResumed(const replay::Replay& r, std::string& error) {
    if (!resumesSavedGame(r)) return true;
    // Whether the values fit the board is for the scene to say once the board is there.
    constexpr int kWide = 1 << 30;
    SavedGame::Limits any;
    any.outlineSize = kWide;
    any.gridSize = kWide;
    any.minLives = -kWide;
    any.maxLives = kWide;
    any.maxGravityWaves = kWide;
    any.phaseCount = kWide;
    ResumedRound ignored;
    if (readResumed(r, any, ignored, error)) return true;
    error = "damaged (" + error + ")";
    return false;
}

// ---- settings ----------------------------------------------------------------------------------

std::vector<std::pair<std::string, std::string>> RoundRecorder::settingsSnapshot() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const BoolSetting& s : boolSettings())
        out.emplace_back(s.key, s.get() ? "b:1" : "b:0");
    for (const IntSetting& s : intSettings())
        out.emplace_back(s.key, "i:" + std::to_string(s.get()));
    for (const StringSetting& s : stringSettings())
        out.emplace_back(s.key, "s:" + s.get());
    return out;
}

void RoundRecorder::applySettings(const replay::Replay& r) {
    for (const BoolSetting& s : boolSettings())
        if (auto v = r.startValue(s.key); v && v->size() == 3 && v->rfind("b:", 0) == 0) s.set(*v == "b:1");
    for (const IntSetting& s : intSettings())
        if (auto v = r.startValue(s.key); v && v->rfind("i:", 0) == 0) s.set(std::atoi(v->c_str() + 2));
    for (const StringSetting& s : stringSettings())
        if (auto v = r.startValue(s.key); v && v->rfind("s:", 0) == 0) s.set(v->substr(2));
    keys::kHasUnfinishedGame.set(false);
    // The rating prompt belongs to a launch, not to a round: the replay's own launch shows none.
    keys::kAppRatedMessageShown.set(true);
    eng::UserDefault::getInstance()->flush();
}

void RoundRecorder::applyMemoryState(const replay::Replay& r) {
    EventCollector* events = EventCollector::getInstance();
    if (auto v = r.startValue(kEndingEventsEntry)) events->_endingEvents = parseIdList(*v);
    if (auto v = r.startValue(kStartedEventsEntry)) events->_startedEvents = parseIdList(*v);
}

std::vector<uint8_t> RoundRecorder::encodeReplay(const replay::Replay& r) {
    std::string error;
    std::vector<uint8_t> bytes = replay::encode(r, &error);
    if (bytes.empty()) ENG_WARN("replay of this round: %s", error.c_str());
    return bytes;
}

bool RoundRecorder::writeReplay(const std::vector<uint8_t>& bytes, const std::string& path) {
    return !bytes.empty() && eng::FileUtils::getInstance()->writeDataToFile(bytes, path);
}
