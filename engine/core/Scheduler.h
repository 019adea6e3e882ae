#pragma once
// Per-frame steps and timed callbacks by target. Adding or removing entries from inside
// a callback is safe; changes take effect from the next call.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace eng {

constexpr unsigned kRepeatForever = 0xfffffffeu;

class Scheduler {
public:
    using Callback = std::function<void(float)>;

    // A step every frame; lower priority values run first.
    void scheduleUpdate(void* target, int priority, bool paused, Callback callback);
    void unscheduleUpdate(void* target);
    // interval 0 = every frame; repeat = extra runs after the first; delay before the first run.
    void schedule(Callback callback, void* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    void schedule(Callback callback, void* target, float interval, bool paused, const std::string& key) {
        schedule(std::move(callback), target, interval, kRepeatForever, 0.f, paused, key);
    }
    void scheduleOnce(Callback callback, void* target, float delay, const std::string& key) {
        schedule(std::move(callback), target, 0.f, 0, delay, false, key);
    }
    void unschedule(const std::string& key, void* target);
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();
    bool isScheduled(const std::string& key, const void* target) const;
    bool isUpdateScheduled(const void* target) const;

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(const void* target) const;

    // Runs a function once at the start of the next update (from any code on the main thread).
    void performFunctionInNextFrame(std::function<void()> function);

    void update(float dt);

    // Multiplies every dt handed to callbacks (1 = real time).
    void setTimeScale(float scale) { _timeScale = scale; }
    float getTimeScale() const { return _timeScale; }

private:
    struct UpdateEntry {
        void* target;
        int priority;
        bool paused;
        bool removed;
        uint64_t order;
        Callback callback;
    };
    struct Timer {
        void* target;
        std::string key;
        Callback callback;
        double interval;
        double delay;
        double elapsed;
        unsigned repeat;
        unsigned timesExecuted;
        bool paused;
        bool removed;
        bool delayDone;
    };
    // Deques: appending inside a callback never moves the entry whose callback is running.
    std::deque<UpdateEntry> _updates;
    std::deque<Timer> _timers;
    std::vector<std::function<void()>> _functions;
    std::unordered_set<const void*> _pausedTargets;
    // Entries (live or not yet purged) per target, so targets with none are skipped at once.
    std::unordered_map<const void*, size_t> _entryCount;
    bool hasEntries(const void* target) const;
    uint64_t _order = 0;
    bool _inUpdate = false;
    float _timeScale = 1.f;
};

} // namespace eng
