#include "screens/TitleMenuView.h"

#include "Classes/Data/Unlockables.h"
#include "Classes/Game/GameField.h"
#include "Classes/Game/Phases.h"
#include "engine/action/Action.h"
#include "engine/app/Director.h"
#include "engine/app/UserDefault.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "scene/SoundManager.h"

#include <string>

namespace {

// Scales the sprite so that its width becomes `width` (no change for an empty picture).
void scaleToWidth(eng::Sprite* sprite, float width) {
    const float w = sprite->getContentSize().width;
    if (w > 0) sprite->setScale(width / w);
}

// The gentle up-and-down drift of the title and the play button around `centre`.
eng::Action* floating(const eng::Vec2& low, const eng::Vec2& high) {
    return eng::RepeatForever::create(eng::Sequence::create(
        {eng::EaseInOut::create(eng::MoveTo::create(3.f, low), 2.3f), eng::MoveTo::create(4.f, high)}));
}

} // namespace

TitleMenuView* TitleMenuView::create() {
    auto* view = new TitleMenuView();
    if (view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

bool TitleMenuView::init() {
    if (!Node::init()) return false;
    eng::Director* director = eng::Director::getInstance();
    const eng::Size size = director->getVisibleSize();
    const float W = size.width, H = size.height;
    setContentSize(size);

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
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);

    // Dust that glows up and fades where it appears, anywhere on screen.
    auto* dust = eng::ParticleExplosion::createWithTotalParticles(30);
    dust->setTexture(eng::TextureCache::getInstance()->addImage("assets/effects/particle.png"));
    dust->setStartSize(4 * H / 2500);
    dust->setEndSize(60 * H / 2500);
    dust->setSpeed(0);
    dust->setSpeedVar(0);
    dust->setLife(2.5f);
    dust->setLifeVar(0.5f);
    dust->setEmissionRate(20);
    dust->setDuration(eng::ParticleSystem::kDurationInfinity);
    dust->setStartSpin(0);
    dust->setStartSpinVar(0);
    dust->setPositionType(eng::ParticleSystem::PositionType::RELATIVE);
    dust->setPosition(W / 2, H / 2);
    dust->setPosVar(eng::Vec2(W / 2, H / 2));
    dust->setStartColor(eng::Color4F(76 / 255.f, 48 / 255.f, 56 / 255.f, 1));
    dust->setStartColorVar(eng::Color4F(0, 0, 0, 0.2f));
    dust->setEndColor(eng::Color4F(76 / 255.f, 48 / 255.f, 56 / 255.f, 0));
    dust->setEndColorVar(eng::Color4F(0.8f, 0.8f, 0.8f, 0));
    dust->setAutoRemoveOnFinish(false);
    addChild(dust);

    // A small board with the three specials circling it.
    const float b = 0.375f * H;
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

    auto* glow = eng::Sprite::create("assets/sprites/go_bg_title.png");
    if (glow->getContentSize().width > 0) glow->setScale(0.83f * b / glow->getContentSize().width);
    glow->setOpacity(150);
    _board->addChild(glow);

    _playIcon = eng::Sprite::create("assets/sprites/icon_play.png");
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
        eng::Sprite* sprite = eng::Sprite::create(icon.path);
        scaleToWidth(sprite, 0.05f * H);
        sprite->setPosition(icon.x * W, 0.925f * H);
        sprite->setOpacity(icon.opacity);
        addChild(sprite);
        *icon.field = sprite;
    }
    // The objects icon is sized like the settings icon so the row looks even.
    _objectsIcon->setScale(_settingsIcon->getScale());

    _title = eng::Sprite::create("assets/sprites/title.png");
    if (_title->getContentSize().height > 0) _title->setScale(0.115f * H / _title->getContentSize().height);
    _title->setPosition(0.5f * W, 0.8f * H);
    _title->runAction(floating(eng::Vec2(0.5f * W, 0.795f * H), eng::Vec2(0.5f * W, 0.805f * H)));
    addChild(_title);

    _highScoreLabel = eng::Label::createWithTTF("0", "assets/fonts/GOGOIA.otf", 0.07f * H);
    _highScoreLabel->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    _highScoreLabel->setPosition(0, 0.25f * b);
    _highScoreLabel->setColor(eng::Color3B(218, 217, 202));
    _board->addChild(_highScoreLabel);

    Unlockables* unlockables = Unlockables::getInstance();
    const float spacing = 0.25f * b;
    for (int i = 0; i < 6; ++i) {
        const bool unlocked = unlockables->isItemUnlocked(i);
        const std::string image = unlockables->getImageForItem(i) + (unlocked ? ".png" : "_locked.png");
        eng::Sprite* sprite = eng::Sprite::create(image);
        if (!unlocked) {
            sprite->setOpacity(200);
            sprite->setColor(eng::Color3B(200, 200, 200));
        }
        if (sprite->getContentSize().width > 0) sprite->setScale(0.2f * b / sprite->getContentSize().width);
        sprite->setPosition(spacing * (float)(i % 3 - 1), -spacing * (float)(i / 3));
        _board->addChild(sprite);
        _unlockableSprites.push_back(sprite);
    }
    _itemScale = _unlockableSprites.front()->getScale();

    willBecomeVisible();
    return true;
}

void TitleMenuView::willBecomeVisible() {
    const int best = eng::UserDefault::getInstance()->getIntegerForKey("high_score", 0);
    _highScoreLabel->setString(best == 0 ? std::string("0 Points") : std::to_string(best));
}

void TitleMenuView::onTouchesBegan(const std::vector<eng::Touch*>&, eng::Event*) {}

void TitleMenuView::onTouchesMoved(const std::vector<eng::Touch*>&, eng::Event*) {}

void TitleMenuView::onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (touches.empty()) return;
    const eng::Vec2 p = convertToNodeSpace(touches.front()->getLocation());
    // An icon answers a touch within one icon width of its centre.
    auto hits = [&p](const eng::Sprite* icon) {
        return icon->getPosition().distance(p) < icon->getBoundingBox().size.width;
    };
    if (hits(_playIcon)) {
        eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("startGame");
        SoundManager::getInstance()->playSound("assets/soundranger/pop_20.wav", 0.8f, 0, 0.3f);
    }
}
