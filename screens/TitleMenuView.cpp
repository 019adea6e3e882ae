#include "screens/TitleMenuView.h"
#include "Classes/Data/SettingsKeys.h"
#include "engine/base/Create.h"

#include "Classes/Data/DailyRound.h"
#include "Classes/Data/Ranks.h"
#include "Classes/Data/RoundRecords.h"
#include "Classes/Data/Unlockables.h"
#include "Classes/Game/GameField.h"
#include "Classes/Game/GameItem.h"
#include "Classes/Game/GammaRayEffect.h"
#include "Classes/Game/Phases.h"
#include "engine/action/Action.h"
#include "engine/core/Director.h"
#include "engine/store/UserDefault.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "managers/SoundManager.h"
#include "screens/AdvancedSettingsOverlay.h"
#include "screens/EventCollectorOverlay.h"
#include "screens/MenuDust.h"
#include "screens/ObjectsOverlay.h"
#include "screens/StatisticsOverlay.h"
#include "screens/UnlockableInfoOverlay.h"
#include "ui/LabelHeader.h"
#include "ui/OverlayManager.h"
#include "ui/OverlayManagerView.h"
#include "ui/StarsUI.h"
#include "vnd/GameCenter.h"
#include "vnd/ThemeColor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char* const kTapSound = "assets/soundranger/pop_20.wav";
const char* const kFont = "assets/fonts/GOGOIA.otf";
const eng::Color3B kLockedTint(200, 200, 200);

// Scales the sprite so that its width becomes `width` (no change for an empty picture).
void scaleToWidth(eng::Sprite* sprite, float width) {
    const float w = sprite->getContentSize().width;
    if (w > 0) sprite->setScale(width / w);
}

// The gentle up-and-down drift of the title and the play button.
eng::Action* floating(const eng::Vec2& low, const eng::Vec2& high) {
    return eng::RepeatForever::create(eng::Sequence::create(
        {eng::EaseInOut::create(eng::MoveTo::create(3.f, low), 2.3f), eng::MoveTo::create(4.f, high)}));
}

void tapSound(float pitch) {
    SoundManager::getInstance()->playSound(kTapSound, pitch, 0, 0.3f);
}

// Pushes a freshly built screen with its tag; a screen that could not be built is not shown.
void push(OverlayView* overlay, int tag) {
    if (!overlay) return;
    overlay->setTag(tag);
    OverlayManager::getInstance()->pushBack(overlay);
}

} // namespace

bool TitleMenuView::showsKeyHint = false;

TitleMenuView* TitleMenuView::create() {
    return eng::createInitialized<TitleMenuView>();
}

TitleMenuView::~TitleMenuView() {
    for (eng::Sprite* sprite : _unlockableSprites)
        sprite->release();
}

eng::Sprite* TitleMenuView::menuSprite(const std::string& path) {
    if (eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(path))
        return eng::Sprite::createWithSpriteFrame(frame);
    return eng::Sprite::create(path);
}

void TitleMenuView::setMenuPicture(eng::Sprite* sprite, const std::string& path) {
    if (eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(path))
        sprite->setSpriteFrame(frame);
    else
        sprite->setTexture(path);
}

