#pragma once
// One finger on the screen: its id and its current, previous and start locations in points
// (origin bottom-left, y up).
#include "engine/base/Math.h"
#include "engine/base/Ref.h"

namespace eng {

class Touch : public Ref {
public:
    static Touch* create(int id, const Vec2& location);
    int getID() const { return _id; }
    Vec2 getLocation() const { return _point; }
    Vec2 getPreviousLocation() const { return _prevPoint; }
    Vec2 getStartLocation() const { return _startPoint; }
    Vec2 getDelta() const { return _point - _prevPoint; }
    // Moves the touch; the first call after creation sets the start location too.
    void setTouchInfo(int id, const Vec2& location);

private:
    int _id = 0;
    bool _startSet = false;
    Vec2 _point, _prevPoint, _startPoint;
};

} // namespace eng
