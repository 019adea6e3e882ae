// Touch input of the game scene: launch, halt, swipe and turn end in the swipe area, the
// fast-forward button, the HUD buttons, and the visual feedback of a swipe.
#include "Classes/Game/GameField.h"
#include "Classes/Data/SettingsKeys.h"
#include "engine/action/Bounce.h"
#include "engine/audio/Pitch.h"
#include "engine/base/ReducedMotion.h"
#include "engine/action/Action.h"
#include "engine/core/Director.h"
#include "engine/store/UserDefault.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/Touch.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "scene/GameScene.h"
#include "scene/ShareImage.h"
#include "managers/SoundManager.h"

#include <cstdlib>

namespace {

const char* const kPop = "assets/soundranger/pop_20.wav";
const char* const kReplaySound = "assets/soundranger/scifi_general53.wav";

// A base pitch raised by 0..5 semitones at random.
float variedPitch(float base) {
    return eng::pitchForSemitones((int)(lrand48() % 6), base);
}

// Flashes become gentle fades of the same length when the player asked for less motion.
bool calm() {
    return eng::ReducedMotion::isOn();
}

void playSound(const char* path, float pitch, float gain) {
    SoundManager::getInstance()->playSound(path, pitch, 0, gain);
}

} // namespace

// The area, in the game layer's space, covers the trackpad and the board's height above it, from
// the layer's bottom edge up. With a pad at (100, 50) of 200 x 100 and a board side of 600, it
// runs from x 40 to 360 and from y 0 to 760.
eng::Rect GameScene::getSwipeArea() const {
    const eng::Rect box = _trackpad->getBoundingBox();
    const float side = _gameField->getContentSize().width;
    return eng::Rect(box.origin.x - 0.3f * box.size.width, 0, 1.6f * box.size.width,
                     box.origin.y + 1.1f * box.size.height + side);
}

// Three button widths wide and centred on the button across. A 40 x 40 button at (300, 100) gets x
// 260 to 380 and y 8 to 188. touchBeganGame tests it before the swipe area, so where the two
// overlap the button wins.
eng::Rect GameScene::getFastForwardArea() const {
    const eng::Rect box = _forwardButton->getBoundingBox();
    return eng::Rect(box.origin.x - box.size.width, box.origin.y - 2.3f * box.size.height,
                     3.f * box.size.width, 4.5f * box.size.height);
}

// The generous radius serves a running round only. On the pause and game-over screens
// routeTouchEnd tests the same button by its plain bounding box, where it means going back to the
// menu.
bool GameScene::isInPauseCircle(const eng::Vec2& point) const {
    return point.distance(_pauseButton->getPosition()) <= 1.7f * _pauseButton->getBoundingBox().size.width;
}

// The flag is kept inverted. While it is set, touchEndedGame and the arrow keys skip the swipe
// branch, so a halted flight can only be ended, not redirected.
void GameScene::setGravityWavesEnabled(bool enabled) {
    _gravityWavesDisabled = !enabled;
    for (eng::Sprite* icon : _gravityWaveIcons)
        icon->setVisible(enabled);
}

// Presses are dropped while the round is paused or over, but touch ends are routed in every state,
// because the HUD buttons act on release.
void GameScene::onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (touches.empty() || _isPaused || _isGameOver) return;
    touchBeganGame(touches.front());
}

// Nothing is tracked on the way: a swipe is judged at release, from the touch's start and end
// points.
void GameScene::onTouchesMoved(const std::vector<eng::Touch*>&, eng::Event*) {}

void GameScene::onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (!touches.empty()) routeTouchEnd(touches.front());
}

// A cancelled touch presses no button and ends no turn. It must still let go of the fast-forward
// button, or the boost would stay on with no finger down.
void GameScene::onTouchesCancelled(const std::vector<eng::Touch*>&, eng::Event*) {
    releaseFastForward();
}

