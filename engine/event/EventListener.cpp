/*
 * Factories for the concrete listeners, whose constructors are private. Each passes an initializer
 * that just returns true, because construction already sets all the state a listener starts with;
 * registration with the dispatcher is a separate step.
 */
#include "engine/event/EventListener.h"

namespace eng {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return createInitializedWith<EventListenerTouchOneByOne>(
        [](EventListenerTouchOneByOne&) { return true; });
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    return createInitializedWith<EventListenerTouchAllAtOnce>(
        [](EventListenerTouchAllAtOnce&) { return true; });
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    return createInitializedWith<EventListenerKeyboard>([](EventListenerKeyboard&) { return true; });
}

// The event name becomes the listener ID, which the dispatcher compares when delivering and
// removing.
EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 std::function<void(EventCustom*)> callback) {
    return createInitializedWith<EventListenerCustom>([](EventListenerCustom&) { return true; }, eventName,
                                                      std::move(callback));
}

} // namespace eng
