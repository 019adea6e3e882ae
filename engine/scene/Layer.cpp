/*
 * Sets up a screen-sized node; the size is read once, in init, and not followed later.
 */
#include "engine/scene/Layer.h"

#include "engine/core/Director.h"

namespace eng {

Layer* Layer::create() {
    return createInitialized<Layer>();
}

bool Layer::init() {
    setAnchorPoint(Vec2::ZERO);
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

} // namespace eng
