#include "engine/base/Ref.h"
#include "engine/base/Singletons.h"

#include <algorithm>
#include <cassert>

namespace eng {

static long s_liveCount = 0;

Ref::Ref() {
    ++s_liveCount;
}

Ref::~Ref() {
    --s_liveCount;
}

long Ref::getLiveCount() {
    return s_liveCount;
}

void Ref::retain() {
    assert(_referenceCount > 0 && "retain of a released object");
    ++_referenceCount;
}

void Ref::release() {
    assert(_referenceCount > 0 && "release of a released object");
    if (--_referenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance()->addObject(this);
    return this;
}

AutoreleasePool* AutoreleasePool::getInstance() {
    // Never destroyed: objects released during static destruction may still autorelease.
    static AutoreleasePool* pool = nullptr;
    return Singletons::getKept(pool, [] { pool->clear(); });
}

void AutoreleasePool::addObject(Ref* object) {
    _objects.push_back(object);
}

void AutoreleasePool::clear() {
    // Releasing may destroy objects whose destructors autorelease more; those wait for the next drain.
    std::vector<Ref*> releasing;
    releasing.swap(_objects);
    for (Ref* obj : releasing)
        obj->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

} // namespace eng
