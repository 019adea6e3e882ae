/*
 * Runs per-frame steps and timers for targets identified by address. update() runs the queued
 * functions, then the steps by priority, then the timers, and finally purges. Unscheduling only
 * sets a removed flag, so entries keep their places until that purge. Pausing is recorded both for
 * the target and on its present entries, so entries scheduled later start paused too.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

namespace eng {

// True may mean only flagged entries awaiting the purge, so callers still check the flags.
bool Scheduler::hasEntries(const void* target) const {
    auto it = _entryCount.find(target);
    return it != _entryCount.end() && it->second > 0;
}

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, Callback callback) {
    // Each entry adds one here or in schedule(), and the purge takes one off; the two must stay
    // matched, or a target with entries would be skipped.
    ++_entryCount[target];
    // A target has at most one live step; scheduling again replaces it.
    for (auto& e : _updates)
        if (e.target == target && !e.removed) e.removed = true;
    bool targetPaused = isTargetPaused(target);
    UpdateEntry entry{target, priority, paused || targetPaused, false, _order++, std::move(callback)};
    // Keep the list ordered by priority, then by order of scheduling.
    auto pos = std::upper_bound(
        _updates.begin(), _updates.end(), entry, [](const UpdateEntry& a, const UpdateEntry& b) {
            return a.priority < b.priority || (a.priority == b.priority && a.order < b.order);
        });
    if (_inUpdate) {
        // Inserting would move entries under the running loop; append and re-sort after it.
        _updates.push_back(std::move(entry));
    } else {
        _updates.insert(pos, std::move(entry));
    }
}

void Scheduler::unscheduleUpdate(void* target) {
    if (!hasEntries(target)) return;
    for (auto& e : _updates)
        if (e.target == target) e.removed = true;
}

void Scheduler::schedule(Callback callback, void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    // A timer with the same target and key is replaced, and its elapsed time is lost.
    for (auto& t : _timers)
        if (t.target == target && t.key == key) t.removed = true;
    ++_entryCount[target];
    // With no delay the timer starts in its interval phase: interval 2 and delay 0 first run after
    // 2 s, while delay 5 gives runs at 5 s, 7 s, 9 s.
    Timer timer{target,
                key,
                std::move(callback),
                std::max(0.f, interval),
                std::max(0.f, delay),
                0.0,
                repeat,
                0,
                paused || isTargetPaused(target),
                false,
                delay <= 0};
    _timers.push_back(std::move(timer));
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (!hasEntries(target)) return;
    for (auto& t : _timers)
        if (t.target == target && t.key == key) t.removed = true;
}

void Scheduler::unscheduleAllForTarget(void* target) {
    if (hasEntries(target)) {
        unscheduleUpdate(target);
        for (auto& t : _timers)
            if (t.target == target) t.removed = true;
    }
    // Also forgets the pause, so entries scheduled for this target later are not paused by it.
    _pausedTargets.erase(target);
}

void Scheduler::unscheduleAll() {
    for (auto& e : _updates)
        e.removed = true;
    for (auto& t : _timers)
        t.removed = true;
    _pausedTargets.clear();
    _functions.clear();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    if (!hasEntries(target)) return false;
    for (const auto& t : _timers)
        if (t.target == target && t.key == key && !t.removed) return true;
    return false;
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    if (!hasEntries(target)) return false;
    for (const auto& e : _updates)
        if (e.target == target && !e.removed) return true;
    return false;
}

void Scheduler::pauseTarget(void* target) {
    _pausedTargets.insert(target);
    if (!hasEntries(target)) return;
    for (auto& e : _updates)
        if (e.target == target) e.paused = true;
    for (auto& t : _timers)
        if (t.target == target) t.paused = true;
}

void Scheduler::resumeTarget(void* target) {
    // Resuming also wakes entries that were individually scheduled as paused.
    _pausedTargets.erase(target);
    if (!hasEntries(target)) return;
    for (auto& e : _updates)
        if (e.target == target) e.paused = false;
    for (auto& t : _timers)
        if (t.target == target) t.paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const {
    return _pausedTargets.count(target) > 0;
}

void Scheduler::performFunctionInNextFrame(std::function<void()> function) {
    _functions.push_back(std::move(function));
}

void Scheduler::update(float dt) {
    dt *= _timeScale;
    if (!_functions.empty()) {
        std::vector<std::function<void()>> functions;
        // Swapped out first, so a function that queues another one does not disturb this loop; the
        // new one waits for the next update.
        functions.swap(_functions);
        for (auto& f : functions)
            f();
    }

    // Set only after the queued functions have run, so a step they schedule is inserted in order
    // and already runs in this frame.
    _inUpdate = true;
    // Entries added during the loop are appended and run from the next frame on; entries are
    // only marked as removed inside the loop, so indices stay valid.
    const size_t updateCount = _updates.size();
    // Counted before the steps run, so a timer added by a step also waits until the next frame.
    const size_t timerCount = _timers.size();
    for (size_t i = 0; i < updateCount; ++i) {
        // Checked at each entry's turn, so a callback can still stop or pause a later entry in the
        // same frame.
        if (_updates[i].removed || _updates[i].paused) continue;
        _updates[i].callback(dt);
    }

    for (size_t i = 0; i < timerCount; ++i) {
        if (_timers[i].removed || _timers[i].paused) continue;
        _timers[i].elapsed += dt;
        // A long frame may owe several runs; give each its share so that repeats keep their count.
        for (int guard = 0; guard < 1000; ++guard) {
            Timer& t = _timers[i];
            // Checked again on each pass because the callback may have unscheduled or paused its
            // own timer.
            if (t.removed || t.paused) break;
            double due = t.delayDone ? t.interval : t.delay;
            if (t.elapsed < due) break;
            // Interval 0 takes all the elapsed time in a single run. After a delay of 1 with 1.25
            // elapsed, the first run gets 1 and a repeating timer runs again at once with 0.25.
            bool everyFrame = t.delayDone && t.interval <= 0;
            double passed = everyFrame ? t.elapsed : due;
            t.elapsed = everyFrame ? 0.0 : t.elapsed - due;
            t.delayDone = true;
            // repeat counts the extra runs: with repeat 2, timesExecuted is 0, 1, then 2 at the
            // last of three runs.
            bool last = t.repeat != kRepeatForever && t.timesExecuted >= t.repeat;
            ++t.timesExecuted;
            // Flagged before the call, so inside its last run isScheduled no longer reports this
            // timer.
            if (last) t.removed = true;
            t.callback((float)passed);
            if (everyFrame) break;
        }
    }
    _inUpdate = false;

    auto forget = [this](const void* target) {
        auto it = _entryCount.find(target);
        if (it != _entryCount.end() && --it->second == 0) _entryCount.erase(it);
    };
    // The counts are lowered while the flagged entries still exist to name their targets.
    for (const auto& e : _updates)
        if (e.removed) forget(e.target);
    for (const auto& t : _timers)
        if (t.removed) forget(t.target);
    _updates.erase(
        std::remove_if(_updates.begin(), _updates.end(), [](const UpdateEntry& e) { return e.removed; }),
        _updates.end());
    // Mostly nothing was added: the sort (which moves every callback and takes a buffer) runs
    // only when the order is no longer right.
    const auto before = [](const UpdateEntry& a, const UpdateEntry& b) {
        return a.priority < b.priority || (a.priority == b.priority && a.order < b.order);
    };
    if (!std::is_sorted(_updates.begin(), _updates.end(), before))
        std::stable_sort(_updates.begin(), _updates.end(), before);
    // Timers are not sorted; they run in the order they were scheduled.
    _timers.erase(std::remove_if(_timers.begin(), _timers.end(), [](const Timer& t) { return t.removed; }),
                  _timers.end());
}

} // namespace eng
