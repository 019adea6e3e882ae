// The heads-up display of the game scene: score, lives, gravity waves, the phase banner and the
// notification banners for cosmic events, found objects and newly met specials.
#include "Classes/Data/EventCollector.h"
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/ObjectsCollector.h"
#include "Classes/Game/ExplosionParticle.h"
#include "Classes/Game/GameField.h"
#include "Classes/Game/Phases.h"
#include "engine/action/Bounce.h"
#include "engine/base/ReducedMotion.h"
#include "engine/action/Action.h"
#include "engine/store/UserDefault.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "scene/GameScene.h"
#include "managers/SoundManager.h"
#include "ui/LabelHeader.h"

#include <algorithm>
#include <sstream>
#include <string>

namespace {

// The dark brown of the banners' texts (and icons) on their light plate.
const eng::Color3B kBannerInk(106, 70, 60);

// Turns changes of the board's state into what the player sees. The handlers read current values
// from _gameField, then update a label or icon and start short action sequences. Temporary labels,
// pictures and banners end their sequences by removing themselves, so no pointer to them is kept.
// Unlock notices, cosmic events and found objects share one path, spawnNotification, and booleans
// in the user settings record which unlocks and finds have been announced.
eng::UserDefault* settings() {
    return eng::UserDefault::getInstance();
}

void setKeyAndFlush(const BoolSetting& key) {
    key.set(true);
    settings()->flush();
}

// A scale-to sequence over the given (factor, seconds) pairs of a resting scale.
eng::Action* bounce(float rest, std::initializer_list<std::pair<float, float>> steps) {
    std::vector<eng::FiniteTimeAction*> actions;
    float total = 0;
    for (const auto& [factor, seconds] : steps) {
        actions.push_back(eng::ScaleTo::create(seconds, factor * rest));
        total += seconds;
    }
    // With motion reduced, an even change to the resting scale in the same time.
    if (eng::ReducedMotion::isOn()) return eng::ScaleTo::create(total, rest);
    return eng::Sequence::create(actions);
}

} // namespace

float GameScene::getDisplayedScore() const {
    return _gameField->getScore() + (float)_bonusPoints;
}

void GameScene::scoreChanged() {
    std::ostringstream text;
    text << getDisplayedScore();
    _scoreLabel->setString(text.str());
}

namespace {

const char* livesPicture(int n) {
    static const char* const pictures[] = {"assets/sprites/life_0.png", "assets/sprites/life_1.png",
                                           "assets/sprites/life_2.png", "assets/sprites/life_3.png",
                                           "assets/sprites/life_4.png"};
    return n >= 0 && n <= 4 ? pictures[n] : pictures[0];
}

} // namespace

void GameScene::refreshHud() {
    scoreChanged();
    const int lives = _gameField->getLifes();
    setHudPicture(_livesSprite, livesPicture(lives));
    const int waves = _gameField->getNumberGravityWaves();
    for (int i = 0; i < (int)_gravityWaveIcons.size(); ++i) {
        eng::Sprite* icon = _gravityWaveIcons[(size_t)i];
        const bool lit = i < waves;
        icon->setOpacity(lit ? 255 : 50);
        icon->setColor(lit ? eng::Color3B(255, 255, 255) : eng::Color3B(140, 140, 140));
    }
}

void GameScene::lifeChanged() {
    const int n = _gameField->getLifes();
    setHudPicture(_livesSprite, livesPicture(n));

    const bool silent = _gameField->getScore() == 0;
    auto floating = [this](const char* text, float rise) {
        eng::Label* label = LabelHeader::create(text, 0.02f * _winSize.height, false);
        label->setPosition(_livesSprite->getPosition());
        _gameLayer->addChild(label, 101);
        label->runAction(eng::Sequence::create(
            {eng::Spawn::create({eng::MoveBy::create(3.f, eng::Vec2(0, rise)), eng::FadeTo::create(3.f, 0)}),
             eng::RemoveSelf::create()}));
    };
    // The indicator's spin; none with motion reduced.
    const float spin = eng::ReducedMotion::isOn() ? 0.f : 360.f;
    if (n > _shownLives) {
        _livesSprite->runAction(eng::RotateBy::create(0.5f, spin));
        if (!silent) floating("+1", 100.f);
    } else if (n < _shownLives) {
        if (!silent) floating("-1", -100.f);
        _livesSprite->runAction(eng::RotateBy::create(0.5f, -spin));
    }
    _shownLives = n;
}

