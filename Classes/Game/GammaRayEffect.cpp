/*
 * Animates four overlapping glows and shoots pairs of rays from the item that holds the effect.
 * Each frame, update grows a glow to its target scale, then fades it, and calls reroll when its
 * timer runs out. A separate timer triggers makeBurst, which hangs its rays on the parent item.
 * The sprites come from init, so it has to run before sizing or updating.
 */
#include "Classes/Game/GammaRayEffect.h"
#include "engine/base/ReducedMotion.h"
#include "engine/action/Action.h"
#include "Classes/Game/BoardPictures.h"
#include "engine/render/Sprite.h"
#include <cmath>
#include <cstdlib>

namespace {
const char* const kGlowPicture = "assets/effects/gammaRayBurst.png";
const char* const kRayPicture = "assets/effects/gammaRay.png";
} // namespace

GammaRayEffect* GammaRayEffect::create() {
    return eng::createInitialized<GammaRayEffect>();
}

bool GammaRayEffect::init() {
    if (!Node::init()) return false;
    for (size_t i = 0; i < sprites.size(); ++i) {
        auto* sprite = createBoardSprite(kGlowPicture);
        sprite->setOpacity(130);
        addChild(sprite);
        sprite->setScale(0);
        sprites[i] = sprite;
        // Start timers of 0 to 0.49 s let the glows take their first roll at different moments.
        lifeTimers[i] = static_cast<float>(lrand48() % 50) / 100.f;
    }
    burstTimer = 0;
    sprites[1]->setColor({76, 185, 193});
    sprites[2]->setColor({225, 121, 110});
    sprites[3]->setColor(eng::Color3B::WHITE);
    // The item fades as a whole (destroyed, swallowed, lost); the effect goes with it.
    setCascadeOpacityEnabled(true);
    scheduleUpdate();
    return true;
}

GammaRayEffect::~GammaRayEffect() = default;

void GammaRayEffect::setContentSize(eng::Size size) {
    Node::setContentSize(size);
    for (auto* sprite : sprites) {
        sprite->setScale(0);
        sprite->setPosition(0, -0.05f * size.height);
    }
}

void GammaRayEffect::update(float dt) {
    for (size_t i = 0; i < sprites.size(); ++i) {
        eng::Sprite* sprite = sprites[i];
        if (sprite->getScale() < targetScales[i]) {
            sprite->setScale(sprite->getScale() + 0.5f * dt);
        } else {
            // Clamped before the cast, because a negative float does not fit an unsigned byte:
            // opacity 2 at 60 frames per second would give 2 - 3 = -1.
            const float opacity = eng::clampf(sprite->getOpacity() - 180.f * dt, 0.f, 255.f);
            sprite->setOpacity(static_cast<uint8_t>(opacity));
            sprite->setScale(sprite->getScale() + 0.1f * dt);
        }
        lifeTimers[i] -= dt;
        if (lifeTimers[i] < 0) reroll(static_cast<int>(i));
    }
    burstTimer += dt;
    if (burstTimer > kBurstInterval) {
        // Reset to zero rather than reduced by the interval, so one long frame causes a single
        // burst and no series of them.
        burstTimer = 0;
        makeBurst(static_cast<float>(lrand48() % 360));
    }
}

void GammaRayEffect::reroll(int i) {
    eng::Sprite* sprite = sprites[i];
    lifeTimers[i] = static_cast<float>(lrand48() % 100) / 100.f + 0.5f;
    sprite->setRotation(static_cast<float>(lrand48() % 360));
    // The draw is made either way: the random sequence must not depend on how the glow looks. With
    // motion reduced the glow keeps one brightness instead of flickering.
    const uint8_t opacity = static_cast<uint8_t>(100 + lrand48() % 150);
    sprite->setOpacity(eng::ReducedMotion::isOn() ? 130 : opacity);
    const float glowWidth = sprites[0]->getContentSize().width;
    // A glow without a picture has no width and stays at scale 0.
    const float w = glowWidth > 0 ? getContentSize().width / glowWidth : 0.f;
    // With an item 40 wide and a picture 200 wide, w is 0.2: the glow starts between 0.12 and
    // 0.238 and aims for 0.26 to 0.515. The lowest target lies above the highest start, so a
    // visible glow begins by growing.
    sprite->setScale(w * 1.2f * static_cast<float>(50 + lrand48() % 50) / 100.f);
    targetScales[i] = w * 2.6f * static_cast<float>(50 + lrand48() % 50) / 100.f;
}

void GammaRayEffect::makeBurst(float angle) {
    eng::Node* item = getParent();
    if (!item) return;
    const float radians = eng::degreesToRadians(angle);
    // The angle counts clockwise from straight up: 0 gives (0, 1) and 90 gives (1, 0).
    const eng::Vec2 direction(std::sin(radians), std::cos(radians));
    for (int k = 0; k < 2; ++k) {
        auto* ray = createBoardSprite(kRayPicture);
        const float rayWidth = ray->getContentSize().width;
        const float targetScale = rayWidth > 0 ? getContentSize().width / rayWidth * 1.8f : 0.f;
        ray->setAnchorPoint(eng::Vec2(0.5f, 0.f));
        ray->setScale(0);
        ray->setRotation(k == 0 ? angle : angle + 180.f);
        const eng::Vec2 move = (k == 0 ? direction : -direction) * 100.f;
        // The ray is transparent after 0.5 s but is removed only when the 5 s move ends. With a
        // burst about every 2 s, up to three pairs can hang on the item at once.
        ray->runAction(eng::Sequence::create({
            eng::Spawn::create({eng::ScaleTo::create(0.5f, targetScale), eng::MoveBy::create(5.f, move),
                                eng::FadeTo::create(0.5f, 0)}),
            eng::RemoveSelf::create(),
        }));
        item->addChild(ray);
    }
}
