/*
 * Turns down, move, up and cancel calls into touch events, holding one retained Touch per id in
 * _touches until its up or cancel. A phase is checked against that map, told to the observer, then
 * dispatched. Ending phases take the touch out of the map before dispatch and release it
 * afterwards, so the pointer stays valid during the callbacks. Platform fingers need
 * idForPlatformFinger first, then the phase call with the id it gave, then forgetPlatformFinger,
 * since up and cancel leave that second map alone.
 */
#include "engine/app/TouchTracker.h"

#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/Touch.h"

namespace eng {

namespace {

void deliver(EventTouch::EventCode code, Touch* touch) {
    Director::getInstance()->getEventDispatcher()->dispatchTouchEvent(code, {touch});
}

} // namespace

void TouchTracker::tell(InputRecord::Kind kind, int id, const Vec2& point) {
    if (!_observer) return;
    InputRecord record;
    record.kind = kind;
    record.touchId = id;
    record.x = point.x;
    record.y = point.y;
    _observer(record);
}

// Gives back the map's references silently: neither observer nor listeners hear of it, unlike
// cancelAll().
TouchTracker::~TouchTracker() {
    for (auto& [id, touch] : _touches)
        touch->release();
}

int TouchTracker::freeId(int preferred) const {
    if (preferred >= 0 && preferred < kMaxTouches && !isDown(preferred)) return preferred;
    for (int id = 0; id < kMaxTouches; ++id)
        if (!isDown(id)) return id;
    return -1;
}

bool TouchTracker::down(int id, const Vec2& point) {
    if (id < 0 || id >= kMaxTouches || isDown(id)) return false;
    tell(InputRecord::Kind::TouchDown, id, point);
    Touch* touch = Touch::create(id, point);
    touch->retain();
    // Stored before dispatch, so a listener that asks isDown(id) during BEGAN gets true.
    _touches[id] = touch;
    deliver(EventTouch::EventCode::BEGAN, touch);
    return true;
}

bool TouchTracker::move(int id, const Vec2& point) {
    auto it = _touches.find(id);
    if (it == _touches.end()) return false;
    if (it->second->getLocation() == point) return true; // nothing moved; listeners need not hear of it
    tell(InputRecord::Kind::TouchMove, id, point);
    it->second->setTouchInfo(id, point);
    deliver(EventTouch::EventCode::MOVED, it->second);
    return true;
}

bool TouchTracker::up(int id, const Vec2& point) {
    auto it = _touches.find(id);
    if (it == _touches.end()) return false;
    Touch* touch = it->second;
    tell(InputRecord::Kind::TouchUp, id, point);
    // Off the list first: a listener may start a new touch loop from inside the callback.
    _touches.erase(it);
    touch->setTouchInfo(id, point);
    deliver(EventTouch::EventCode::ENDED, touch);
    touch->release();
    return true;
}

bool TouchTracker::cancel(int id) {
    auto it = _touches.find(id);
    if (it == _touches.end()) return false;
    Touch* touch = it->second;
    tell(InputRecord::Kind::TouchCancel, id, touch->getLocation());
    _touches.erase(it);
    deliver(EventTouch::EventCode::CANCELLED, touch);
    touch->release();
    return true;
}

void TouchTracker::cancelAll() {
    std::map<int, Touch*> touches;
    // With the map emptied first, a down() from a callback fills the new map and cannot disturb
    // this loop.
    touches.swap(_touches);
    _platformIds.clear();
    for (auto& [id, touch] : touches) {
        tell(InputRecord::Kind::TouchCancel, id, touch->getLocation());
        deliver(EventTouch::EventCode::CANCELLED, touch);
        touch->release();
    }
}

int TouchTracker::idForPlatformFinger(int64_t finger, bool create) {
    auto it = _platformIds.find(finger);
    if (it != _platformIds.end()) return it->second;
    if (!create) return -1;
    // With ids 0 and 1 down, a new finger gets 2. The id counts as taken only once down() has run
    // with it.
    int id = freeId(0);
    if (id >= 0) _platformIds[finger] = id;
    return id;
}

void TouchTracker::forgetPlatformFinger(int64_t finger) {
    _platformIds.erase(finger);
}

} // namespace eng