void GameScene::touchBeganGame(eng::Touch* touch) {
    // Touches are taken into the game layer's space, where the hit areas are: in play that is the
    // window's, but while the title menu shows, the layer (and every button of a paused round)
    // sits one screen to the right, out of reach of taps on the menu.
    const eng::Vec2 p = _gameLayer->convertToNodeSpace(touch->getLocation());
    _touchTime = _elapsedTime;

    if (getFastForwardArea().containsPoint(p)) {
        _gameField->speedBoost = true;
        // A bounce still running from the last release would overwrite the pressed scale set next.
        _forwardButton->stopAllActions();
        _forwardButton->setScale(0.7f * _forwardScale);
        return;
    }
    if (getSwipeArea().containsPoint(p)) pressTrackpad();
}

// Shared by touches and the Space and Enter keys. A press launches from Orbit and halts from
// Flight; in other states it does nothing, so a second press cannot request the same thing twice.
void GameScene::pressTrackpad() {
    // The comparison is strict: a press at exactly launchBlockedUntil is still refused.
    if (!(_gameField->elapsedTime > _gameField->launchBlockedUntil)) return;
    if (_gameField->gameState == GameState::Orbit) {
        playSound("assets/soundranger/modern_nav_mini_whoosh_07.wav", variedPitch(0.8f), 0.3f);
        _gameField->gameState = GameState::LaunchRequested;
        _gameField->calcErrorOffset();
    } else if (_gameField->gameState == GameState::Flight) {
        _gameField->gameState = GameState::HaltRequested;
    }
}

// Returns true only when the touch let go of the fast-forward button. After a swipe or a turn end
// it returns false, and routeTouchEnd goes on to test the same release against the pause circle
// and the score label.
bool GameScene::touchEndedGame(eng::Touch* touch) {
    const eng::Vec2 e = _gameLayer->convertToNodeSpace(touch->getLocation());
    const eng::Vec2 s = _gameLayer->convertToNodeSpace(touch->getStartLocation());
    const eng::Vec2 q = _gameLayer->convertToNodeSpace(touch->getPreviousLocation());

    // Comes before the halt checks, so that letting go of the button is never taken for a tap that
    // ends the turn.
    if (releaseFastForward()) return true;

    const eng::Rect swipeArea = getSwipeArea();
    // The press that halts a flight sets this state, so the release of that same touch can already
    // swipe or end the turn. The release after a launch finds another state and does neither.
    const bool halted = _gameField->gameState == GameState::HaltRequested;
    if (!_gravityWavesDisabled && halted && (swipeArea.containsPoint(s) || swipeArea.containsPoint(e)) &&
        e.distance(s) > SWIPE_DISTANCE) {
        swipeHaltedFlight((e - s).getNormalized());
        return false;
    }

    // A tap, a short swipe, or any release while waves are off.
    if (swipeArea.containsPoint(s) && e.distance(q) < SWIPE_DISTANCE && !_isPaused && !_isGameOver &&
        halted) {
        _gameField->gameState = GameState::TurnEndRequested;
        eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("stoppedPlanets");
    }
    return false;
}

// Expects a unit vector: touches normalize theirs and the arrow keys pass exact axes. With no wave
// left, the swipe costs the turn instead.
void GameScene::swipeHaltedFlight(const eng::Vec2& d) {
    if (_gameField->getNumberGravityWaves() < 1) {
        playSound("assets/soundranger/scifi_general48.wav", variedPitch(0.5f), 0.3f);
        showFailureFlash();
        _gameField->gameState = GameState::TurnEndRequested;
        return;
    }
    struct Axis {
        eng::Vec2 direction;
        float rotation;
    };
    // Rotations are in degrees, with the unrotated picture standing for an upward swipe.
    static const Axis axes[] = {{{0, 1}, 0.f}, {{0, -1}, 180.f}, {{1, 0}, 90.f}, {{-1, 0}, -90.f}};
    float rotation = 0;
    for (const Axis& axis : axes) {
        // For unit vectors the dot product is the cosine of the angle between them. A swipe of
        // (0.6, 0.8) gives 0.8 against up and 0.6 against right. The flight is sent along the
        // matched axis itself, not the finger's exact direction, and a wave is spent only on a
        // match.
        if (d.dot(axis.direction) > AXIS_DOT) {
            _gameField->redirectFlyingItems(axis.direction);
            _gameField->setNumberOfGravityWaves(_gameField->getNumberGravityWaves() - 1);
            rotation = axis.rotation;
            break;
        }
    }
    showGravityWaveEffect(rotation);
}