// An icon's opacity doubles as the record of its state, 255 for an available wave and 50 for a
// missing one, so only icons that change bounce. Falling from 3 waves to 2 leaves icons 0 and 1
// alone and bounces icon 2. The opacity must be tested before it is set.
void GameScene::gravityWavesChanged() {
    const int n = _gameField->getNumberGravityWaves();
    const float s = _waveIconScale;
    for (int i = 0; i < (int)_gravityWaveIcons.size(); ++i) {
        eng::Sprite* icon = _gravityWaveIcons[(size_t)i];
        if (i < n) {
            if (icon->getOpacity() != 255)
                icon->runAction(bounce(s, {{1.5f, 0.1f}, {0.8f, 0.05f}, {1.1f, 0.025f}, {1.f, 0.01f}}));
            icon->setOpacity(255);
            icon->setColor(eng::Color3B(255, 255, 255));
        } else {
            if (icon->getOpacity() != 50)
                icon->runAction(bounce(s, {{0.3f, 0.1f}, {1.2f, 0.05f}, {0.9f, 0.025f}, {1.f, 0.01f}}));
            icon->setOpacity(50);
            icon->setColor(eng::Color3B(140, 140, 140));
        }
    }
}

void GameScene::phaseChanged() {
    displayPhaseLabel(2.5f);
    if (keys::kTutorialStep.get() <= 3) return;
    struct Notice {
        int phase;
        const BoolSetting& key;
        const char* image;
        const char* text;
    };
    static const Notice notices[] = {
        {1, keys::kSupernovaUnlocked, "assets/sprites/supernova.png", "SUPERNOVA UNLOCKED!"},
        {3, keys::kBlackholeUnlocked, "assets/sprites/black.png", "BLACK HOLE UNLOCKED!"},
        {4, keys::kGammarayUnlocked, "assets/sprites/gammaray.png", "GAMMA RAY BURST UNLOCKED!"},
    };
    const int phase = _gameField->getCurrentPhase();
    for (const Notice& notice : notices) {
        if (phase != notice.phase || notice.key.get()) continue;
        spawnNotification(notice.image, notice.text, 0);
        setKeyAndFlush(notice.key);
        return;
    }
}

void GameScene::displayPhaseLabel(float d) {
    const float H = _winSize.height;
    const int index = Phases::getInstance()->getPhaseForScore((int)_gameField->getScore()).index;
    eng::Label* label =
        eng::Label::createWithTTF("Phase " + std::to_string(index + 1), "assets/fonts/GOGOIA.otf", 0.05f * H);
    label->setColor(_scoreLabel->getColor());
    label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    // With motion reduced the banner only fades in and out, at its own size.
    const bool calm = eng::ReducedMotion::isOn();
    label->setOpacity(0);
    label->setScale(calm ? 1.f : 0.f);
    label->setPosition(_scoreLabel->getPosition());
    label->setTag(kPhaseBannerTag);
    _gameLayer->addChild(label, 101);

    _scoreLabel->stopAllActions();
    _scoreLabel->runAction(
        eng::Sequence::create({eng::FadeTo::create(0.1f * d, 0), eng::DelayTime::create(0.8f * d),
                               eng::FadeTo::create(0.1f, 255)}));

    label->runAction(eng::Sequence::create({
        eng::DelayTime::create(0.1f * d),
        eng::Spawn::create(
            {eng::FadeTo::create(0.2f * d, 255),
             eng::bounceScale({{0.1f, 1.1f}, {0.05f, 0.95f}, {0.025f, 1.025f}, {0.01f, 1.f}})}),
        eng::DelayTime::create(0.5f * d),
        eng::Spawn::create({calm ? static_cast<eng::FiniteTimeAction*>(eng::DelayTime::create(0.1f * d))
                                 : eng::Sequence::create({eng::ScaleTo::create(0.05f * d, 1.1f),
                                                          eng::ScaleTo::create(0.05f * d, 0)}),
                            eng::FadeTo::create(0.1f * d, 0)}),
        eng::RemoveSelf::create(),
    }));

    auto* burst = ExplosionParticle::create(10);
    burst->setColor(eng::Color3B(80, 69, 76));
    burst->setLifeTime(2.f);
    burst->setEndColorVar(eng::Color4F(0, 0, 0, 0));
    burst->setGravity(eng::Vec2(0, -2));
    const eng::Size box = label->getContentSize();
    burst->setPosVar(eng::Vec2(0.6f * box.width, 0.6f * box.height));
    burst->setPosition(_scoreLabel->getPosition());
    // Just under the texts of the HUD (101): two phase banners at once (an event's start bonus
    // passing a phase as the round opens) then draw both bursts in one call of the tile sheet and
    // both labels in one of their atlas, where each burst drawn over its label cost two more.
    _gameLayer->addChild(burst, 100);
}