bool TitleMenuView::init() {
    if (!Node::init()) return false;
    setScreenName("title");
    eng::Director* director = eng::Director::getInstance();
    const eng::Size size = director->getVisibleSize();
    const float W = size.width, H = size.height;
    setContentSize(size);
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);

    eng::EventDispatcher* dispatcher = director->getEventDispatcher();
    dispatcher->addEventListenerWithSceneGraphPriority(
        eng::EventListenerCustom::create("unlockablesChanges",
                                         [this](eng::EventCustom*) { unlockablesChanged(); }),
        this);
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
    dispatcher->addEventListenerWithSceneGraphPriority(touches, this);

    // Dust that glows up and fades where it appears, anywhere on screen, behind everything.
    addChild(MenuDust::create(eng::Color3B(76, 48, 56), size));

    // A small board with the three specials circling it.
    const float b = 0.375f * H;
    _boardSide = b;
    _board = GameField::create();
    if (!_board) return false;
    _board->setContentSize(eng::Size(b, b));
    _board->setPosition(0.5f * W, 0.7f * H - 0.5f * b);
    _board->setUserInteractionEnabled(false);
    addChild(_board);
    Phases::Pattern specials;
    specials.positions = {0, 6, 15};
    specials.codes = {8, 6, 7};
    _board->spawnItems(specials);
    liftDemoPictures(true);

    eng::Sprite* glow = eng::Sprite::create("assets/sprites/go_bg_title.png");
    scaleToWidth(glow, 0.83f * b);
    glow->setOpacity(150);
    _board->addChild(glow);

    _playIcon = menuSprite("assets/sprites/icon_play.png");
    scaleToWidth(_playIcon, 0.07f * H);
    _playIcon->setPosition(0.5f * W, 0.225f * H);
    _playIcon->runAction(floating(eng::Vec2(0.5f * W, 0.22f * H), eng::Vec2(0.5f * W, 0.23f * H)));
    addChild(_playIcon);

    struct IconSpec {
        eng::Sprite** field;
        const char* path;
        float x;
        uint8_t opacity;
    };
    const IconSpec icons[] = {
        {&_settingsIcon, "assets/sprites/icon_settings.png", 0.2f, 200},
        {&_eventsIcon, "assets/sprites/icon_time.png", 0.4f, 255},
        {&_objectsIcon, "assets/sprites/icon_objects.png", 0.6f, 200},
        {&_leaderboardIcon, "assets/sprites/icon_list.png", 0.8f, 200},
    };
    for (const IconSpec& icon : icons) {
        eng::Sprite* sprite = menuSprite(icon.path);
        scaleToWidth(sprite, 0.05f * H);
        sprite->setPosition(icon.x * W, 0.925f * H);
        sprite->setOpacity(icon.opacity);
        addChild(sprite);
        *icon.field = sprite;
    }
    // The objects icon is sized like the settings icon so the row looks even.
    _objectsIcon->setScale(_settingsIcon->getScale());
    // The statistics sit on a light plate at the foot of the screen, under the play button.
    _statsIcon = menuSprite("assets/sprites/icon_stats.png");
    scaleToWidth(_statsIcon, 0.05f * H);
    // Beside the play icon, clear of the daily entry and the key hint beneath it.
    _statsIcon->setPosition(0.5f * W + 0.16f * H, 0.225f * H);
    _statsIcon->setOpacity(220);
    addChild(_statsIcon);

    // The daily entry: a smaller play icon of the same sheet (drawn with the icons), its label
    // with the texts.
    _dailyIcon = menuSprite("assets/sprites/icon_play.png");
    scaleToWidth(_dailyIcon, 0.04f * H);
    // Below the play icon and outside its touch circle (as wide as the icon, about its centre).
    _dailyIcon->setPosition(0.5f * W, 0.13f * H);
    _dailyIcon->setColor(eng::Color3B(240, 200, 150));
    addChild(_dailyIcon);

    _title = menuSprite("assets/sprites/title.png");
    if (_title->getContentSize().height > 0) _title->setScale(0.115f * H / _title->getContentSize().height);
    // On a phone narrower than 9:18 the logo at that height would be wider than the screen.
    const float titleWidth = _title->getBoundingBox().size.width;
    if (titleWidth > 0.9f * W) _title->setScale(_title->getScale() * 0.9f * W / titleWidth);
    _title->setPosition(0.5f * W, 0.8f * H);
    _title->runAction(floating(eng::Vec2(0.5f * W, 0.795f * H), eng::Vec2(0.5f * W, 0.805f * H)));
    addChild(_title);

    // The texts over the board sit in a layer of their own that matches the board's space but is
    // drawn after the icons, so that the unlockable pictures and the icons, all on one sheet, go
    // out in one draw call; none of them overlaps a text.
    auto* texts = eng::Node::create();
    texts->setPosition(_board->convertToWorldSpace(eng::Vec2::ZERO));
    addChild(texts);

    _highScoreLabel = eng::Label::createWithTTF("0", kFont, 0.07f * H);
    _highScoreLabel->setPosition(0, 0.25f * b);
    _highScoreLabel->setColor(eng::Color3B(218, 217, 202));
    texts->addChild(_highScoreLabel);

    _rankLabel = LabelHeader::create("Top 45%", 0.02f * H, false);
    _rankLabel->setPosition(0, 0);
    _rankLabel->setColor(eng::Color3B(177, 118, 86));
    texts->addChild(_rankLabel);

    _phaseLabel = eng::Label::createWithTTF("Phase 1", kFont, 0.02f * H);
    _phaseLabel->setPosition(0, 0.3f * b);
    texts->addChild(_phaseLabel);

    _dailyLabel = LabelHeader::create("DAILY", 0.02f * H, false);
    _dailyLabel->setColor(eng::Color3B(218, 217, 202));
    _dailyLabel->setPosition(texts->convertToNodeSpace(eng::Vec2(0.5f * W, 0.097f * H)));
    texts->addChild(_dailyLabel);

    _stars = StarsUI::create();
    if (_stars) {
        _stars->setPosition(0, -0.125f * b);
        const float starsWidth = _stars->getContentSize().width;
        if (starsWidth > 0) _stars->setScale(0.5f * b / starsWidth);
        _board->addChild(_stars, 101);
    }

    const float spacing = 0.25f * b;
    for (int i = 0; i < Unlockables::kItemCount; ++i) {
        eng::Sprite* sprite = eng::Sprite::create();
        sprite->retain();
        sprite->setPosition(spacing * (float)(i % 3 - 1), -spacing * (float)(i / 3));
        _board->addChild(sprite);
        _unlockableSprites.push_back(sprite);
        showUnlockable(i);
    }
    _itemScale = _unlockableSprites.front()->getScale();

    if (showsKeyHint) {
        // Quiet, under the play icon: the keys for a player at a keyboard.
        _keyHint =
            LabelHeader::create("Space: launch, stop, end the turn  \u00b7  Arrows: swipe\n"
                                "Hold F: faster  \u00b7  P: pause  \u00b7  R: replay  \u00b7  Esc: back",
                                0.017f * H, false);
        _keyHint->setAlignment(eng::TextHAlignment::CENTER);
        _keyHint->setPosition(0.5f * W, 0.052f * H);
        _keyHint->setColor(ThemeColor("main"));
        _keyHint->setOpacity(150);
        addChild(_keyHint);
    }

    willBecomeVisible();
    scheduleUpdate();
    _rankLabel->setVisible(false);
    _phaseLabel->setVisible(false);
    if (_stars) _stars->setVisible(false);
    return true;
}

