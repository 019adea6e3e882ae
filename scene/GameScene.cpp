// The scene object and the game flow: construction, new rounds, menu and game moves, pause,
// background, back key and the overlay delegates.
#include "scene/GameScene.h"
#include "scene/RoundRecorder.h"
#include "engine/base/RandomStream.h"
#include "Classes/Data/RoundHistory.h"
#include "Classes/Data/SettingsKeys.h"
#include "engine/base/Create.h"

#include "Classes/Data/DailyRound.h"
#include "Classes/Data/EventCollector.h"
#include "Classes/Data/Unlockables.h"
#include "Classes/Game/GameField.h"
#include "Classes/Game/Phases.h"
#include "engine/action/Action.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/store/UserDefault.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/render/Label.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/render/Sprite.h"
#include "scene/ShareImage.h"
#include "managers/SoundManager.h"
#include "screens/TitleMenuView.h"
#include "ui/LabelHeader.h"
#include "ui/MessageOverlay.h"
#include "ui/OverlayManager.h"
#include "ui/StarsUI.h"
#include "vnd/Config.h"
#include "vnd/Links.h"
#include "vnd/Localization.h"
#include "vnd/ThemeColor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

const char* const kScoreFont = "assets/fonts/GOGOIA.otf";
const eng::Color3B kScoreColour(106, 70, 60);
// The eased slide between the title menu and the game.
constexpr float kSlideTime = 0.4f;
constexpr float kSlideRate = 3.5f;

eng::UserDefault* settings() {
    return eng::UserDefault::getInstance();
}

// Scale that gives the sprite's picture the height `height` (1 for an empty picture).
float scaleForHeight(const eng::Node* node, float height) {
    // The content size leaves the node's own scale out, so the result replaces an earlier scale
    // instead of adding to it: a picture 200 high that should be 50 high gives 0.25. A missing
    // picture has zero size, and the test keeps it from causing a division by zero.
    const float h = node->getContentSize().height;
    return h > 0 ? height / h : 1.f;
}

// The same calculation for the width, again with 1 for an empty picture.
float scaleForWidth(const eng::Node* node, float width) {
    const float w = node->getContentSize().width;
    return w > 0 ? width / w : 1.f;
}

// A sprite whose picture is missing has no texture, hence the test. The setting belongs to the
// texture, so other sprites drawn from the same sheet get it too.
void antiAlias(eng::Sprite* sprite) {
    if (sprite->getTexture()) sprite->getTexture()->setAntiAliasTexParameters();
}

// Builds a new action on each call, because the menu and the game layer slide at the same time and
// each needs its own.
eng::ActionInterval* slideTo(const eng::Vec2& position) {
    return eng::EaseInOut::create(eng::MoveTo::create(kSlideTime, position), kSlideRate);
}

constexpr int kMenuPictureTag = GameScene::kMenuPictureTag;

// A slide into the game, tagged so that a round going on before it ends can say how far it got.
void runSlide(eng::Node* node, eng::Action* slide) {
    if (!slide) return;
    slide->setTag(GameScene::kSlideTag);
    node->runAction(slide);
}

float highestGlobalZ(eng::Node* node) {
    float z = node->getGlobalZOrder();
    for (eng::Node* child : node->getChildren())
        if (child->isVisible()) z = std::max(z, highestGlobalZ(child));
    return z;
}

// A picture of `node` (a child of the scene's layer, which sits at the origin) as it is now, drawn
// at the origin, to slide in its place: drawn live beside the game layer, the title menu cost both
// screens' draw calls in every frame of a slide (20-22). nullptr without GL.
eng::Sprite* slidingPictureOf(eng::Node* node) {
    if (!eng::RenderTexture::isAvailable()) return nullptr;
    eng::Renderer* renderer = eng::Renderer::getInstance();
    const int pixelsWide = renderer->getViewportPixelsWide(), pixelsHigh = renderer->getViewportPixelsHigh();
    const eng::Size points = renderer->getViewportPoints();
    if (pixelsWide <= 0 || pixelsHigh <= 0 || points.width <= 0 || points.height <= 0) return nullptr;
    eng::RenderTexture* target = eng::RenderTexture::create(pixelsWide, pixelsHigh);
    if (!target) return nullptr;
    target->setPointsShown(points);
    const eng::Vec2 position = node->getPosition();
    const bool visible = node->isVisible();
    node->setPosition(0, 0);
    node->setVisible(true);
    target->beginWithClear(0, 0, 0, 0);
    target->visitNode(node);
    target->end();
    node->setPosition(position);
    node->setVisible(visible);
    if (!target->holdsDrawing()) return nullptr;
    eng::Sprite* picture = eng::Sprite::createWithTexture(target->getTexture());
    // GL targets hold their rows from the bottom up.
    picture->setFlippedY(true);
    picture->setBlendFunc(eng::BlendFunc::ALPHA_PREMULTIPLIED);
    picture->setAnchorPoint(eng::Vec2(0, 0));
    picture->setScale(points.width / static_cast<float>(pixelsWide),
                      points.height / static_cast<float>(pixelsHigh));
    picture->setGlobalZOrder(highestGlobalZ(node));
    picture->setPosition(position);
    picture->setTag(kMenuPictureTag);
    // It is the menu on the screen meanwhile.
    picture->setScreenName(node->getScreenName());
    return picture;
}

} // namespace