void GameScene::cosmicEventStarted() {
    EventCollector* events = EventCollector::getInstance();
    for (size_t i = 0; i < events->_startedEvents.size(); ++i) {
        const int id = events->_startedEvents[i];
        // Banners are staggered by 2 seconds: three events start theirs at 0, 2 and 4.
        spawnNotification("assets/sprites/icon_time.png",
                          "Cosmic Event Started: " + events->getEventInfoForIndex((unsigned)id).name,
                          2.f * (float)i);
    }
    // Emptied once announced, or the next call would announce the same events again.
    events->_startedEvents.clear();
}

void GameScene::handCollected() {
    ObjectsCollector::SObject* object =
        ObjectsCollector::getInstance()->getRandomObjectForPhase(_gameField->getCurrentPhase());
    if (!keys::kFirstHandCollected.get()) setKeyAndFlush(keys::kFirstHandCollected);
    if (!_gameField->hand || !object) return;

    if (!object->unlocked) {
        object->unlocked = true;
        spawnNotification(object->image, "Object found: " + object->name, 0);
        setKeyAndFlush(keys::objectUnlocked(object->id));
    }

    const eng::Vec2 at = _gameField->hand->getPosition();
    const float boardHeight = _gameField->getContentSize().height;
    auto* picture = createHudSprite(object->image);
    picture->setAnchorPoint(eng::Vec2(0.5f, 0));
    picture->setPosition(at);
    const float h = picture->getContentSize().height;
    if (h > 0) picture->setScale(0.06f * boardHeight / h);
    _gameField->contentNode->addChild(picture, 300);
    picture->runAction(
        eng::Sequence::create({eng::Spawn::create({eng::MoveBy::create(3.f, eng::Vec2(0, 0.2f * boardHeight)),
                                                   eng::FadeOut::create(3.f)}),
                               eng::RemoveSelf::create()}));

    eng::Label* points = LabelHeader::create(std::string("+").append(std::to_string(object->points)),
                                             0.02f * _winSize.height, false);
    points->setColor(eng::Color3B(255, 255, 255));
    points->setPosition(at + eng::Vec2(0, 1.4f * picture->getBoundingBox().size.height));
    _gameField->contentNode->addChild(points, 200);
    points->runAction(
        eng::Sequence::create({eng::Spawn::create({eng::MoveBy::create(3.f, eng::Vec2(0, 0.3f * boardHeight)),
                                                   eng::FadeOut::create(3.f)}),
                               eng::RemoveSelf::create()}));

    _bonusPoints += object->points;
    scoreChanged();

    _gameField->hand->removeFromParent();
    _gameField->hand = nullptr;
}

namespace {
constexpr float kBannerTextZ = 0.5f;
// Tag of a banner's own run (its wait, slide in, stay and slide out).
constexpr int kBannerRunTag = 7303;
// Seconds a banner moves and stays once its wait is over: 0.75 s in, 4 s shown, 0.75 s out.
constexpr float kBannerShownSeconds = 0.75f + 4.f + 0.75f;
// Banners share one place at the top of the screen: each takes its turn this long after the one
// before it, as two cosmic events starting together are spaced.
constexpr float kBannerTurnSeconds = 2.f;
} // namespace

