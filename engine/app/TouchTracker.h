#pragma once
// Keeps one Touch object per finger for as long as it is down, so that listeners see the right
// start and previous locations, and delivers each phase through the event dispatcher. Finger ids
// are small numbers: the mouse is finger 0 when it is free, other fingers take the lowest free id.
#include "engine/app/InputObserver.h"
#include "engine/base/Math.h"

#include <cstdint>
#include <functional>
#include <map>

namespace eng {

class Touch;

class TouchTracker {
public:
    static constexpr int kMaxTouches = 32;

    ~TouchTracker();

    // The id a new finger gets: `preferred` when it is free, else the lowest free one; -1 if none.
    int freeId(int preferred = 0) const;
    bool isDown(int id) const { return _touches.count(id) != 0; }
    size_t getActiveCount() const { return _touches.size(); }

    // Each returns false (and delivers nothing) when the phase does not fit the finger's state: a
    // second down for a finger that is down, a move or up for one that is not.
    bool down(int id, const Vec2& point);
    bool move(int id, const Vec2& point);
    bool up(int id, const Vec2& point);
    // Cancels one finger (the system took its gesture over): listeners hear "cancelled", never an
    // end that could count as a tap. False when the finger is not down.
    bool cancel(int id);
    // Cancels every finger that is down (the application lost the screen).
    void cancelAll();

    // Told of every phase that is delivered, just before the listeners hear of it.
    void setObserver(std::function<void(const InputRecord&)> observer) { _observer = std::move(observer); }

    // Platform finger ids (64-bit, arbitrary) to our small ids.
    int idForPlatformFinger(int64_t finger, bool create);
    void forgetPlatformFinger(int64_t finger);

private:
    void tell(InputRecord::Kind kind, int id, const Vec2& point);

    std::function<void(const InputRecord&)> _observer;
    std::map<int, Touch*> _touches; // retained
    std::map<int64_t, int> _platformIds;
};

} // namespace eng