void GameScene::nameRoundScreen() {
    const bool daily = _roundKind == RoundKind::Daily || _roundKind == RoundKind::Practice;
    _gameLayer->setScreenName(daily ? "daily" : "game");
}

// The back key in the menu leaves the application through this function. It is a variable, so
// another way of ending can be put in; an empty one is tolerated and makes the key do nothing
// there.
std::function<void()> GameScene::endApplication = [] { eng::Director::getInstance()->end(); };

namespace {

// The HUD sheet's frame named like the file. Only the HUD sheet's: another sheet may hold a
// different picture under the same name (the tile sheet's items).
eng::SpriteFrame* hudSheetFrame(const std::string& name) {
    eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame || !frame->getTexture()) return nullptr;
    const std::string& sheet = frame->getTexture()->getPath();
    static const std::string kHudSheet = "hud.png";
    const bool onHudSheet = sheet.size() >= kHudSheet.size() &&
                            sheet.compare(sheet.size() - kHudSheet.size(), kHudSheet.size(), kHudSheet) == 0;
    return onHudSheet ? frame : nullptr;
}

// A picture's frame on the HUD sheet: named by its file name, or, for the unlockables and objects
// the banners show (whose file names other sheets use too), by its folder and file name.
eng::SpriteFrame* hudFrame(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (eng::SpriteFrame* frame = hudSheetFrame(slash == std::string::npos ? path : path.substr(slash + 1)))
        return frame;
    if (slash == std::string::npos || slash == 0) return nullptr;
    const size_t folder = path.find_last_of('/', slash - 1);
    return hudSheetFrame(path.substr(folder == std::string::npos ? 0 : folder + 1));
}

} // namespace

// Prefers the shared HUD sheet and otherwise loads the file by itself. A file that is missing as
// well gives an empty sprite, so the layout code can use the result without testing it.
eng::Sprite* GameScene::createHudSprite(const std::string& path) {
    if (eng::SpriteFrame* frame = hudFrame(path)) return eng::Sprite::createWithSpriteFrame(frame);
    return eng::Sprite::create(path);
}

// Changes the picture but does not work out a new scale, so pictures swapped this way should have
// matching sizes. The smoothing is applied again afterwards because the sprite may now draw from a
// different texture.
void GameScene::setHudPicture(eng::Sprite* sprite, const std::string& path) {
    if (eng::SpriteFrame* frame = hudFrame(path))
        sprite->setSpriteFrame(frame);
    else
        sprite->setTexture(path);
    antiAlias(sprite);
}