namespace {

// Exact text of a float (hexadecimal), and back.
void putFloat(std::string& out, float v) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%a ", static_cast<double>(v));
    out += buffer;
}

bool takeFloat(const char*& p, float& v) {
    char* end = nullptr;
    const double d = std::strtod(p, &end);
    if (end == p || !std::isfinite(d)) return false;
    v = static_cast<float>(d);
    p = end;
    return true;
}

bool takeInt(const char*& p, long& v) {
    char* end = nullptr;
    v = std::strtol(p, &end, 10);
    if (end == p) return false;
    p = end;
    return true;
}

GammaRayEffect* glowOf(GameItem* item) {
    return dynamic_cast<GammaRayEffect*>(item->getChildByTag(GameItem::kEffectTag));
}

} // namespace

std::string TitleMenuView::getDemoTimingState() const {
    std::string out;
    putFloat(out, _board->stepTimer);
    putFloat(out, _board->stepDuration);
    out += std::to_string(_board->gameState) + " " + std::to_string(_board->flyingItems.size()) + " ";
    for (GameItem* item : _board->flyingItems) {
        out += std::to_string(item->orbitIndex) + " ";
        GammaRayEffect* glow = glowOf(item);
        out += glow ? "1 " : "0 ";
        if (!glow) continue;
        for (float t : glow->lifeTimers)
            putFloat(out, t);
        putFloat(out, glow->burstTimer);
    }
    return out;
}

