/*
 * Keeps one record per target node, found through a hash map and stepped in list order. Removal
 * has two stages: retire empties the slot, stops the action and queues it, then compact closes the
 * gaps and releases what was queued. While update runs, compact returns at once, so removals made
 * from callbacks wait for the end of the frame. Records left without live actions are then
 * recycled through a free list.
 */
#include "engine/action/ActionManager.h"

#include "engine/action/Action.h"
#include "engine/scene/Node.h"

#include <algorithm>

namespace eng {

ActionManager::~ActionManager() {
    removeAllActions();
    // The purge in removeAllActions has moved the emptied records to the free list, so deleting
    // that list covers them too.
    for (Record* r : _freeRecords)
        delete r;
}

ActionManager::Record* ActionManager::find(const Node* target) const {
    auto it = _byTarget.find(target);
    return it == _byTarget.end() ? nullptr : it->second;
}

// The paused argument counts only when the target gets a new record. A target that still has one
// keeps its current state, even if all its actions have been retired and the record is waiting for
// the purge.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Record* record = find(target);
    if (!record) {
        target->retain();
        // Moving the record's own vector through the temporary keeps its capacity. compact cleared
        // it before recycling, so no old slots come back.
        if (!_freeRecords.empty()) {
            record = _freeRecords.back();
            _freeRecords.pop_back();
            *record = Record{target, std::move(record->actions), paused, 0};
        } else {
            record = new Record{target, {}, paused, 0};
        }
        _records.push_back(record);
        _byTarget[target] = record;
    }
    action->retain();
    record->actions.push_back(action);
    ++record->live;
    // Starting comes last, once the action is retained and listed, so a lookup or removal made
    // during the start already finds it.
    action->startWithTarget(target);
}

// A stopped action lets go of its target at once, so a composite that is stopped from inside
// one of its own callbacks ends there instead of running on.
void ActionManager::retire(Record* record, size_t slot) {
    Action* action = record->actions[slot];
    if (!action) return;
    // Emptied before stop is called: a nested removal that reaches this slot then returns early,
    // and live is not decremented twice.
    record->actions[slot] = nullptr;
    if (std::find(_dirtyRecords.begin(), _dirtyRecords.end(), record) == _dirtyRecords.end())
        _dirtyRecords.push_back(record);
    --record->live;
    _retired.push_back(action);
    action->stop();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Record* record = find(action->getOriginalTarget());
    if (!record) return;
    for (size_t i = 0; i < record->actions.size(); ++i)
        if (record->actions[i] == action) {
            retire(record, i);
            break;
        }
    compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (Record* record = find(target)) {
        for (size_t i = 0; i < record->actions.size(); ++i)
            retire(record, i);
        compact();
    }
}

// Takes out only the first match in start order; later actions with the same tag keep running.
void ActionManager::removeActionByTag(int tag, Node* target) {
    if (Record* record = find(target)) {
        for (size_t i = 0; i < record->actions.size(); ++i)
            if (record->actions[i] && record->actions[i]->getTag() == tag) {
                retire(record, i);
                break;
            }
        compact();
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    if (Record* record = find(target)) {
        for (size_t i = 0; i < record->actions.size(); ++i)
            if (record->actions[i] && record->actions[i]->getTag() == tag) retire(record, i);
        compact();
    }
}

void ActionManager::removeAllActions() {
    for (size_t r = 0; r < _records.size(); ++r)
        for (size_t i = 0; i < _records[r]->actions.size(); ++i)
            retire(_records[r], i);
    compact(true);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (Record* record = find(target))
        for (Action* a : record->actions)
            if (a && a->getTag() == tag) return a;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Record* record = find(target);
    return record ? record->live : 0;
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (const Record* r : _records)
        n += r->live;
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    if (Record* record = find(target)) record->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Record* record = find(target)) record->paused = false;
}

void ActionManager::update(float dt) {
    ++_updateCount;
    _updating = true;
    // Actions started during this update wait for the next frame; records and slots are only
    // marked inside the loop, never erased, so indices stay valid while callbacks run.
    const size_t recordCount = _records.size();
    for (size_t r = 0; r < recordCount; ++r) {
        Record* record = _records[r];
        if (record->paused || record->live == 0) continue;
        const size_t count = record->actions.size();
        // The pause flag is tested before each action, so a callback that pauses its own target
        // holds back that target's remaining actions in this same frame.
        for (size_t i = 0; i < count && !record->paused; ++i) {
            Action* action = record->actions[i];
            if (!action) continue;
            action->step(dt);
            // The step may have removed this very action, leaving null in its slot. The local
            // pointer is still valid then, because retired actions are released only by compact,
            // which does nothing during the loop.
            if (record->actions[i] == action && action->isDone()) retire(record, i);
        }
    }
    // Must be cleared first, or compact would return without releasing anything.
    _updating = false;
    compact(true);
}

void ActionManager::compact(bool purgeRecords) {
    if (_updating) return;
    // The lists are swapped out (their capacity kept for the next frame) so that what the
    // releases below bring back here finds empty ones.
    std::vector<Record*> dirty;
    dirty.swap(_dirtyRecords);
    for (Record* r : dirty)
        r->actions.erase(std::remove(r->actions.begin(), r->actions.end(), nullptr), r->actions.end());
    dirty.clear();
    if (_dirtyRecords.empty()) _dirtyRecords.swap(dirty);
    // Releasing may destroy a target whose destructor comes back here: unhook everything first.
    std::vector<Node*> deadTargets;
    deadTargets.swap(_deadTargets);
    if (purgeRecords) {
        // Live records slide forward in their old order, which preserves the running order of
        // targets: live counts 2, 0, 1 leave two records, the third now at index 1.
        size_t kept = 0;
        for (size_t i = 0; i < _records.size(); ++i) {
            Record* r = _records[i];
            if (r->live > 0) {
                _records[kept++] = r;
            } else {
                _byTarget.erase(r->target);
                deadTargets.push_back(r->target);
                r->actions.clear();
                _freeRecords.push_back(r);
            }
        }
        _records.resize(kept);
    }
    std::vector<Action*> retired;
    retired.swap(_retired);
    for (Action* a : retired)
        a->release();
    for (Node* n : deadTargets)
        n->release();
    retired.clear();
    deadTargets.clear();
    // The grown buffer goes back only if nested calls left the member list empty; otherwise the
    // swap would lose actions still waiting for release.
    if (_retired.empty()) _retired.swap(retired);
    if (_deadTargets.empty()) _deadTargets.swap(deadTargets);
}

} // namespace eng