eng::Scene* GameScene::createScene() {
    eng::Scene* scene = eng::Scene::create();
    GameScene* layer = GameScene::create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

GameScene* GameScene::create() {
    return eng::createInitialized<GameScene>();
}

GameScene::~GameScene() {
    offerReplaysToWatch(false);
    // The lessons' listeners call into this scene.
    stopListeningForLessonStops();
    stopListeningForLessonCombinations();
    OverlayManager* manager = OverlayManager::getInstance();
    if (_overlayPresenter && manager->getOverlayManagerView() == _overlayPresenter)
        manager->setOverlayManagerView(nullptr);
}

bool GameScene::init() {
    if (!Layer::init()) return false;
    eng::Director* director = eng::Director::getInstance();
    eng::EventDispatcher* dispatcher = director->getEventDispatcher();
    _winSize = director->getVisibleSize();

    // Touches: all at once, so the board's own listener keeps seeing every touch as well.
    auto* touches = eng::EventListenerTouchAllAtOnce::create();
    touches->onTouchesBegan = [this](const std::vector<eng::Touch*>& t, eng::Event* e) {
        onTouchesBegan(t, e);
    };
    touches->onTouchesMoved = [this](const std::vector<eng::Touch*>& t, eng::Event* e) {
        onTouchesMoved(t, e);
    };
    touches->onTouchesEnded = [this](const std::vector<eng::Touch*>& t, eng::Event* e) {
        onTouchesEnded(t, e);
    };
    touches->onTouchesCancelled = [this](const std::vector<eng::Touch*>& t, eng::Event* e) {
        onTouchesCancelled(t, e);
    };
    dispatcher->addEventListenerWithSceneGraphPriority(touches, this);

    const std::pair<const char*, void (GameScene::*)()> handlers[] = {
        {"game_score_changed", &GameScene::scoreChanged},
        {"game_life_changed", &GameScene::lifeChanged},
        {"game_gravityWaves_changed", &GameScene::gravityWavesChanged},
        {"game_phase_changed", &GameScene::phaseChanged},
        {"startGame", &GameScene::startPlayRound},
        {"startDailyGame", &GameScene::startDailyRound},
        {"goToMenu", &GameScene::translateFromGameToMenu},
        {"roundEnd", &GameScene::roundEnded},
        {"planetCombination", &GameScene::combinationCleared},
        {"leavesApp", &GameScene::leavesApp},
        {"shareImageReady", &GameScene::shareImageReady},
        {"cosmicEventStarted", &GameScene::cosmicEventStarted},
        {"handCollected", &GameScene::handCollected},
    };
    for (const auto& [name, handler] : handlers) {
        auto method = handler;
        dispatcher->addEventListenerWithSceneGraphPriority(
            eng::EventListenerCustom::create(name, [this, method](eng::EventCustom*) { (this->*method)(); }),
            this);
    }

    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyPressed = [this](eng::EventKeyboard::KeyCode k, eng::Event* e) { onKeyPressed(k, e); };
    keys->onKeyReleased = [this](eng::EventKeyboard::KeyCode k, eng::Event* e) { onKeyReleased(k, e); };
    dispatcher->addEventListenerWithSceneGraphPriority(keys, this);

    buildDisplay();
    if (!_gameField || !_titleMenu || !_overlayPresenter) return false;
    // Pictures a player's move brings up in the round (a failed swipe's flash, a cleared lesson)
    // are asked for now and decoded meanwhile, so that the move does not wait for them. A swipe's
    // wave is a frame of the HUD sheet.
    for (const char* picture : {"assets/sprites/gravityWaveFail.png", "assets/sprites/done.png"})
        eng::TextureCache::getInstance()->addImage(picture);

    _isInGame = false;
    _restartOnStart = true;
    _shownLives = 0;
    _gravityWavesDisabled = false;
    _tutorialKeepsLives = false;
    _tutorialAdvance = false;

    restart(false);
    _isPaused = true;
    _revivalUsed = false;
    _gameField->setUserInteractionEnabled(false);

    scheduleUpdate();

    if (keys::kHasUnfinishedGame.get()) load();
    // As a tap on the title menu's daily entry would, so only once the entry is there.
    if (daily::isStartOnLaunchRequested()) {
        _startDailyOnFirstFrame = keys::kTutorialStep.get() > 3;
        if (!_startDailyOnFirstFrame)
            ENG_WARN("--daily: the daily round opens once the first four lessons are done");
    }

    SoundManager* sounds = SoundManager::getInstance();
    sounds->playSound("assets/soundranger/powerup_switch_09.wav", 1.f, 0, 0.1f);
    sounds->playSound("assets/soundranger/scifi_general59.wav", 1.f, 0, 0.1f);

    showRatingPromptIfDue();
    offerReplaysToWatch(true);
    return true;
}

eng::Size GameScene::backgroundSize(const eng::Size& screen) {
    return eng::Size(screen.width * 1.05f, screen.height);
}

void GameScene::buildDisplay() {
    const float W = _winSize.width, H = _winSize.height;

    // Its drawn size is told to the texture cache at start-up (half its rows are then all GL keeps
    // on a screen of the design's pixels).
    auto* background = eng::Sprite::create("assets/sprites/bg.png");
    background->setPosition(0.5f * W, 0.5f * H);
    const eng::Size backgroundSize = GameScene::backgroundSize(_winSize);
    background->setScale(scaleForWidth(background, backgroundSize.width),
                         scaleForHeight(background, backgroundSize.height));
    addChild(background, 0);

    _gameLayer = eng::Node::create();
    _gameLayer->setScreenName("game");
    _gameLayer->setPosition(W, 0);
    _gameLayer->setVisible(false);
    addChild(_gameLayer, 0);

    _scoreLabel = eng::Label::createWithTTF("0000", kScoreFont, 0.07f * H);
    _scoreLabel->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    _gameLayer->addChild(_scoreLabel, 101);
    ShareImage::getInstance();

    const float side = 0.41f * H;
    _gameField = GameField::create();
    if (!_gameField) return;
    _gameField->setContentSize(eng::Size(side, side));
    _gameField->setPosition(0.5f * W, 0.8f * H - 0.5f * side);
    _gameField->setUserInteractionEnabled(false);
    _gameLayer->addChild(_gameField, 0);
    const float bx = _gameField->getPositionX(), by = _gameField->getPositionY();

    _livesSprite = createHudSprite("assets/sprites/life_1.png");
    _livesSprite->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    _livesSprite->setScale(scaleForHeight(_livesSprite, 0.09f * H));
    {
        const eng::Size box = _livesSprite->getBoundingBox().size;
        _livesSprite->setPosition(0.5f * W + 0.5f * side - 0.3f * box.width, 0.96f * H - 0.5f * box.height);
    }
    antiAlias(_livesSprite);
    _gameLayer->addChild(_livesSprite, 0);

    _pauseButton = createHudSprite("assets/sprites/pauseIcon.png");
    _pauseButton->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    _pauseButton->setScale(scaleForHeight(_pauseButton, 0.075f * H));
    {
        const eng::Size box = _pauseButton->getBoundingBox().size;
        _pauseButton->setPosition(0.5f * W - 0.5f * side + 0.3f * box.width, 0.96f * H - 0.5f * box.height);
    }
    antiAlias(_pauseButton);
    _gameLayer->addChild(_pauseButton, 0);

    // Added after the board, beside the lives and the pause button: the HUD pictures above the
    // board then draw in one call of the HUD sheet after the board's, not one before it and one
    // after. Of the board only the faintest glow of its effects reaches up to them.
    _gravityWaveIcons.clear();
    for (int i = 0; i < 5; ++i) {
        auto* icon = createHudSprite("assets/sprites/gravitywave.png");
        _waveIconScale = scaleForHeight(icon, 0.02f * H);
        icon->setScale(_waveIconScale);
        const float w = icon->getBoundingBox().size.width;
        icon->setPosition(0.5f * W + 1.1f * w * (float)i - 2.2f * w, 0.835f * H);
        icon->setFlippedX(i % 2 == 1);
        _gameLayer->addChild(icon, 0);
        _gravityWaveIcons.push_back(icon);
    }

    _gameOverPanel = eng::Sprite::create("assets/sprites/go_bg_title.png");
    _gameOverPanel->setScreenName("game_over");
    _gameOverPanel->setPosition(bx, by);
    _gameOverPanel->setScale(scaleForWidth(_gameOverPanel, 0.85f * side));
    _gameOverPanel->setVisible(false);
    _gameOverPanel->setCascadeOpacityEnabled(true);
    _gameLayer->addChild(_gameOverPanel, 100);
    const eng::Size panel = _gameOverPanel->getContentSize();

    // The panel's share button and stars are HUD-sheet pictures. Laid over the panel in the same
    // place and scale, but after the score label, they draw in the HUD call of the replay button
    // and the banners instead of two calls of their own between the panel's texts.
    _gameOverButtons = eng::Node::create();
    _gameOverButtons->setContentSize(panel);
    _gameOverButtons->setAnchorPoint(_gameOverPanel->getAnchorPoint());
    _gameOverButtons->setPosition(_gameOverPanel->getPosition());
    _gameOverButtons->setScale(_gameOverPanel->getScale());
    _gameOverButtons->setVisible(false);
    _gameOverButtons->setCascadeOpacityEnabled(true);
    _gameLayer->addChild(_gameOverButtons, 110);

    _stars = StarsUI::create();
    if (_stars) {
        _stars->setPosition(0.5f * panel.width, 0.34f * panel.height);
        _stars->setScale(scaleForWidth(_stars, 0.6f * panel.width));
        _gameOverButtons->addChild(_stars);
    }

    _gameOverLabel = LabelHeader::create("Game Over", 0.1f * panel.height, false);
    _gameOverLabel->setPosition(0.5f * panel.width, 0.9f * panel.height);
    _gameOverLabel->setAnchorPoint(eng::Vec2(0.5f, 1));
    _gameOverLabel->setColor(ThemeColor("gameOver"));
    _gameOverPanel->addChild(_gameOverLabel);

    // Rasterised at the title's size and shown at 0.6 of it: both labels then draw from one glyph
    // atlas, in one call.
    _percentageLabel = LabelHeader::create("Top 45 %", 0.1f * panel.height, false);
    _percentageLabel->setScale(0.6f);
    _percentageLabel->setPosition(0.5f * panel.width, 0.51f * panel.height);
    _percentageLabel->setAnchorPoint(eng::Vec2(0.5f, 1));
    _percentageLabel->setOpacity(150);
    _percentageLabel->setColor(ThemeColor("percentageLabel"));
    _gameOverPanel->addChild(_percentageLabel);

    _dailyLabel = LabelHeader::create("DAILY", 0.022f * H, false);
    _dailyLabel->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    _dailyLabel->setColor(ThemeColor("percentageLabel"));
    _dailyLabel->setVisible(false);
    _gameLayer->addChild(_dailyLabel, 101);

    _shareButton = createHudSprite("assets/sprites/button_share.png");
    _shareButton->setPosition(0.5f * panel.width, 0.1f * panel.height);
    _shareButton->setAnchorPoint(eng::Vec2(0.5f, 0));
    _shareButton->setScale(scaleForWidth(_shareButton, 0.6f * panel.width));
    _gameOverButtons->addChild(_shareButton);

    _replayButton = createHudSprite("assets/sprites/icon_replay.png");
    _replayButton->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    _replayButton->setScale(scaleForHeight(_replayButton, 0.075f * H));
    _replayButton->setPosition(bx, by - 0.65f * side);
    _replayButton->setVisible(false);
    _gameLayer->addChild(_replayButton, 120);

    _dimmer = eng::Sprite::create("assets/sprites/go_bg.png");
    _dimmer->setPosition(bx, by);
    // Its dark plate reaches over the rim and the planets circling there, so that the whole
    // board dims while the game is paused (at 0.87 of the side the rim stayed bright).
    _dimmer->setScale(scaleForWidth(_dimmer, 1.08f * side));
    _dimmer->setVisible(false);
    _gameLayer->addChild(_dimmer, 102);

    _playButton = createHudSprite("assets/sprites/icon_play.png");
    _playButton->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    _playButton->setScale(scaleForHeight(_playButton, 0.075f * H));
    _playButton->setPosition(bx, by - 0.775f * side);
    _playButton->setVisible(false);
    _gameLayer->addChild(_playButton, 0);

    _forwardButton = createHudSprite("assets/sprites/icon_forward.png");
    _forwardScale = scaleForHeight(_forwardButton, 0.05f * H);
    _forwardButton->setScale(_forwardScale);
    _forwardButton->setPosition(bx - 0.45f * side, by - 0.65f * side);
    _gameLayer->addChild(_forwardButton, 0);

    _trackpad = createHudSprite("assets/sprites/trackpad.png");
    _trackpad->setAnchorPoint(eng::Vec2(1, 1));
    _trackpad->setScale(scaleForHeight(_trackpad, 0.16f * H));
    _trackpad->setPosition(bx + 0.5f * side, by - 0.59f * side);
    _trackpad->setOpacity(100);
    _gameLayer->addChild(_trackpad, 0);

    _titleMenu = TitleMenuView::create();
    if (!_titleMenu) return;
    _titleMenu->setPosition(0, 0);
    addChild(_titleMenu, 300);

    _overlayPresenter = OverlayManagerView::create();
    if (!_overlayPresenter) return;
    // It covers the screen: at half its size either way on a screen of the design's pixels.
    _overlayPresenter->setBackground(
        eng::Color4F(1, 1, 1, 0.8f),
        eng::TextureCache::getInstance()->addImage("assets/sprites/bg_dark.png", _winSize));
    _overlayPresenter->setDelegate(this);
    addChild(_overlayPresenter, 500);
    OverlayManager::getInstance()->setOverlayManagerView(_overlayPresenter);
}

void GameScene::showRatingPromptIfDue() {
    eng::UserDefault* store = settings();
    if (keys::kAppRated.get() || keys::kAppRatedMessageShown.get() || keys::kHighScore.get() < 1200 ||
        EventCollector::getInstance()->_currentEvent.eventId <= 2)
        return;
    keys::kAppRatedMessageShown.set(true);
    store->flush();

    _ratingMessage =
        Message(Localization::get("Ruviz Ezovav"),
                Localization::get("Enjoying Lumora? Would you like to rate Lumora? (+10.000 Event points)"));
    _ratingMessage.setOptions(
        {{Localization::get("No thanks"), Message::kCloseOptionId}, {Localization::get("Rate Now"), 0}});
    MessageOverlay* dialog = MessageOverlay::create();
    if (!dialog) return;
    dialog->setMessage(&_ratingMessage);
    dialog->setDelegate(this);
    dialog->setTag(RATING_DIALOG_TAG);
    OverlayManager::getInstance()->pushBack(dialog);
}

void GameScene::restart(bool byPlayer) {
    // A new round takes the place of a restored one that never went on.
    _resumePending = false;
    // Before the round draws anything from the random sequence.
    if (byPlayer)
        RoundRecorder::getInstance()->roundStarts(_restartingFromMenu, _titleMenu->getDemoTimingState(),
                                                  _gameField->elapsedTime);
    const float H = _winSize.height;
    _scoreLabel->setPosition(0.5f * _winSize.width, _pauseButton->getPositionY() -
                                                        0.125f * _pauseButton->getBoundingBox().size.height);
    _scoreLabel->setColor(kScoreColour);

    setPause(false);
    _isGameOver = false;

    _gameField->clear();
    _forwardButton->setVisible(true);
    _revivalUsed = false;

    // A new round of the day after its result is in (the game over's replay) is practice.
    if (byPlayer && _roundKind == RoundKind::Daily && RoundRecords::dailyResult(_roundDay) >= 0)
        _roundKind = RoundKind::Practice;
    if (!byPlayer) {
        _roundKind = RoundKind::Normal;
        _roundDay.clear();
    }
    const bool daily = _roundKind == RoundKind::Daily || _roundKind == RoundKind::Practice;
    keyRoundDraws();
    nameRoundScreen();

    _gameField->setLives(daily ? daily::kLives : _gameField->getMaxLifes());
    _gameField->setScore(0, false);
    _gameField->setNumberOfGravityWaves(3);

    _gameOverPanel->setVisible(false);
    _gameOverButtons->setVisible(false);
    _replayButton->setVisible(false);
    _trackpad->setVisible(true);
    _livesSprite->setRotation(0);

    _elapsedTime = 0;
    _touchTime = 0;
    _tally = RoundState::Tally();
    _gameField->speedBoost = false;

    const Phases::Phase& phase = Phases::getInstance()->getPhaseForScore(0);
    // The board's clear keeps the step length of the last round (a held fast-forward shortens
    // it); a new round orbits at the first phase's pace from its first frame.
    const bool usable = std::isfinite(phase.turnTime) && phase.turnTime > 0;
    _gameField->baseStepDuration = _gameField->stepDuration = usable ? phase.turnTime : 0.25f;
    _gameField->spawnItems(phase.getRandomPattern());
    phaseChanged();

    // Everyone starts the day's round equal: no start bonuses, and it uses up no event games.
    if (daily) {
        _bonusPoints = 0;
    } else {
        applyStartBonuses();
        if (byPlayer) EventCollector::getInstance()->decreamentActiveEventsByOneStart();
    }

    if (_bonusPoints > 0) {
        eng::Label* label = eng::Label::createWithTTF(std::string("+").append(std::to_string(_bonusPoints)),
                                                      kScoreFont, 0.07f * H);
        label->setColor(kScoreColour);
        label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        label->setScale(0.5f);
        floatLabel(label, _scoreLabel->getPosition(), 100.f, 2.f);
    }

    scoreChanged();
    _gameField->setUserInteractionEnabled(true);

    _tutorialStep = keys::kTutorialStep.get();
    if (_tutorialStep < 4) {
        setGravityWavesEnabled(false);
        showTutorialStep(_tutorialStep);
    } else if (_tutorialStep == 4) {
        if (keys::kHighScore.get() < 150) {
            setGravityWavesEnabled(false);
        } else {
            setGravityWavesEnabled(true);
            showTutorialStep(5);
        }
    } else {
        setGravityWavesEnabled(true);
    }

    placeOpeningPlanets();
    showDailyLabel();
    refreshHud();
}

void GameScene::keyRoundDraws() {
    const bool daily = _roundKind == RoundKind::Daily || _roundKind == RoundKind::Practice;
    if (!daily) {
        eng::RandomStream::release();
        _gameField->onTurnEnd = nullptr;
        return;
    }
    const std::string day = _roundDay;
    _gameField->onTurnEnd = [day](int turn) { eng::RandomStream::key(daily::streamKey(day, turn)); };
    eng::RandomStream::key(daily::streamKey(day, _gameField->turnsEnded));
}

void GameScene::showDailyLabel() {
    const bool daily = _roundKind == RoundKind::Daily || _roundKind == RoundKind::Practice;
    _dailyLabel->setVisible(daily);
    if (!daily) return;
    _dailyLabel->setString((_roundKind == RoundKind::Daily ? "DAILY " : "PRACTICE ") + _roundDay);
    // Just under the board, clear of the trackpad and, at the game over, of the replay button.
    const float side = _gameField->getContentSize().width;
    _dailyLabel->setPosition(_gameField->getPosition() + eng::Vec2(0, -0.545f * side));
}

void GameScene::startPlayRound() {
    // After the day's round (or during its game over) the play icon starts a normal round; an
    // unfinished daily round in place resumes, like any round in place.
    const bool daily = _roundKind == RoundKind::Daily || _roundKind == RoundKind::Practice;
    if (daily && (_restartOnStart || _isGameOver)) {
        _roundKind = RoundKind::Normal;
        _roundDay.clear();
        _restartOnStart = true;
    }
    nameRoundScreen();
    translateFromMenuToGame();
}

void GameScene::startDailyRound() {
    const std::string day = daily::today();
    const bool inPlace = !_restartOnStart && !_isGameOver && _roundDay == day &&
                         (_roundKind == RoundKind::Daily || _roundKind == RoundKind::Practice);
    if (!inPlace) {
        _roundDay = day;
        _roundKind = RoundRecords::dailyResult(day) >= 0 ? RoundKind::Practice : RoundKind::Daily;
        _restartOnStart = true;
    }
    nameRoundScreen();
    translateFromMenuToGame();
}

// Adds up what unlocked items and active events give at the start. The calls build on one another:
// starting from 2 lives, item 0 gives 3, event 4 raises that to 4, and event 8 then stops at its
// limit of 4. The points are rebuilt from 0 each time, so nothing carries over from the last
// round.
void GameScene::applyStartBonuses() {
    Unlockables* unlockables = Unlockables::getInstance();
    EventCollector* events = EventCollector::getInstance();
    GameField* board = _gameField;
    if (unlockables->isItemUnlocked(0)) board->setLives(board->getLifes() + 1);
    if (unlockables->isItemUnlocked(2)) board->setLives(board->getLifes() + 1);
    _bonusPoints = 0;
    if (unlockables->isItemUnlocked(4)) _bonusPoints += 200;
    // A tenth of the previous score with the fraction dropped: 1234 gives 123. Together with item
    // 4 and event 0 the bonus is 200 + 123 + 100 = 423.
    if (unlockables->isItemUnlocked(5)) _bonusPoints += (int)((double)unlockables->getPreviousScore() * 0.1);
    if (events->isEventActive(0)) _bonusPoints += 100;
    if (events->isEventActive(2)) _bonusPoints += 200;
    if (events->isEventActive(4)) board->setLives(std::min(board->getLifes() + 1, 4));
    if (events->isEventActive(6)) board->setLives(4);
    if (events->isEventActive(8)) board->setLives(std::min(board->getLifes() + 1, 4));
    if (events->isEventActive(11)) board->setLives(4);
}

void GameScene::placeOpeningPlanets() {
    _nextHandScore = 100000;
    if (keys::kTutorialStep.get() <= 3) return;
    static const eng::Vec2 ring[] = {{5, 5}, {6, 5}, {7, 5}, {5, 6}, {7, 6}, {5, 7}, {6, 7}, {7, 7}};
    for (const eng::Vec2& cell : ring)
        _gameField->addStaticGameItem(ItemType::Planet, (int)(eng::RandomStream::draw() % 4), cell, true);
    _nextHandScore = (int)(eng::RandomStream::draw() % 100) + 80;
}

// Expects a label that has no parent yet. It rises and fades during the same time and then removes
// itself, so the caller need not keep track of it.
void GameScene::floatLabel(eng::Label* label, const eng::Vec2& position, float rise, float duration) {
    label->setPosition(position);
    _gameLayer->addChild(label, 101);
    label->runAction(
        eng::Sequence::create({eng::Spawn::create({eng::MoveBy::create(duration, eng::Vec2(0, rise)),
                                                   eng::FadeOut::create(duration)}),
                               eng::RemoveSelf::create()}));
}

void GameScene::translateFromMenuToGame() {
    _gameLayer->stopAllActions();
    _titleMenu->stopAllActions();
    removeChildByTag(kMenuPictureTag);
    _slideFrom = _gameLayer->getPosition();
    _menuSlideFrom = _titleMenu->getPosition();
    // Whichever side is off-screen is hidden, so that it costs no draw calls.
    _gameLayer->setVisible(true);
    runSlide(_gameLayer, slideTo(eng::Vec2(0, 0)));
    const eng::Vec2 away(-_winSize.width, 0);
    if (eng::Sprite* picture = slidingPictureOf(_titleMenu)) {
        _titleMenu->setVisible(false);
        _titleMenu->setPosition(away);
        addChild(picture, _titleMenu->getLocalZOrder());
        runSlide(picture, eng::Sequence::create({slideTo(away), eng::RemoveSelf::create()}));
        // Its picture stands in for the menu from here on: the menu's sheet leaves GL before the
        // round's pictures go up beside it.
        eng::TextureCache::getInstance()->releaseFromGL(TitleMenuView::kSheetPicture);
    } else {
        runSlide(_titleMenu, eng::Sequence::create({slideTo(away), eng::Hide::create()}));
    }
    _isInGame = true;
    _gameField->setUserInteractionEnabled(true);
    if (_restartOnStart) {
        _restartingFromMenu = true;
        restart(true);
        _restartingFromMenu = false;
        _restartOnStart = false;
    }
    refreshHud();
}

void GameScene::startRecordedRound(bool fromMenu, bool daily, const std::string& day) {
    // The day's round of the recorded day, whatever today is.
    if (daily) daily::setToday(day);
    if (fromMenu) {
        _restartOnStart = true;
        if (daily)
            startDailyRound();
        else
            startPlayRound();
        return;
    }
    // Started from the game over or the pause screen: the board is in place already.
    _roundKind = daily ? RoundKind::Daily : RoundKind::Normal;
    _roundDay = daily ? day : std::string();
    showGameLayerAtOnce();
    _restartOnStart = false;
    setPause(false);
    restart(true);
}

void GameScene::showGameLayerAtOnce() {
    _gameLayer->stopAllActions();
    _titleMenu->stopAllActions();
    _gameLayer->setVisible(true);
    _gameLayer->setPosition(eng::Vec2(0, 0));
    _titleMenu->setPosition(eng::Vec2(-_winSize.width, 0));
    _titleMenu->setVisible(false);
    _isInGame = true;
}

void GameScene::translateFromGameToMenu() {
    _gameLayer->stopAllActions();
    _titleMenu->stopAllActions();
    removeChildByTag(kMenuPictureTag);
    _gameLayer->runAction(
        eng::Sequence::create({slideTo(eng::Vec2(_winSize.width, 0)), eng::Hide::create()}));
    _titleMenu->willBecomeVisible();
    if (eng::Sprite* picture = slidingPictureOf(_titleMenu)) {
        _titleMenu->setVisible(false);
        _titleMenu->setPosition(0, 0);
        addChild(picture, _titleMenu->getLocalZOrder());
        TitleMenuView* menu = _titleMenu;
        picture->runAction(eng::Sequence::create({slideTo(eng::Vec2(0, 0)),
                                                  eng::CallFunc::create([menu] { menu->setVisible(true); }),
                                                  eng::RemoveSelf::create()}));
    } else {
        _titleMenu->setVisible(true);
        _titleMenu->runAction(slideTo(eng::Vec2(0, 0)));
    }
    _isInGame = false;
    _gameField->setUserInteractionEnabled(false);
}

// Keeps the flag, the dimmer, the board and the buttons in step. It may be called with the state
// already in force, as restart does for a round that is not paused.
void GameScene::setPause(bool paused) {
    _isPaused = paused;
    _dimmer->setVisible(paused);
    _dimmer->stopAllActions();
    // The old fade is stopped first so that two do not work against each other. On resuming, the
    // dimmer is already hidden and this fade merely brings its opacity down to 0, ready for the
    // next pause to fade in.
    _dimmer->runAction(eng::FadeTo::create(0.5f, paused ? 200 : 0));

    _gameField->setUserInteractionEnabled(!paused);
    _playButton->setVisible(paused);

    if (paused) {
        _gameField->pause();
        setHudPicture(_pauseButton, "assets/sprites/icon_back.png");
        // During a pause the button moves from its place below the board to the board's own
        // position, and fades in from 0 to 100.
        _replayButton->setPosition(_gameField->getPosition());
        setHudPicture(_replayButton, "assets/sprites/icon_replay_white.png");
        _replayButton->setOpacity(0);
        _replayButton->stopAllActions();
        _replayButton->runAction(eng::FadeTo::create(0.5f, 100));
    } else {
        _gameField->resume();
        setHudPicture(_pauseButton, "assets/sprites/pauseIcon.png");
    }
    antiAlias(_pauseButton);

    // After the end of a round these three are left as they are; restart puts them right for the
    // next one.
    if (!_isGameOver) {
        _trackpad->setVisible(!paused);
        _forwardButton->setVisible(!paused);
        _replayButton->setVisible(paused);
    }
}

void GameScene::update(float dt) {
    if (_startDailyOnFirstFrame) {
        _startDailyOnFirstFrame = false;
        startDailyRound();
    }
    _elapsedTime += dt;
    if (_isInGame && !_isPaused && !_isGameOver) _tally.seconds += dt;
    // Damaged or missing totals are rebuilt a few rows a frame during the round, not all at once
    // in the game over's frame.
    if (!_isGameOver && !_historyTotalsReady) _historyTotalsReady = RoundHistory::repairTotals(50);
    if (_gameField->gameState == GameState::HaltRequested && _elapsedTime - _touchTime > LONG_PRESS) {
        _gameField->gameState = GameState::TurnEndRequested;
        eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("stoppedPlanets");
    }
}

// An unfinished round is saved even if it is already paused or waiting behind the menu. Pausing is
// skipped when it is already in force, since setPause would start the replay button's fade again.
void GameScene::leavesApp() {
    if (!_isGameOver) save();
    if (!_isGameOver && !_isPaused) setPause(true);
}

void GameScene::onKeyPressed(eng::EventKeyboard::KeyCode key, eng::Event*) {
    keyPressed(key);
}

void GameScene::onKeyReleased(eng::EventKeyboard::KeyCode key, eng::Event*) {
    if (key != eng::EventKeyboard::KeyCode::KEY_BACK) {
        keyReleased(key);
        return;
    }
    OverlayManager* overlays = OverlayManager::getInstance();
    if (overlays->getNumberOfStackedOverlays() > 0) {
        overlays->popBack();
        return;
    }
    if (!_isInGame) {
        if (endApplication) endApplication();
        return;
    }
    if (!_isPaused && !_isGameOver) {
        save();
        setPause(true);
    }
    translateFromGameToMenu();
}

void GameScene::willShowOverlay(OverlayView*) {}

void GameScene::willDisplayOverlay(OverlayView*) {}

void GameScene::didCloseOverlay(int) {}

// Removes the topmost overlay without looking at which view asked.
void GameScene::overlayViewShouldDismiss(OverlayView*) {
    OverlayManager::getInstance()->popBack();
}

void GameScene::overlayViewEvent(OverlayView* view, std::string, int value, void*) {
    // The view may be destroyed by the close below; read what we need first.
    const int tag = view ? view->getTag() : 0;
    OverlayManager::getInstance()->popBack();
    if (tag != RATING_DIALOG_TAG || value == 0) return;
    vnd::Links::openURL(vnd::Links::getStorePageURL());
    keys::kAppRated.set(true);
    settings()->flush();
    EventCollector* events = EventCollector::getInstance();
    events->addPoints(10000);
    events->save();
}

eng::Vec2 GameScene::getControlPoint(Control control) const {
    eng::Vec2 p;
    switch (control) {
    case Control::FastForward:
        p = _forwardButton->getPosition();
        break;
    case Control::Trackpad: {
        const eng::Rect box = _trackpad->getBoundingBox();
        p = eng::Vec2(box.origin.x + 0.5f * box.size.width, box.origin.y + 0.5f * box.size.height);
        break;
    }
    case Control::Replay:
        p = _replayButton->getPosition();
        break;
    case Control::Play:
        p = _playButton->getPosition();
        break;
    case Control::Share: {
        const eng::Rect box = _shareButton->getBoundingBox();
        return _gameOverPanel->convertToWorldSpace(
            eng::Vec2(box.origin.x + 0.5f * box.size.width, box.origin.y + 0.5f * box.size.height));
    }
    }
    return _gameLayer->convertToWorldSpace(p);
}