bool TitleMenuView::setDemoTimingState(const std::string& text) {
    const char* p = text.c_str();
    float stepTimer = 0, stepDuration = 0;
    long state = 0, count = 0;
    if (!takeFloat(p, stepTimer) || !takeFloat(p, stepDuration) || !takeInt(p, state) || !takeInt(p, count) ||
        count != static_cast<long>(_board->flyingItems.size()) || _board->outline.empty())
        return false;
    for (GameItem* item : _board->flyingItems) {
        long index = 0, hasGlow = 0;
        if (!takeInt(p, index) || !takeInt(p, hasGlow) || index < 0) return false;
        GammaRayEffect* glow = glowOf(item);
        if ((hasGlow != 0) != (glow != nullptr)) return false;
        item->orbitIndex = static_cast<int>(index);
        item->gridPos = _board->outline[static_cast<size_t>(index) % _board->outline.size()];
        if (!glow) continue;
        for (float& t : glow->lifeTimers)
            if (!takeFloat(p, t)) return false;
        if (!takeFloat(p, glow->burstTimer)) return false;
    }
    _board->stepTimer = stepTimer;
    _board->stepDuration = stepDuration;
    _board->gameState = static_cast<int>(state);
    return true;
}

void TitleMenuView::liftDemoPictures(bool lifted) {
    _demoPicturesLifted = lifted;
    for (GameItem* item : _board->flyingItems)
        if (item->tileSprite) item->tileSprite->setGlobalZOrder(lifted ? kTopZ : 0.f);
}

void TitleMenuView::update(float dt) {
    Node::update(dt);
    // Overlays draw at the menu's global z, above it by tree order only: while one is stacked, and
    // until the last one has slid out, the demo board's pictures go back into the tree order, under
    // it (lifted early they drew over the leaving overlay, and kept the menu from being drawn from
    // its picture for the whole hide animation).
    OverlayManager* overlays = OverlayManager::getInstance();
    const OverlayManagerView* presenter = overlays->getOverlayManagerView();
    const bool covered =
        overlays->getNumberOfStackedOverlays() > 0 || (presenter && presenter->showsAnOverlay());
    if (covered == _demoPicturesLifted) liftDemoPictures(!covered);
}

void TitleMenuView::showUnlockable(int item) {
    Unlockables* unlockables = Unlockables::getInstance();
    const bool unlocked = unlockables->isItemUnlocked(item);
    eng::Sprite* sprite = _unlockableSprites[item];
    setMenuPicture(sprite, unlockables->getImageForItem(item) + (unlocked ? ".png" : "_locked.png"));
    sprite->setOpacity(unlocked ? 255 : 200);
    sprite->setColor(unlocked ? eng::Color3B::WHITE : kLockedTint);
    // The bright and the locked pictures differ in size; either fills 0.2 of the board's width.
    scaleToWidth(sprite, 0.2f * _boardSide);
}

void TitleMenuView::willBecomeVisible() {
    const int best = keys::kHighScore.get();
    _phaseLabel->setString("Phase " + std::to_string(keys::kHighPhase.get() + 1));
    _highScoreLabel->setString(best == 0 ? std::string("0 Points") : std::to_string(best));
    // Like the title, the score is capped in width: at its height-based size "0 Points" or a long
    // record would run over the sides of the glowing plate it sits on, on a narrow phone.
    _highScoreLabel->setScale(1.f);
    const float width = _highScoreLabel->getContentSize().width;
    const float room = 0.62f * _boardSide;
    if (width > room) _highScoreLabel->setScale(room / width);
    const int percentage = Ranks::getInstance()->getPercentageForScore(best);
    _rankLabel->setString("Top " + std::to_string(percentage) + " %");
    if (_stars) _stars->setPercentage(1.f - (float)percentage / 100.f);

    const bool dailyOpen = keys::kTutorialStep.get() > 3;
    _dailyIcon->setVisible(dailyOpen);
    _dailyLabel->setVisible(dailyOpen);
    const std::string day = daily::today();
    const int result = RoundRecords::dailyResult(day);
    _dailyLabel->setString(result < 0 ? "DAILY " + day
                                      : "DAILY " + day + ": " + daily::withThousands(result) + " - PRACTISE");
}

