#include "engine/event/Touch.h"

namespace eng {

Touch* Touch::create(int id, const Vec2& location) {
    auto* t = new Touch();
    t->setTouchInfo(id, location);
    t->autorelease();
    return t;
}

void Touch::setTouchInfo(int id, const Vec2& location) {
    _id = id;
    _prevPoint = _startSet ? _point : location;
    _point = location;
    if (!_startSet) {
        _startPoint = location;
        _startSet = true;
    }
}

} // namespace eng
