/*
 * Drives a looping effect from one scale value per shine. init creates the four sprites as
 * children and must come before setContentSize, which reads their widths to set the scales and the
 * cycle length, maxShineScale. From then on update advances everything by dt: each shine's scale
 * is also its place in the cycle, so its opacity is derived from it and no separate timer is kept.
 */
#include "Classes/Game/SuperNovaEffect.h"
#include "Classes/Game/BoardPictures.h"
#include "engine/render/Sprite.h"

namespace {
const char* const kDistortionPicture = "assets/effects/supernovaDistortion.png";
const char* const kShinePicture = "assets/effects/supernovaShine.png";
} // namespace

SuperNovaEffect* SuperNovaEffect::create() {
    return eng::createInitialized<SuperNovaEffect>();
}

bool SuperNovaEffect::init() {
    if (!Node::init()) return false;
    for (auto& distortion : distortions) {
        distortion = createBoardSprite(kDistortionPicture);
        distortion->setOpacity(130);
        addChild(distortion);
    }
    for (auto& shine : shines) {
        shine = createBoardSprite(kShinePicture);
        addChild(shine);
    }
    // Has to follow the loop above, which gives both distortions 130.
    distortions[1]->setOpacity(150);
    maxShineScale = 1;
    // The item fades as a whole (destroyed, swallowed, lost); the effect goes with it.
    setCascadeOpacityEnabled(true);
    scheduleUpdate();
    return true;
}

SuperNovaEffect::~SuperNovaEffect() = default;

// Only the width counts. For an item 100 wide and a shine picture 200 wide, s is 0.5, so shine 0
// starts at 0.75 and the cycle ends at 1.0.
void SuperNovaEffect::setContentSize(eng::Size size) {
    const float w = size.width;
    const float distortionWidth = distortions[0]->getContentSize().width;
    const float shineWidth = shines[0]->getContentSize().width;
    // Missing pictures have no width: keep them at scale 0 instead of dividing by it.
    const float d = distortionWidth > 0 ? w / distortionWidth : 0.f;
    const float s = shineWidth > 0 ? w / shineWidth : 0.f;
    distortions[0]->setScale(d * 3.6f);
    distortions[1]->setScale(d * 4.5f);
    shines[0]->setScale(s * 1.5f);
    shines[1]->setScale(0);
    // Shine 0 starts three quarters through its cycle, shine 1 at its beginning.
    maxShineScale = s * 2.f;
}

void SuperNovaEffect::update(float dt) {
    distortions[0]->setRotation(distortions[0]->getRotation() + 50.f * dt);
    distortions[1]->setRotation(distortions[1]->getRotation() - 100.f * dt);
    for (auto* shine : shines) {
        // Growth is 0.2 per second whatever the item's size, so a larger maxShineScale means a
        // longer cycle: 1.0 takes 5 seconds.
        const float scale = shine->getScale() + 0.2f * dt;
        shine->setScale(scale);
        // The clamp keeps a scale past the limit from making the opacity negative before the cast
        // to uint8_t. With no cycle length the shine counts as finished and gets opacity 0.
        const float progress = maxShineScale > 0 ? eng::clampf(scale / maxShineScale, 0.f, 1.f) : 1.f;
        shine->setOpacity(static_cast<uint8_t>((1.f - progress) * 255.f));
    }
    // Distortion 1 follows shine 0, replacing the scale and opacity it got in setContentSize and
    // init.
    distortions[1]->setScale(shines[0]->getScale());
    distortions[1]->setOpacity(shines[0]->getOpacity());
    if (maxShineScale <= 0) return;
    for (auto* shine : shines) {
        // Subtracting instead of resetting to 0 keeps the overshoot, so the shines stay the same
        // distance apart. The jump is not seen, because opacity has already reached 0.
        if (shine->getScale() > maxShineScale) shine->setScale(shine->getScale() - maxShineScale);
    }
}
