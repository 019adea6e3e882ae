#include "engine/event/EventDispatcher.h"

#include "engine/app/Director.h"
#include "engine/event/Touch.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <unordered_map>

namespace eng {

struct EventDispatcher::Impl {
    std::vector<EventListener*> listeners;  // retained, in order of registration
    unsigned long long order = 0;
    int dispatching = 0;
    bool hasDead = false;

    void purge() {
        if (dispatching > 0 || !hasDead) return;
        hasDead = false;
        std::vector<EventListener*> dead;
        auto it = std::stable_partition(listeners.begin(), listeners.end(),
                                        [](EventListener* l) { return l->isRegistered(); });
        dead.assign(it, listeners.end());
        listeners.erase(it, listeners.end());
        for (EventListener* l : dead) l->release();
    }
};

EventDispatcher::EventDispatcher() : _impl(new Impl) {}

EventDispatcher::~EventDispatcher() {
    for (EventListener* l : _impl->listeners) l->release();
    delete _impl;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || listener->_registered) return;
    listener->_node = node;
    listener->_fixedPriority = 0;
    listener->_registered = true;
    listener->_paused = node->isPaused();
    listener->_order = _impl->order++;
    listener->retain();
    _impl->listeners.push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (!listener || listener->_registered) return;
    listener->_node = nullptr;
    listener->_fixedPriority = fixedPriority == 0 ? 1 : fixedPriority;
    listener->_registered = true;
    listener->_paused = false;
    listener->_order = _impl->order++;
    listener->retain();
    _impl->listeners.push_back(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             std::function<void(EventCustom*)> callback) {
    auto* l = EventListenerCustom::create(eventName, std::move(callback));
    addEventListenerWithFixedPriority(l, 1);
    return l;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->_registered) return;
    listener->_registered = false;
    listener->_node = nullptr;
    _impl->hasDead = true;
    _impl->purge();
}

static bool inSubtree(const Node* node, const Node* root) {
    for (const Node* n = node; n; n = n->getParent())
        if (n == root) return true;
    return false;
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    for (EventListener* l : _impl->listeners) {
        if (!l->_registered || !l->_node) continue;
        if (l->_node == target || (recursive && inSubtree(l->_node, target))) {
            l->_registered = false;
            l->_node = nullptr;
            _impl->hasDead = true;
        }
    }
    _impl->purge();
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    for (EventListener* l : _impl->listeners) {
        if (l->_registered && l->getType() == EventListener::Type::Custom && l->getListenerID() == eventName) {
            l->_registered = false;
            l->_node = nullptr;
            _impl->hasDead = true;
        }
    }
    _impl->purge();
}

void EventDispatcher::removeAllEventListeners() {
    for (EventListener* l : _impl->listeners) {
        l->_registered = false;
        l->_node = nullptr;
    }
    _impl->hasDead = true;
    _impl->purge();
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    for (EventListener* l : _impl->listeners)
        if (l->_registered && l->_node && (l->_node == target || (recursive && inSubtree(l->_node, target))))
            l->_paused = true;
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    for (EventListener* l : _impl->listeners)
        if (l->_registered && l->_node && (l->_node == target || (recursive && inSubtree(l->_node, target))))
            l->_paused = false;
}

bool EventDispatcher::hasEventListener(const std::string& listenerID) const {
    for (EventListener* l : _impl->listeners)
        if (l->_registered && l->getListenerID() == listenerID) return true;
    return false;
}

size_t EventDispatcher::getListenerCount() const {
    size_t n = 0;
    for (EventListener* l : _impl->listeners)
        if (l->_registered) ++n;
    return n;
}

namespace {

// Draw order of the running scene: global z first, then the visit order. Every node counts,
// visible or not, since a control's listener is switched off by its owner, not by its visibility.
void collectDrawOrder(Node* node, std::vector<Node*>& out) {
    node->sortAllChildren();
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) collectDrawOrder(children[i], out);
    out.push_back(node);
    for (; i < children.size(); ++i) collectDrawOrder(children[i], out);
}

bool eligible(const EventListener* l) {
    if (!l->isRegistered() || !l->isEnabled() || l->isPaused()) return false;
    Node* node = l->getAssociatedNode();
    return !node || node->isRunning();
}

} // namespace

