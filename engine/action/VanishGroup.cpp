#include "engine/action/VanishGroup.h"

#include "engine/action/ActionManager.h"
#include "engine/base/Math.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace eng {

namespace {
// Just after the action manager's own per-frame step (INT_MIN): where the nodes' Vanish actions
// would have run.
constexpr int kPriority = INT_MIN + 1;

// The byte between two opacities as the fade actions round it.
uint8_t lerpByte(uint8_t from, uint8_t to, float t) {
    float v = from + (float(to) - float(from)) * t;
    return (uint8_t)std::lround(clampf(v, 0.f, 255.f));
}
} // namespace

VanishGroup::VanishGroup(float duration, uint8_t opacity, float scale)
    : _duration(duration), _to(opacity), _end(scale) {}

VanishGroup::~VanishGroup() {
    Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

void VanishGroup::add(Node* node) {
    if (!node) return;
    Director* director = Director::getInstance();
    Scheduler* scheduler = director->getScheduler();
    // Scheduled on first use, and again after the director was reset.
    if (!scheduler->isUpdateScheduled(this))
        scheduler->scheduleUpdate(this, kPriority, false, [this](float dt) { step(dt); });
    _entries.push_back(
        Entry{node, director->getActionManager()->getUpdateCount(), 0.0, 255, 1.f, 1.f, false});
}

void VanishGroup::step(float dt) {
    const unsigned long now = Director::getInstance()->getActionManager()->getUpdateCount();
    size_t kept = 0;
    // Removing a node may bring calls back here that add more: they are appended and kept.
    for (size_t i = 0; i < _entries.size(); ++i) {
        Entry& e = _entries[i];
        Node* node = e.node.get();
        if (!node->getParent()) continue;
        // An action started during the actions' update of this frame waits for the next one.
        if (e.addedAt < now && node->isRunning() && !node->isPaused()) {
            if (!e.started) {
                e.from = node->getOpacity();
                e.startX = node->getScaleX();
                e.startY = node->getScaleY();
                e.started = true;
            }
            e.elapsed += dt;
            const float t = _duration > 0 ? std::max(0.f, (float)std::min(1.0, e.elapsed / _duration)) : 1.f;
            if (t >= 1.f) {
                node->setOpacity(_to);
                node->setScale(_end, _end);
                node->removeFromParentAndCleanup(true);
                continue;
            }
            node->setOpacity(lerpByte(e.from, _to, t));
            node->setScale(e.startX + (_end - e.startX) * t, e.startY + (_end - e.startY) * t);
        }
        if (kept != i) _entries[kept] = std::move(_entries[i]);
        ++kept;
    }
    _entries.erase(_entries.begin() + (std::ptrdiff_t)kept, _entries.end());
}

} // namespace eng
