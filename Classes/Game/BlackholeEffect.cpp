/*
 * Draws two copies of one spiral picture as children and turns them at different speeds. init()
 * creates them and schedules update(), which advances the rotations; setContentSize() then fits
 * both to the item they lie under.
 */
#include "Classes/Game/BlackholeEffect.h"
#include "Classes/Game/BoardPictures.h"
#include "engine/render/Sprite.h"

namespace {
const char* const kSpiralPicture = "assets/effects/blackholeSpiral.png";
}

BlackholeEffect* BlackholeEffect::create() {
    return eng::createInitialized<BlackholeEffect>();
}

bool BlackholeEffect::init() {
    if (!Node::init()) return false;
    for (auto& spiral : spirals) {
        spiral = createBoardSprite(kSpiralPicture);
        spiral->setOpacity(130);
        addChild(spiral);
    }
    // The second spiral is added later and drawn smaller, so it lies over the first as the
    // brighter core.
    spirals[1]->setOpacity(240);
    // The item fades as a whole (destroyed, swallowed, lost); the effect goes with it.
    setCascadeOpacityEnabled(true);
    scheduleUpdate();
    return true;
}

BlackholeEffect::~BlackholeEffect() = default;

void BlackholeEffect::setContentSize(eng::Size size) {
    // Both spirals use the same picture, so the width of one serves for both.
    const float spiralWidth = spirals[0]->getContentSize().width;
    // Without a picture there is nothing to size.
    const float w = spiralWidth > 0 ? size.width / spiralWidth : 0.f;
    // For an item 50 wide and a picture 100 wide, w is 0.5: the scales 2.2 and 1.6 give spirals
    // 220 and 160 wide.
    spirals[0]->setScale(w * 4.4f);
    spirals[1]->setScale(w * 3.2f);
    for (auto* spiral : spirals)
        spiral->setPosition(0, -0.05f * size.height);
}

void BlackholeEffect::update(float dt) {
    spirals[0]->setRotation(spirals[0]->getRotation() + kSpiral0Speed * dt);
    spirals[1]->setRotation(spirals[1]->getRotation() + kSpiral1Speed * dt);
}
