#pragma once
// Delivers touches, keys and custom events to listeners. Listeners with a fixed priority
// below 0 come first (lowest value first), then listeners ordered by the scene graph (the node
// drawn on top first), then fixed priorities above 0. Listeners of nodes that are not in the
// running scene, or whose node is paused, get nothing. Custom events are delivered synchronously
// inside dispatchCustomEvent. Adding or removing listeners or nodes during a dispatch is safe.
#include "engine/event/Event.h"
#include "engine/event/EventListener.h"
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Node;

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();

    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // priority must not be 0 (0 is the scene-graph band).
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // A custom listener with fixed priority 1, returned so that it can be removed.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                std::function<void(EventCustom*)> callback);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void removeCustomEventListeners(const std::string& eventName);
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);
    // Convenience for the platform layer and tests: one touch phase for a set of touches.
    void dispatchTouchEvent(EventTouch::EventCode code, const std::vector<Touch*>& touches);

    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    bool hasEventListener(const std::string& listenerID) const;
    size_t getListenerCount() const;

private:
    // One dispatch per kind of event; the touch one asks the one-by-one listeners touch by touch
    // and hands what none of them swallowed to the all-at-once listeners.
    void dispatchCustom(EventCustom* event);
    void dispatchKeyboard(EventKeyboard* event);
    void dispatchTouches(EventTouch* event);
    std::vector<Touch*> dispatchOneByOne(EventTouch* event, const std::vector<Touch*>& touches);
    void dispatchAllAtOnce(EventTouch* event, const std::vector<Touch*>& touches);

    struct Impl;
    Impl* _impl;
    bool _enabled = true;
};

} // namespace eng