void TitleMenuView::unlockablesChanged() {
    for (int i = 0; i < (int)_unlockableSprites.size(); ++i)
        showUnlockable(i);
}

void TitleMenuView::play() {
    eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("startGame");
    tapSound(0.8f);
}

void TitleMenuView::openUnlockableDialogOfItem(int item) {
    push(UnlockableInfoOverlay::createForItem(item), 30);
}

void TitleMenuView::onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (touches.empty()) return;
}

void TitleMenuView::onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (touches.empty()) return;
}

void TitleMenuView::onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (touches.empty()) return;
    const eng::Vec2 location = touches.front()->getLocation();
    const eng::Vec2 p = convertToNodeSpace(location);
    // An icon answers a touch within one icon width of its centre; the first in this order wins.
    auto hits = [&p](const eng::Sprite* icon) {
        return icon->getPosition().distance(p) < icon->getBoundingBox().size.width;
    };
    if (hits(_playIcon)) {
        play();
    } else if (_dailyIcon->isVisible() &&
               (hits(_dailyIcon) || _dailyLabel->getBoundingBox().containsPoint(
                                        _dailyLabel->getParent()->convertToNodeSpace(location)))) {
        eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("startDailyGame");
        tapSound(0.8f);
    } else if (hits(_settingsIcon)) {
        push(AdvancedSettingsOverlay::create(), 22);
        tapSound(0.5f);
    } else if (hits(_objectsIcon)) {
        push(ObjectsOverlay::create(), 35);
        tapSound(0.5f);
    } else if (hits(_eventsIcon)) {
        push(EventCollectorOverlay::create(), 35);
        tapSound(0.5f);
    } else if (hits(_leaderboardIcon)) {
        vnd::GameCenter* service = vnd::GameCenter::getInstance();
        eng::UserDefault* settings = eng::UserDefault::getInstance();
        // The player asked for the leaderboard, so a service turned off or logged out comes back.
        if (!service->isLoggedIn() || keys::kGamecenterDeactivated.get()) {
            keys::kGamecenterDeactivated.set(false);
            settings->flush();
            service->login();
        }
        service->showScores("lumora_best_scores");
        tapSound(0.5f);
    } else if (hits(_statsIcon)) {
        push(StatisticsOverlay::create(), kStatisticsTag);
        tapSound(0.5f);
    } else {
        const eng::Vec2 onBoard = _board->convertToNodeSpace(location);
        for (int i = 0; i < (int)_unlockableSprites.size(); ++i) {
            eng::Sprite* sprite = _unlockableSprites[i];
            if (!sprite->getBoundingBox().containsPoint(onBoard)) continue;
            // Squeezed back to its fitted size (a tap during a squeeze does not shrink it).
            const float width = sprite->getContentSize().width;
            const float scale = width > 0 ? 0.2f * _boardSide / width : _itemScale;
            sprite->stopAllActions();
            sprite->runAction(eng::Sequence::create(
                {eng::ScaleTo::create(0.1f, 0.9f * scale), eng::ScaleTo::create(0.05f, 1.05f * scale),
                 eng::ScaleTo::create(0.025f, 0.975f * scale), eng::ScaleTo::create(0.01f, scale)}));
            openUnlockableDialogOfItem(i);
            tapSound(0.9f);
            break;
        }
    }
}
