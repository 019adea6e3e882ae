/*
 * Shows a game board that plays itself until someone touches it. Setup builds the board, labels
 * and listeners and starts a round; after that the per-frame update and the touch handlers both
 * steer the board by reading its gameState and writing the next request into it: launch from
 * orbit, halt in flight, then either a swipe that costs a gravity wave or the end of the turn. A
 * touch suspends the automatic play for a grace period. Board events refresh the labels, and a
 * round that ends without lives starts a new one.
 */
#include "desktop/BoardPreviewScene.h"

#include "Classes/Game/GameField.h"
#include "Classes/Game/GameFieldHelper.h"
#include "Classes/Game/Phases.h"
#include "ui/LabelHeader.h"
#include "vnd/ThemeColor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
// How long the board waits in orbit before the preview launches by itself.
constexpr float kAutoLaunchDelay = 1.6f;
// After a touch the preview leaves the board to the player for this long.
constexpr float kPlayerGrace = 8.f;
} // namespace

BoardPreviewScene* BoardPreviewScene::create() {
    return eng::createInitialized<BoardPreviewScene>();
}

bool BoardPreviewScene::init() {
    eng::Scene::init();
    const eng::Size size = eng::Director::getInstance()->getVisibleSize();
    const float W = size.width, H = size.height;

    auto* bg = eng::Sprite::create("assets/sprites/bg.png");
    const eng::Size bgSize = bg->getContentSize();
    // Each axis is scaled on its own, so the picture fills the height exactly and overshoots the
    // width by 5%. The check keeps an empty picture size from causing a division by zero.
    if (bgSize.width > 0 && bgSize.height > 0) bg->setScale(W / bgSize.width * 1.05f, H / bgSize.height);
    bg->setPosition(W / 2, H / 2);
    addChild(bg, 0);

    // The tighter of the two limits wins. On 540 x 960 that is min(393.6, 496.8) = 393.6, which
    // puts the board at y = 768 - 196.8 = 571.2 and the info label at y = 316.8.
    const float side = std::min(0.41f * H, 0.92f * W);
    _board = GameField::create();
    _board->setContentSize(eng::Size(side, side));
    _board->setPosition(0.5f * W, 0.8f * H - 0.5f * side);
    _board->setUserInteractionEnabled(false);
    addChild(_board, 1);

    _scoreLabel = LabelHeader::create("0", 0.07f * H, false);
    _scoreLabel->setColor(eng::Color3B(106, 70, 60));
    _scoreLabel->setPosition(0.5f * W, 0.93f * H);
    addChild(_scoreLabel, 2);

    _infoLabel = LabelHeader::create("", 0.028f * H, false);
    _infoLabel->setColor(ThemeColor("main"));
    _infoLabel->setAlignment(eng::TextHAlignment::CENTER);
    _infoLabel->setPosition(0.5f * W, 0.8f * H - side - 0.06f * H);
    addChild(_infoLabel, 2);

    auto* hint = LabelHeader::create("click: launch  ·  in flight, click: halt, drag: swipe", 0.02f * H, false);
    hint->setColor(ThemeColor("main"));
    hint->setOpacity(170);
    hint->setPosition(0.5f * W, 0.06f * H);
    addChild(hint, 2);

    auto* touches = eng::EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [this](eng::Touch*, eng::Event*) {
        _playerActive = true;
        _playerIdle = 0;
        _haltTimer = -1;
        _haltedByTouch = false;
        if (_board->gameState == GameState::Orbit) {
            _board->gameState = GameState::LaunchRequested;
        } else if (_board->gameState == GameState::Flight) {
            _board->gameState = GameState::HaltRequested;
            _haltedByTouch = true;
        }
        return true;
    };
    touches->onTouchEnded = [this](eng::Touch* t, eng::Event*) {
        // Only the touch that halted the flight may decide how it goes on; without this check,
        // releasing the click that launched the items could be taken for a swipe or a turn end.
        if (!_haltedByTouch || _board->gameState != GameState::HaltRequested) return;
        _haltedByTouch = false;
        const eng::Vec2 d = t->getLocation() - t->getStartLocation();
        const float threshold = 0.03f * eng::Director::getInstance()->getVisibleSize().height;
        // At a height of 960 a drag must cover 28.8 units to count as a swipe. The larger
        // component picks the axis, with ties going to the vertical: (-40, 25) becomes (-1, 0). A
        // shorter drag, or having no waves left, ends the turn instead.
        if (d.length() >= threshold && _board->getNumberGravityWaves() > 0) {
            const eng::Vec2 axis = std::fabs(d.x) > std::fabs(d.y) ? eng::Vec2(d.x > 0 ? 1.f : -1.f, 0)
                                                                   : eng::Vec2(0, d.y > 0 ? 1.f : -1.f);
            _board->setNumberOfGravityWaves(_board->getNumberGravityWaves() - 1);
            _board->redirectFlyingItems(axis);
        } else {
            _board->gameState = GameState::TurnEndRequested;
        }
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);

    auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    for (const char* name : {"game_score_changed", "game_life_changed", "game_gravityWaves_changed", "game_phase_changed"}) {
        auto* l = eng::EventListenerCustom::create(name, [this](eng::EventCustom*) { refreshLabels(); });
        dispatcher->addEventListenerWithSceneGraphPriority(l, this);
    }
    auto* roundEnd = eng::EventListenerCustom::create("roundEnd", [this](eng::EventCustom*) {
        if (_board->getLifes() <= 0) newRound();
    });
    dispatcher->addEventListenerWithSceneGraphPriority(roundEnd, this);

    // Comes after the board and both labels are created, because newRound fills the board and
    // refreshes the labels.
    newRound();
    scheduleUpdate();
    return true;
}