// Reports whether the boost was on, so callers can tell if this release belonged to the button.
// Calling it again is harmless, as the cleared flag makes it return at once.
bool GameScene::releaseFastForward() {
    if (!_gameField->speedBoost) return false;
    _gameField->speedBoost = false;
    // The board's own listener gives the step its base length back at every touch end, but it is
    // off while the round is paused (the back key or a pause with the button still held), so the
    // round would resume at the boosted pace. Same rescaling as the board's, a no-op when done.
    GameField* board = _gameField;
    // Keeps the same fraction of the step elapsed. With a boosted step of 0.1, a base of 0.5 and a
    // timer at 0.04, the timer becomes 0.2, still 40 percent. The check avoids dividing by zero.
    if (board->stepDuration > 0) board->stepTimer *= board->baseStepDuration / board->stepDuration;
    board->stepDuration = board->baseStepDuration;
    _forwardButton->stopAllActions();
    _forwardButton->runAction(eng::bounceScale(
        {{0.2f, 1.1f * _forwardScale}, {0.1f, 0.95f * _forwardScale}, {0.05f, _forwardScale}}));
    return true;
}

// The order of the tests decides what a release means: the running round first, then the pause
// circle, the score label in any state, and last the buttons of the game-over or pause screen.
void GameScene::routeTouchEnd(eng::Touch* touch) {
    const eng::Vec2 e = _gameLayer->convertToNodeSpace(touch->getLocation());
    const bool running = !_isPaused && !_isGameOver;

    if (running && touchEndedGame(touch)) return;
    // The finger that held the fast-forward button lets go of it even when the round was paused
    // or ended meanwhile; otherwise the round, once resumed, runs boosted.
    if (!running && releaseFastForward()) return;
    if (running && isInPauseCircle(e)) {
        pauseByPlayer();
        return;
    }
    if (_scoreLabel->getBoundingBox().containsPoint(e)) {
        displayPhaseLabel(2.5f);
        return;
    }
    if (_isGameOver && !_isPaused) {
        if (_replayButton->getBoundingBox().containsPoint(e)) {
            restart(true);
            playSound(kReplaySound, 1.f, 0.3f);
        } else if (_shareButton->getBoundingBox().containsPoint(
                       _gameOverPanel->convertToNodeSpace(touch->getLocation()))) {
            // Practice rounds count here too, as they also belong to a day. A normal round gets an
            // empty caption.
            const bool daily = _roundKind == RoundKind::Daily || _roundKind == RoundKind::Practice;
            const std::string caption =
                daily ? (_roundKind == RoundKind::Daily ? "Daily " : "Practice ") + _roundDay : std::string();
            ShareImage::getInstance()->renderWithScoreAndGameField((unsigned)getDisplayedScore(), _gameField,
                                                                   caption);
            playSound(kPop, 0.5f, 0.3f);
        } else if (_pauseButton->getBoundingBox().containsPoint(e)) {
            translateFromGameToMenu();
            playSound(kPop, 0.5f, 0.3f);
        }
        return;
    }
    if (_isPaused) {
        if (_replayButton->getBoundingBox().containsPoint(e)) {
            setPause(false);
            restart(true);
            playSound(kReplaySound, 1.f, 0.3f);
        } else if (_playButton->getBoundingBox().containsPoint(e)) {
            resumeByPlayer();
        } else if (_pauseButton->getBoundingBox().containsPoint(e)) {
            translateFromGameToMenu();
            playSound(kPop, 0.5f, 0.3f);
        }
    }
}

// save() raises the unfinished-game flag once the file is written, so a round paused and then
// killed can be restored.
void GameScene::pauseByPlayer() {
    save();
    setPause(true);
    playSound(kPop, 0.5f, 0.3f);
}

