// The end of every turn (tutorial bookkeeping, revival, hands) and the game-over screen; the
// share hand-over.
#include "Classes/Data/DailyRound.h"
#include "Classes/Data/EventCollector.h"
#include "Classes/Data/Ranks.h"
#include "Classes/Data/RoundRecords.h"
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/Unlockables.h"
#include "Classes/Game/GameField.h"
#include "engine/action/Action.h"
#include "engine/core/Director.h"
#include "engine/store/UserDefault.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "scene/GameScene.h"
#include "scene/RoundRecorder.h"
#include "scene/ShareImage.h"
#include "managers/SoundManager.h"
#include "ui/StarsUI.h"
#include "vnd/GameCenter.h"
#include "vnd/Links.h"
#include "vnd/Share.h"
#include "vnd/ThemeColor.h"

#include <algorithm>
#include <limits>
#include <string>

namespace {

// Board scores at which hands appear; the last, 2000000, is where the next hand waits once the
// score is past 1000000.
const int kHandThresholds[] = {0,    400,  800,   1400,  2000,  3000,    4500,
                               6000, 8000, 10000, 15000, 20000, 1000000, 2000000};

// The first threshold strictly above the score. A threshold the score has reached would be met
// again at every following turn end, and each would bring another hand. Past the last one no
// further hand comes.
int nextHandThreshold(float score) {
    for (int threshold : kHandThresholds)
        if (static_cast<float>(threshold) > score) return threshold;
    return std::numeric_limits<int>::max();
}

bool isDaily(RoundKind kind) {
    return kind == RoundKind::Daily || kind == RoundKind::Practice;
}

eng::EventDispatcher* dispatcher() {
    return eng::Director::getInstance()->getEventDispatcher();
}

} // namespace

void GameScene::roundEnded() {
    RoundRecorder::getInstance()->turnEnded(*_gameField);
    if (!_isGameOver) ++_tally.turns;
    // Tutorial bookkeeping: lessons 2 and 5 also count turn ends.
    if (_tutorialStep == 2) {
        if (--_tutorialCounter < 1) {
            clearTutorial();
            stopListeningForLessonStops();
            _tutorialAdvance = true;
            displayDoneSprite();
        }
    } else if (_tutorialStep == 5) {
        if (--_tutorialCounter < 1) {
            clearTutorial();
            stopListeningForLessonStops();
            keys::kTutorialStep.set(6);
            eng::UserDefault::getInstance()->flush();
            // No lesson runs any more. Counting on would store 6 again at every later turn end of
            // the round, over a reset of the lessons the player made from the settings meanwhile.
            _tutorialStep = 6;
        }
    }
    if (_tutorialAdvance) {
        showTutorialStep(_tutorialStep + 1);
        _tutorialAdvance = false;
    }

    if (_gameField->getLifes() <= 0 && !_isGameOver) {
        auto* events = EventCollector::getInstance();
        if (_tutorialKeepsLives) {
            _gameField->setLives(4);
        } else if ((events->isEventActive(10) || events->isEventActive(11)) && !_revivalUsed) {
            _gameField->setLives(2);
            _revivalUsed = true;
        } else {
            makeGameOver();
        }
    }

    if (eng::Sprite* hand = _gameField->hand.get()) {
        if (keys::kFirstHandCollected.get()) {
            const int opacity = std::max(0, static_cast<int>(hand->getOpacity()) - 25);
            if (opacity < 50) {
                hand->setOpacity(255);
                const float scale = hand->getScale();
                hand->runAction(
                    eng::Sequence::create({eng::ScaleTo::create(0.5f, 1.2f * scale),
                                           eng::ScaleTo::create(0.3f, 0.f), eng::RemoveSelf::create()}));
                _gameField->hand = nullptr;
            } else {
                hand->setOpacity(static_cast<uint8_t>(opacity));
            }
        }
    }

    const float score = _gameField->getScore();
    if (score >= static_cast<float>(_nextHandScore)) {
        const int next = nextHandThreshold(score);
        _gameField->spawnHand();
        _nextHandScore = next;
    }
}