// Listeners of one type, in the order they are asked: fixed < 0, scene graph (top first), fixed > 0.
static std::vector<EventListener*> sortedListeners(const std::vector<EventListener*>& all, EventListener::Type type,
                                                   const std::string* customName) {
    std::vector<EventListener*> result;
    bool anySceneGraph = false;
    for (EventListener* l : all) {
        if (l->getType() != type || !eligible(l)) continue;
        if (customName && l->getListenerID() != *customName) continue;
        result.push_back(l);
        if (l->getAssociatedNode()) anySceneGraph = true;
    }
    std::unordered_map<const Node*, size_t> rank;
    if (anySceneGraph) {
        if (Scene* scene = Director::getInstance()->getRunningScene()) {
            std::vector<Node*> order;
            collectDrawOrder(scene, order);
            std::stable_sort(order.begin(), order.end(),
                             [](const Node* a, const Node* b) { return a->getGlobalZOrder() < b->getGlobalZOrder(); });
            for (size_t i = 0; i < order.size(); ++i) rank[order[i]] = i;
        }
        // Nodes outside the running scene hear nothing.
        result.erase(std::remove_if(result.begin(), result.end(),
                                    [&](EventListener* l) {
                                        return l->getAssociatedNode() && !rank.count(l->getAssociatedNode());
                                    }),
                     result.end());
    }
    auto band = [](const EventListener* l) {
        if (l->getAssociatedNode()) return 1;
        return l->getFixedPriority() < 0 ? 0 : 2;
    };
    std::stable_sort(result.begin(), result.end(), [&](const EventListener* a, const EventListener* b) {
        int ba = band(a), bb = band(b);
        if (ba != bb) return ba < bb;
        if (ba == 1) return rank[a->getAssociatedNode()] > rank[b->getAssociatedNode()];
        if (a->getFixedPriority() != b->getFixedPriority()) return a->getFixedPriority() < b->getFixedPriority();
        return false;  // stable: order of registration
    });
    return result;
}

namespace {
// Keeps a listener and its node alive while its callback runs.
struct CallGuard {
    EventListener* listener;
    Node* node;
    CallGuard(EventListener* l, Event* e) : listener(l), node(l->getAssociatedNode()) {
        listener->retain();
        if (node) node->retain();
        e->setCurrentTarget(node);
    }
    ~CallGuard() {
        if (node) node->release();
        listener->release();
    }
};
} // namespace