void GameScene::resumeByPlayer() {
    // Before the round draws anything from the random sequence again.
    if (_resumePending) recordResumedRound();
    setPause(false);
    playSound(kPop, 0.5f, 0.3f);
    // The round is being played again, so the flag raised by save() is taken back, and flushed at
    // once so that it holds even if the app is killed. The next successful save raises it again.
    keys::kHasUnfinishedGame.set(false);
    eng::UserDefault::getInstance()->flush();
}

void GameScene::showGravityWaveEffect(float rotation) {
    auto* effect = createHudSprite("assets/sprites/gravityWaveEffect.png");
    const float w = effect->getContentSize().width;
    // A picture without a width keeps its own scale, which avoids dividing by zero. Otherwise it
    // is fitted to 86 percent of the board's width.
    if (w > 0) effect->setScale(0.86f * _gameField->getContentSize().width / w);
    effect->setRotation(rotation);
    effect->setOpacity(0);
    _gameField->addChild(effect);
    // Both variants last 1.1 seconds, 0.1 + 1.0 or 0.4 + 0.7, so a change to one needs the same
    // change in the other.
    effect->runAction(
        eng::Sequence::create({eng::FadeTo::create(calm() ? 0.4f : 0.1f, calm() ? 140 : 255),
                               eng::FadeTo::create(calm() ? 0.7f : 1.f, 0), eng::RemoveSelf::create()}));
}

void GameScene::showFailureFlash() {
    auto* flash = eng::Sprite::create("assets/sprites/gravityWaveFail.png");
    const float w = flash->getContentSize().width;
    if (w > 0) flash->setScale(0.86f * _gameField->getContentSize().width / w);
    flash->setOpacity(0);
    _gameField->addChild(flash);
    // The same pairing as in the wave effect: 0.05 + 0.7 and 0.3 + 0.45 both make 0.75 seconds.
    flash->runAction(
        eng::Sequence::create({eng::FadeTo::create(calm() ? 0.3f : 0.05f, calm() ? 140 : 255),
                               eng::FadeTo::create(calm() ? 0.45f : 0.7f, 0), eng::RemoveSelf::create()}));
}

// Both pictures are children of the trackpad, so they are placed and scaled by its content size,
// in its own space, and remove themselves after a second.
void GameScene::makeTouchEffect() {
    const eng::Size pad = _trackpad->getContentSize();
    const eng::Vec2 centre(0.5f * pad.width, 0.5f * pad.height);

    auto* touchHint = createHudSprite("assets/menuUI/touchEffect.png");
    touchHint->setPosition(centre);
    const float hintScale =
        touchHint->getContentSize().height > 0 ? pad.height / touchHint->getContentSize().height : 1.f;
    // With reduced motion the hint starts at its final size, so the scaling below changes nothing
    // and only the fade is seen.
    touchHint->setScale(calm() ? hintScale : 0.f);
    touchHint->setOpacity(calm() ? 150 : 255);
    _trackpad->addChild(touchHint);
    const float h = touchHint->getContentSize().height;
    touchHint->runAction(
        eng::Sequence::create({eng::Spawn::create({eng::ScaleTo::create(1.f, h > 0 ? pad.height / h : 1.f),
                                                   eng::FadeTo::create(1.f, 0)}),
                               eng::RemoveSelf::create()}));

    auto* padGlow = createHudSprite("assets/menuUI/trackPadEffect.png");
    padGlow->setPosition(centre);
    const float w = padGlow->getContentSize().width;
    if (w > 0) padGlow->setScale(pad.width / w);
    padGlow->setOpacity(calm() ? 150 : 255);
    _trackpad->addChild(padGlow);
    padGlow->runAction(eng::Sequence::create({eng::FadeOut::create(1.f), eng::RemoveSelf::create()}));

    // Stops a fade left from an earlier call, which would otherwise run against the new one.
    _trackpad->stopAllActions();
    _trackpad->setOpacity(calm() ? 170 : 255);
    // Ends at 100 rather than 0, so the pad stays faintly visible.
    _trackpad->runAction(eng::FadeTo::create(1.f, 100));
}