void GameScene::makeGameOver() {
    const int s = static_cast<int>(getDisplayedScore());
    _gameField->setUserInteractionEnabled(false);
    _gameOverPanel->setVisible(true);
    _gameOverPanel->setOpacity(0);
    _gameOverPanel->runAction(eng::FadeIn::create(1.f));
    _gameOverButtons->setVisible(true);
    _gameOverButtons->setOpacity(0);
    _gameOverButtons->runAction(eng::FadeIn::create(1.f));

    const eng::Vec2 panel = _gameOverPanel->getPosition();
    _scoreLabel->setPosition(
        eng::Vec2(panel.x, panel.y + 0.15f * _gameOverPanel->getBoundingBox().size.height));
    _forwardButton->setVisible(false);
    _trackpad->setVisible(false);
    _scoreLabel->setString(std::to_string(s));

    const int p = Ranks::getInstance()->getPercentageForScore(s);
    _percentageLabel->setString("Top " + std::to_string(p) + " %");
    if (_stars) _stars->setPercentage(1.f - static_cast<float>(p) / 100.f);

    const eng::Vec2 board = _gameField->getPosition();
    const float side = _gameField->getContentSize().width;
    _replayButton->setVisible(true);
    // A pause earlier in the round left it dimmed (or still fading) as the pause screen's replay.
    _replayButton->stopAllActions();
    _replayButton->setOpacity(255);
    _replayButton->setPosition(eng::Vec2(board.x - 0.42f * side, board.y - 0.775f * side));
    setHudPicture(_replayButton, "assets/sprites/icon_replay.png");
    setHudPicture(_pauseButton, "assets/sprites/icon_back.png");

    // The round's end and its records go into one commit, before anything slow (the game service
    // writes the score to a store of its own): a kill at any moment of the game over then leaves
    // either the round as last saved, flagged to come back, or the round over with all its
    // records kept, never the lost round saved beside its own record.
    auto* service = vnd::GameCenter::getInstance();
    // The day got its result meanwhile (another round of it finished first): this one is practice.
    if (_roundKind == RoundKind::Daily && RoundRecords::dailyResult(_roundDay) >= 0)
        _roundKind = RoundKind::Practice;
    FinishedRound finished;
    finished.kind = _roundKind;
    finished.day = isDaily(_roundKind) ? _roundDay : std::string();
    finished.score = s;
    finished.phase = _gameField->getCurrentPhase();
    finished.serviceLoggedIn = service->isLoggedIn();
    finished.turns = _tally.turns;
    finished.seconds = static_cast<int>(_tally.seconds);
    finished.groupsCleared = _tally.groupsCleared;
    finished.largestGroup = _tally.largestGroup;
    const RoundRecord record = RoundRecords::recordRound(finished);
    // A daily round whose day is not a real one is never a result.
    if (_roundKind == RoundKind::Daily && !record.dailyResult) _roundKind = RoundKind::Practice;
    RoundRecorder::getInstance()->roundOver(s, _roundKind, finished.day, record.newRecord,
                                            record.dailyResult);
    if (isDaily(_roundKind)) {
        const int result = RoundRecords::dailyResult(_roundDay);
        const int streak = RoundRecords::currentStreak(daily::today());
        _dailyLabel->setString(_roundKind == RoundKind::Daily
                                   ? "DAILY " + _roundDay + "   STREAK " + std::to_string(streak)
                                   : "PRACTICE " + _roundDay + "   RESULT " + daily::withThousands(result));
        _dailyLabel->setVisible(true);
    }

    int notice = 0;
    if (keys::kTutorialStep.get() == 4 && s >= 150)
        spawnNotification("assets/sprites/gravitywave.png", "GRAVITY WAVES UNLOCKED!", 4.f * notice++);
    auto* unlockables = Unlockables::getInstance();
    for (int i : record.unlockedItems) {
        dispatcher()->dispatchCustomEvent("unlockablesChanges");
        spawnNotification(unlockables->getImageForItem(i) + ".png",
                          unlockables->getNameForItem(i) + " UNLOCKED!", 4.f * notice++);
    }

    _scoreLabel->setColor(eng::Color3B(218, 217, 202));

    if (record.newRecord) {
        _gameOverLabel->setString("NEW RECORD!");
        _gameOverLabel->setColor(ThemeColor("newRecord"));
    } else {
        _gameOverLabel->setString("GAME OVER");
        _gameOverLabel->setColor(ThemeColor("gameOver"));
    }

    service->postScore("lumora_best_scores", s);
    for (const std::string& achievement : record.achievements)
        service->postAchievement(achievement, 100);

    SoundManager::getInstance()->playSound("assets/soundranger/gameover.wav", 1.f, 0.f, 0.4f);
    _isGameOver = true;
}

void GameScene::combinationCleared() {
    if (_isGameOver) return;
    ++_tally.groupsCleared;
    _tally.largestGroup = std::max(_tally.largestGroup, _gameField->lastCombinationSize);
}

void GameScene::shareImageReady() {
    const int s = static_cast<int>(getDisplayedScore());
    const std::string text =
        isDaily(_roundKind)
            ? "Lumora daily " + _roundDay + (_roundKind == RoundKind::Practice ? " (practice)" : "") + ": " +
                  daily::withThousands(s)
            : "I scored " + std::to_string(s) + " Points in Lumora. No one can beat me! ";
    vnd::Share::shareDefault(text, vnd::Links::getWebPageURL(), ShareImage::getInstance()->getFilePath(),
                             nullptr);
    // The round itself goes beside its picture, for the player to hand on with it.
    RoundRecorder::getInstance()->exportLastRound();
}
