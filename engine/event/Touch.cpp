/*
 * Creates touches and moves them, keeping one step of position history.
 */
#include "engine/event/Touch.h"

namespace eng {

Touch* Touch::create(int id, const Vec2& location) {
    return createInitializedWith<Touch>([&](Touch& touch) {
        touch.setTouchInfo(id, location);
        return true;
    });
}

void Touch::setTouchInfo(int id, const Vec2& location) {
    _id = id;
    // On the first call previous equals current, so getDelta() is zero.
    _prevPoint = _startSet ? _point : location;
    _point = location;
    if (!_startSet) {
        _startPoint = location;
        _startSet = true;
    }
}

} // namespace eng
