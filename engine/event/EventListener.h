#pragma once
// Listeners registered with the event dispatcher. A listener is a Ref; the dispatcher retains it.
#include "engine/base/Ref.h"
#include "engine/event/Event.h"
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Node;
class Touch;

class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, TouchAllAtOnce, Keyboard, Custom };
    Type getType() const { return _type; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

    // Managed by the dispatcher.
    Node* getAssociatedNode() const { return _node; }
    int getFixedPriority() const { return _fixedPriority; }
    bool isRegistered() const { return _registered; }
    bool isPaused() const { return _paused; }
    const std::string& getListenerID() const { return _listenerID; }

protected:
    explicit EventListener(Type type, std::string id) : _type(type), _listenerID(std::move(id)) {}

private:
    friend class EventDispatcher;
    Type _type;
    std::string _listenerID;
    bool _enabled = true;
    bool _paused = false;
    bool _registered = false;
    Node* _node = nullptr;
    int _fixedPriority = 0;
    unsigned long long _order = 0;
};

// One touch at a time: onTouchBegan returns true to claim the touch. Only the claimer gets its
// moves and its end; a swallowing claimer hides the touch from every listener below it.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    void setSwallowTouches(bool swallow) { _swallow = swallow; }
    bool isSwallowTouches() const { return _swallow; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    // Touches this listener claimed and that have not ended.
    std::vector<Touch*> claimedTouches;

private:
    friend struct Creator;
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne, "__touch_one_by_one") {}
    bool _swallow = false;
};

// Every touch that no swallowing claimer took, as a set.
class EventListenerTouchAllAtOnce : public EventListener {
public:
    static EventListenerTouchAllAtOnce* create();
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;

private:
    friend struct Creator;
    EventListenerTouchAllAtOnce() : EventListener(Type::TouchAllAtOnce, "__touch_all_at_once") {}
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

private:
    friend struct Creator;
    EventListenerKeyboard() : EventListener(Type::Keyboard, "__keyboard") {}
};

class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& eventName,
                                       std::function<void(EventCustom*)> callback);
    const std::string& getEventName() const { return getListenerID(); }

private:
    friend struct Creator;
    EventListenerCustom(const std::string& name, std::function<void(EventCustom*)> cb)
        : EventListener(Type::Custom, name), _callback(std::move(cb)) {}
    friend class EventDispatcher;
    std::function<void(EventCustom*)> _callback;
};

} // namespace eng