float GameScene::bannerTurnDelay(float delay) const {
    float wait = delay;
    for (eng::Node* child : getChildren()) {
        if (child->getTag() != kBannerTag) continue;
        const auto* run = dynamic_cast<const eng::ActionInterval*>(child->getActionByTag(kBannerRunTag));
        if (!run) continue;
        // Seconds from now until that banner starts to move (negative once it has).
        const float start = run->getDuration() - kBannerShownSeconds - (float)run->getElapsed();
        wait = std::max(wait, start + kBannerTurnSeconds);
    }
    return wait;
}

void GameScene::spawnNotification(const std::string& image, const std::string& text, float delay) {
    const float W = _winSize.width, H = _winSize.height;
    delay = bannerTurnDelay(delay);
    auto* banner = createHudSprite("assets/sprites/notbg.png");
    const float bannerHeight = banner->getContentSize().height;
    if (bannerHeight > 0) banner->setScale(0.11f * H / bannerHeight);
    banner->setAnchorPoint(eng::Vec2(0.5f, 1));
    banner->setPosition(0.5f * W, 1.95f * H);
    banner->setCascadeOpacityEnabled(true);
    banner->setTag(kBannerTag);
    addChild(banner, 400);
    const eng::Size b = banner->getContentSize();

    // The picture goes in before the text: on the HUD sheet it then draws with the banner.
    if (!image.empty()) {
        auto* picture = createHudSprite(image);
        const float h = picture->getContentSize().height;
        if (h > 0) picture->setScale(0.22f * b.height / h);
        picture->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        picture->setPosition(0.5f * b.width, 0.3f * b.height);
        // The gravity wave is a white HUD icon (the HUD greys out spent ones); on the light banner
        // it takes the banner's ink.
        if (image == "assets/sprites/gravitywave.png") picture->setColor(kBannerInk);
        banner->addChild(picture);
    }

    eng::Label* label = LabelHeader::create(text, 0.0225f * H, false);
    label->setAnchorPoint(eng::Vec2(0.5f, 1));
    label->setPosition(0.5f * b.width, 0.79f * b.height);
    label->setColor(kBannerInk);
    const float labelHeight = label->getContentSize().height;
    if (labelHeight > 0) label->setScale(b.height / labelHeight * 0.25f);
    // Just above everything else of the scene's own draw order: the texts of all banners on screen
    // then draw after their plates and pictures (one HUD-sheet call) in one call of their atlas,
    // where each banner drawn in turn would cost two. Banners take turns, so that no two rest
    // over one another.
    label->setGlobalZOrder(kBannerTextZ);
    banner->addChild(label);

    // Waiting above the screen for its turn it shows nothing, so it is not drawn: queued banners
    // would each cost their draw calls for nothing.
    banner->setVisible(false);
    const float y = 0.95f * H;
    eng::Action* run = eng::Sequence::create({
        eng::DelayTime::create(delay),
        eng::Show::create(),
        eng::CallFunc::create([] { playNotificationSound(); }),
        eng::bounceMove({{0.4f, eng::Vec2(0.5f * W, y - 30)},
                         {0.2f, eng::Vec2(0.5f * W, y + 15)},
                         {0.1f, eng::Vec2(0.5f * W, y - 5)},
                         {0.05f, eng::Vec2(0.5f * W, y)}}),
        eng::DelayTime::create(4.f),
        eng::bounceMove({{0.25f, eng::Vec2(0.5f * W, y - 20)}, {0.5f, eng::Vec2(0.5f * W, 1.95f * H)}}),
        eng::RemoveSelf::create(),
    });
    run->setTag(kBannerRunTag);
    banner->runAction(run);
}

void GameScene::playNotificationSound() {
    SoundManager::getInstance()->playSound("assets/soundranger/forcefield_teleport_activate_05.wav", 1.f, 0,
                                           0.7f);
}