void EventDispatcher::dispatchEvent(Event* event) {
    if (!_enabled || !event) return;
    ++_impl->dispatching;
    switch (event->getType()) {
    case Event::Type::Custom: {
        auto* custom = static_cast<EventCustom*>(event);
        auto list = sortedListeners(_impl->listeners, EventListener::Type::Custom, &custom->getEventName());
        for (EventListener* l : list) l->retain();
        for (EventListener* l : list) {
            if (event->isStopped()) break;
            if (!eligible(l)) continue;
            auto* cl = static_cast<EventListenerCustom*>(l);
            if (!cl->_callback) continue;
            CallGuard guard(l, event);
            cl->_callback(custom);
        }
        for (EventListener* l : list) l->release();
        break;
    }
    case Event::Type::Keyboard: {
        auto* key = static_cast<EventKeyboard*>(event);
        auto list = sortedListeners(_impl->listeners, EventListener::Type::Keyboard, nullptr);
        for (EventListener* l : list) l->retain();
        for (EventListener* l : list) {
            if (event->isStopped()) break;
            if (!eligible(l)) continue;
            auto* kl = static_cast<EventListenerKeyboard*>(l);
            CallGuard guard(l, event);
            if (key->isPressed()) {
                if (kl->onKeyPressed) kl->onKeyPressed(key->getKeyCode(), event);
            } else {
                if (kl->onKeyReleased) kl->onKeyReleased(key->getKeyCode(), event);
            }
        }
        for (EventListener* l : list) l->release();
        break;
    }
    case Event::Type::Touch: {
        auto* touchEvent = static_cast<EventTouch*>(event);
        const auto code = touchEvent->getEventCode();
        std::vector<Touch*> touches = touchEvent->getTouches();
        for (Touch* t : touches) t->retain();
        std::vector<Touch*> unswallowed;

        auto oneByOne = sortedListeners(_impl->listeners, EventListener::Type::TouchOneByOne, nullptr);
        for (EventListener* l : oneByOne) l->retain();
        for (Touch* touch : touches) {
            bool swallowed = false;
            if (code == EventTouch::EventCode::BEGAN) {
                // A new touch is nobody's yet, whatever a lost end left behind.
                for (EventListener* l : _impl->listeners) {
                    if (l->getType() != EventListener::Type::TouchOneByOne) continue;
                    auto& claimed = static_cast<EventListenerTouchOneByOne*>(l)->claimedTouches;
                    claimed.erase(std::remove(claimed.begin(), claimed.end(), touch), claimed.end());
                }
            }
            for (EventListener* l : oneByOne) {
                if (touchEvent->isStopped()) break;
                if (!eligible(l)) continue;
                auto* tl = static_cast<EventListenerTouchOneByOne*>(l);
                CallGuard guard(l, event);
                if (code == EventTouch::EventCode::BEGAN) {
                    bool claimed = tl->onTouchBegan ? tl->onTouchBegan(touch, event) : false;
                    if (claimed && tl->isRegistered()) {
                        tl->claimedTouches.push_back(touch);
                        if (tl->isSwallowTouches()) {
                            swallowed = true;
                            break;
                        }
                    }
                } else {
                    auto it = std::find(tl->claimedTouches.begin(), tl->claimedTouches.end(), touch);
                    if (it == tl->claimedTouches.end()) continue;
                    if (code != EventTouch::EventCode::MOVED) tl->claimedTouches.erase(it);
                    switch (code) {
                    case EventTouch::EventCode::MOVED:
                        if (tl->onTouchMoved) tl->onTouchMoved(touch, event);
                        break;
                    case EventTouch::EventCode::ENDED:
                        if (tl->onTouchEnded) tl->onTouchEnded(touch, event);
                        break;
                    case EventTouch::EventCode::CANCELLED:
                        if (tl->onTouchCancelled) tl->onTouchCancelled(touch, event);
                        break;
                    default:
                        break;
                    }
                    if (tl->isSwallowTouches()) {
                        swallowed = true;
                        break;
                    }
                }
            }
            if (!swallowed) unswallowed.push_back(touch);
        }
        for (EventListener* l : oneByOne) l->release();

        if (!unswallowed.empty() && !touchEvent->isStopped()) {
            auto allAtOnce = sortedListeners(_impl->listeners, EventListener::Type::TouchAllAtOnce, nullptr);
            for (EventListener* l : allAtOnce) l->retain();
            for (EventListener* l : allAtOnce) {
                if (touchEvent->isStopped()) break;
                if (!eligible(l)) continue;
                auto* al = static_cast<EventListenerTouchAllAtOnce*>(l);
                CallGuard guard(l, event);
                switch (code) {
                case EventTouch::EventCode::BEGAN:
                    if (al->onTouchesBegan) al->onTouchesBegan(unswallowed, event);
                    break;
                case EventTouch::EventCode::MOVED:
                    if (al->onTouchesMoved) al->onTouchesMoved(unswallowed, event);
                    break;
                case EventTouch::EventCode::ENDED:
                    if (al->onTouchesEnded) al->onTouchesEnded(unswallowed, event);
                    break;
                case EventTouch::EventCode::CANCELLED:
                    if (al->onTouchesCancelled) al->onTouchesCancelled(unswallowed, event);
                    break;
                }
            }
            for (EventListener* l : allAtOnce) l->release();
        }
        for (Touch* t : touches) t->release();
        break;
    }
    }
    --_impl->dispatching;
    _impl->purge();
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    EventCustom event(eventName);
    event.setUserData(userData);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchTouchEvent(EventTouch::EventCode code, const std::vector<Touch*>& touches) {
    EventTouch event;
    event.setEventCode(code);
    event.setTouches(touches);
    dispatchEvent(&event);
}

} // namespace eng
