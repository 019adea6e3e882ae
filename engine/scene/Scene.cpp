/*
 * Anchors the scene at the origin and gives it the director's visible size.
 */
#include "engine/scene/Scene.h"

#include "engine/core/Director.h"

namespace eng {

Scene* Scene::create() {
    return createInitialized<Scene>();
}

bool Scene::init() {
    setAnchorPoint(Vec2::ZERO);
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

} // namespace eng
