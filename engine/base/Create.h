#pragma once
// The one way a `create()` factory builds its object: allocate, run the init step, and hand the
// object to the autorelease pool when the step succeeds; when it fails the object is destroyed and
// the factory returns nullptr. Classes whose constructors are not public befriend eng::Creator.
#include <utility>

namespace eng {

struct Creator {
    // `init(object)` sets the new object up and says whether it is usable.
    template <class T, class Init, class... C> static T* make(Init&& init, C&&... constructorArgs) {
        T* object = new T(std::forward<C>(constructorArgs)...);
        if (!init(*object)) {
            object->release();
            return nullptr;
        }
        object->autorelease();
        return object;
    }
};

// new T, then T::init(args...).
template <class T, class... A> T* createInitialized(A&&... args) {
    return Creator::make<T>([&](T& object) { return object.init(std::forward<A>(args)...); });
}

// new T(constructorArgs...), then any init step, e.g. [&](Sprite& s) { return s.initWithFile(path); }.
template <class T, class Init, class... C> T* createInitializedWith(Init&& init, C&&... constructorArgs) {
    return Creator::make<T>(std::forward<Init>(init), std::forward<C>(constructorArgs)...);
}

} // namespace eng