// Runs for the first round and again after a lost one, so it clears the board before restoring
// lives and waves and placing items. The pattern is drawn from the phase for score 0, whatever the
// last round reached.
void BoardPreviewScene::newRound() {
    _board->clear();
    _board->maxLives = 4;
    _board->setLives(4);
    _board->setNumberOfGravityWaves(3);
    _board->spawnItems(Phases::getInstance()->getPhaseForScore(0).getRandomPattern());
    // A ring of planets round the centre gives the first launches something to stop against.
    static const eng::Vec2 ring[] = {{5, 5}, {6, 5}, {7, 5}, {5, 6}, {7, 6}, {5, 7}, {6, 7}, {7, 7}};
    // The cells are the eight neighbours of (6, 6), which itself stays free; the random argument
    // is 0 to 3.
    for (const eng::Vec2& cell : ring) _board->addStaticGameItem(ItemType::Planet, (int)(lrand48() % 4), cell, true);
    _idle = 0;
    refreshLabels();
}

void BoardPreviewScene::refreshLabels() {
    char text[96];
    snprintf(text, sizeof text, "%04d", (int)_board->getScore());
    _scoreLabel->setString(text);
    // The phase index counts from zero, so it is shown plus one.
    snprintf(text, sizeof text, "Phase %d   Lives %d   Waves %d", _board->getCurrentPhase() + 1, _board->getLifes(),
             _board->getNumberGravityWaves());
    _infoLabel->setString(text);
}

// Follows each flying item cell by cell along its launch direction over the board as it stands
// now, without allowing for where the other items will land. Only gridSize.x is read, so the grid
// is taken to be square. With no flying items the answer is true.
bool BoardPreviewScene::allLandSafely() const {
    const int n = (int)_board->gridSize.x;
    for (const GameItem* item : _board->flyingItems) {
        const eng::Vec2 dir = GameFieldHelper::launchImpulse(item->gridPos, n, n, item->impulse);
        eng::Vec2 cell = item->gridPos;
        bool blocked = false;
        for (int i = 0; i < n && !blocked; ++i) {
            const eng::Vec2 next = cell + dir;
            if (!_board->isGridPosValid(next)) break;
            // The item stops in the last free cell before the obstacle: from (0, 6) heading (1, 0)
            // with something at (5, 6), cell ends as (4, 6).
            if (_board->getItemForGridPos(next)) blocked = true;
            else cell = next;
        }
        // Fails an item that meets nothing before the edge, and also one whose stopping cell lies
        // on the outline.
        if (!blocked || _board->isGridPosOutline(cell)) return false;
    }
    return true;
}

void BoardPreviewScene::update(float dt) {
    if (_playerActive) {
        _playerIdle += dt;
        // Returning here freezes the automatic timers too; each new touch sets _playerIdle back to
        // 0 and so restarts the wait.
        if (_playerIdle < kPlayerGrace) return;
        _playerActive = false;
    }
    // The preview's own play: launch after a pause; now and then halt a flight and swipe it on.
    if (_board->gameState == GameState::Orbit) {
        _idle += dt;
        // Launch when every circling item would land on the board rather than fly off it, or
        // after waiting long enough.
        if ((_idle >= kAutoLaunchDelay && allLandSafely()) || _idle >= 4 * kAutoLaunchDelay) {
            _idle = 0;
            _board->gameState = GameState::LaunchRequested;
            // About one launch in four gets a halt after 0.35 s of flight; a negative timer means
            // this flight is left alone.
            _haltTimer = (lrand48() % 4 == 0) ? 0.35f : -1.f;
        }
    } else if (_board->gameState == GameState::Flight && _haltTimer > 0) {
        _haltTimer -= dt;
        if (_haltTimer <= 0) {
            _board->gameState = GameState::HaltRequested;
            // The same timer now counts the pause between the halt and the swipe. If a flight ends
            // before its halt is due, the remainder is overwritten by the next launch.
            _haltTimer = 0.4f;
        }
    } else if (_board->gameState == GameState::HaltRequested && _haltTimer > 0) {
        _haltTimer -= dt;
        if (_haltTimer <= 0) {
            // Disarmed before acting, so the redirected flight is not halted a second time.
            _haltTimer = -1;
            static const eng::Vec2 axes[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            if (_board->getNumberGravityWaves() > 0) {
                _board->setNumberOfGravityWaves(_board->getNumberGravityWaves() - 1);
                _board->redirectFlyingItems(axes[lrand48() % 4]);
            } else {
                _board->gameState = GameState::TurnEndRequested;
            }
        }
    }
}
