#include "action/ActionManager.h"

#include "action/Action.h"
#include "scene/Node.h"

#include <algorithm>

namespace eng {

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    action->retain();
    target->retain();
    _entries.push_back({action, target, paused, false});
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    for (auto& e : _entries)
        if (e.action == action && !e.removed) {
            retire(e);
            break;
        }
    compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    for (auto& e : _entries)
        if (e.target == target) retire(e);
    compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    for (auto& e : _entries)
        if (e.target == target && !e.removed && e.action->getTag() == tag) {
            retire(e);
            break;
        }
    compact();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    for (auto& e : _entries)
        if (e.target == target && e.action->getTag() == tag) retire(e);
    compact();
}

void ActionManager::removeAllActions() {
    for (auto& e : _entries) retire(e);
    compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    for (const auto& e : _entries)
        if (e.target == target && !e.removed && e.action->getTag() == tag) return e.action;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    size_t n = 0;
    for (const auto& e : _entries)
        if (e.target == target && !e.removed) ++n;
    return n;
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (const auto& e : _entries)
        if (!e.removed) ++n;
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    for (auto& e : _entries)
        if (e.target == target) e.paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    for (auto& e : _entries)
        if (e.target == target) e.paused = false;
}

void ActionManager::update(float dt) {
    _updating = true;
    // Actions started during this update wait for the next frame.
    const size_t count = _entries.size();
    for (size_t i = 0; i < count; ++i) {
        if (_entries[i].removed || _entries[i].paused) continue;
        Action* action = _entries[i].action;
        action->step(dt);
        // The entry may have been removed (or the vector grown) inside the step.
        if (!_entries[i].removed && action->isDone()) {
            action->stop();
            _entries[i].removed = true;
        }
    }
    _updating = false;
    compact();
}

// A stopped action lets go of its target at once, so a composite that is stopped from inside
// one of its own callbacks ends there instead of running on.
void ActionManager::retire(Entry& e) {
    if (e.removed) return;
    e.removed = true;
    e.action->stop();
}

void ActionManager::compact() {
    if (_updating) return;
    // Releasing may destroy a target whose destructor comes back here; take the dead entries out first.
    std::vector<Entry> dead;
    auto it = std::stable_partition(_entries.begin(), _entries.end(), [](const Entry& e) { return !e.removed; });
    dead.assign(it, _entries.end());
    _entries.erase(it, _entries.end());
    for (auto& e : dead) {
        e.action->release();
        e.target->release();
    }
}

} // namespace eng
