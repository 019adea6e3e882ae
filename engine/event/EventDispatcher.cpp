/*
 * Keeps retained listeners in one list and delivers events to them in priority order. A dispatch
 * builds a sorted snapshot of the eligible listeners, retains it for the round and asks them one
 * by one, checking eligibility again before each call. Removal clears the registered flag; the
 * entry leaves the list in a purge, which waits until the outermost dispatch has ended. Callbacks
 * can therefore add, remove or dispatch while a round is running.
 */
#include "engine/event/EventDispatcher.h"

#include "engine/core/Director.h"
#include "engine/event/Touch.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <unordered_map>

namespace eng {

struct EventDispatcher::Impl {
    std::vector<EventListener*> listeners; // retained, in order of registration
    unsigned long long order = 0;
    // Depth of nested dispatches, since a callback may dispatch another event; entries stay in the
    // list while it is above 0.
    int dispatching = 0;
    bool hasDead = false;

    // Moves the unregistered entries behind the others, cuts them off and then releases them. The
    // partition is stable because equal priorities are settled by list order.
    void purge() {
        if (dispatching > 0 || !hasDead) return;
        hasDead = false;
        std::vector<EventListener*> dead;
        auto it = std::stable_partition(listeners.begin(), listeners.end(),
                                        [](EventListener* l) { return l->isRegistered(); });
        dead.assign(it, listeners.end());
        listeners.erase(it, listeners.end());
        // Released last, from a separate vector: a release can run destructors that call back into
        // the dispatcher, and by then the list is consistent.
        for (EventListener* l : dead)
            l->release();
    }
};

EventDispatcher::EventDispatcher() : _impl(new Impl) {}

EventDispatcher::~EventDispatcher() {
    for (EventListener* l : _impl->listeners)
        l->release();
    delete _impl;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || listener->_registered) return;
    listener->_node = node;
    listener->_fixedPriority = 0;
    listener->_registered = true;
    // Takes the node's pause state once; later changes reach the listener through the pause and
    // resume methods below.
    listener->_paused = node->isPaused();
    listener->_order = _impl->order++;
    listener->retain();
    _impl->listeners.push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (!listener || listener->_registered) return;
    listener->_node = nullptr;
    // Priority 0 is stored as 1, which puts the listener level with those from
    // addCustomEventListener.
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
    // Clearing the flag takes effect at once, even in the middle of a round, because eligibility
    // is checked before each call; the dispatcher's reference is dropped in the purge.
    listener->_registered = false;
    listener->_node = nullptr;
    _impl->hasDead = true;
    _impl->purge();
}

// Climbs the parent chain, so root counts as part of its own subtree and a node already detached
// from root is not found.
static bool inSubtree(const Node* node, const Node* root) {
    for (const Node* n = node; n; n = n->getParent())
        if (n == root) return true;
    return false;
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    // Entries are only marked inside the loop; purging there would change the vector being walked.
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
        if (l->_registered && l->getType() == EventListener::Type::Custom &&
            l->getListenerID() == eventName) {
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

// Compares IDs across all types; paused and disabled listeners count too, unregistered ones
// awaiting a purge do not.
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
    // Sorting comes first because the split below needs the children in ascending local z: with z
    // values -1, 0 and 2, the first child is drawn before the node and the other two after it.
    node->sortAllChildren();
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        collectDrawOrder(children[i], out);
    out.push_back(node);
    for (; i < children.size(); ++i)
        collectDrawOrder(children[i], out);
}

// Checked when the list is built and again before each call, since a callback may pause, disable
// or remove a listener later in the round. A node that is not running also rules its listener out.
bool eligible(const EventListener* l) {
    if (!l->isRegistered() || !l->isEnabled() || l->isPaused()) return false;
    Node* node = l->getAssociatedNode();
    return !node || node->isRunning();
}

} // namespace

// Listeners of one type, in the order they are asked: fixed < 0, scene graph (top first), fixed > 0.
static std::vector<EventListener*> sortedListeners(const std::vector<EventListener*>& all,
                                                   EventListener::Type type, const std::string* customName) {
    std::vector<EventListener*> result;
    bool anySceneGraph = false;
    for (EventListener* l : all) {
        if (l->getType() != type || !eligible(l)) continue;
        if (customName && l->getListenerID() != *customName) continue;
        result.push_back(l);
        if (l->getAssociatedNode()) anySceneGraph = true;
    }
    std::unordered_map<const Node*, size_t> rank;
    // The tree is walked only if a candidate has a node; without a running scene rank stays empty
    // and the node listeners are dropped below.
    if (anySceneGraph) {
        if (Scene* scene = Director::getInstance()->getRunningScene()) {
            std::vector<Node*> order;
            collectDrawOrder(scene, order);
            // A stable sort keeps the visit order among nodes of equal global z. Visit order A, B,
            // C with global z 0, 1, 0 becomes A, C, B, so B gets the highest rank and is asked
            // first.
            std::stable_sort(order.begin(), order.end(), [](const Node* a, const Node* b) {
                return a->getGlobalZOrder() < b->getGlobalZOrder();
            });
            for (size_t i = 0; i < order.size(); ++i)
                rank[order[i]] = i;
        }
        // Nodes outside the running scene hear nothing.
        result.erase(std::remove_if(result.begin(), result.end(),
                                    [&](EventListener* l) {
                                        return l->getAssociatedNode() && !rank.count(l->getAssociatedNode());
                                    }),
                     result.end());
    }
    // Bands 0, 1 and 2 are fixed below 0, scene graph, and other fixed priorities. Priorities 3,
    // -1, -5 and one node listener are asked as -5, -1, node, 3.
    auto band = [](const EventListener* l) {
        if (l->getAssociatedNode()) return 1;
        return l->getFixedPriority() < 0 ? 0 : 2;
    };
    std::stable_sort(result.begin(), result.end(), [&](const EventListener* a, const EventListener* b) {
        int ba = band(a), bb = band(b);
        if (ba != bb) return ba < bb;
        // The comparison is reversed: the higher rank is drawn later, so it lies on top and is
        // asked first. Nodes without a rank were removed above, so the lookups add no entries.
        if (ba == 1) return rank[a->getAssociatedNode()] > rank[b->getAssociatedNode()];
        if (a->getFixedPriority() != b->getFixedPriority())
            return a->getFixedPriority() < b->getFixedPriority();
        return false; // stable: order of registration
    });
    return result;
}

namespace {
// Keeps a listener and its node alive while its callback runs.
struct CallGuard {
    EventListener* listener;
    Node* node;
    // The node is copied here because removing the listener in its callback clears its own
    // pointer, and the destructor must release the same node that was retained.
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

// Keeps every listener of one round alive until the round is over, whatever the callbacks remove.
struct RoundGuard {
    const std::vector<EventListener*>& list;
    explicit RoundGuard(const std::vector<EventListener*>& l) : list(l) {
        for (EventListener* listener : list)
            listener->retain();
    }
    ~RoundGuard() {
        for (EventListener* listener : list)
            listener->release();
    }
};

// Asks the listeners in order until the event is stopped or `ask` returns false (the listener
// swallowed it); listeners that stopped being eligible during the round are skipped.
template <class L, class Ask>
void askInOrder(const std::vector<EventListener*>& list, Event* event, Ask ask) {
    for (EventListener* l : list) {
        if (event->isStopped()) break;
        if (!eligible(l)) continue;
        CallGuard guard(l, event);
        if (!ask(static_cast<L*>(l))) break;
    }
}
} // namespace

void EventDispatcher::dispatchEvent(Event* event) {
    if (!_enabled || !event) return;
    // Raised for the whole delivery so that removals only mark entries; it must come down again on
    // the way out or the purge would never run.
    ++_impl->dispatching;
    switch (event->getType()) {
    case Event::Type::Custom:
        dispatchCustom(static_cast<EventCustom*>(event));
        break;
    case Event::Type::Keyboard:
        dispatchKeyboard(static_cast<EventKeyboard*>(event));
        break;
    case Event::Type::Touch:
        dispatchTouches(static_cast<EventTouch*>(event));
        break;
    }
    --_impl->dispatching;
    _impl->purge();
}

void EventDispatcher::dispatchCustom(EventCustom* event) {
    auto list = sortedListeners(_impl->listeners, EventListener::Type::Custom, &event->getEventName());
    // A listener without a callback is passed over, as if it were not there.
    list.erase(
        std::remove_if(list.begin(), list.end(),
                       [](EventListener* l) { return !static_cast<EventListenerCustom*>(l)->_callback; }),
        list.end());
    RoundGuard round(list);
    askInOrder<EventListenerCustom>(list, event, [event](EventListenerCustom* l) {
        l->_callback(event);
        return true;
    });
}

void EventDispatcher::dispatchKeyboard(EventKeyboard* event) {
    const auto list = sortedListeners(_impl->listeners, EventListener::Type::Keyboard, nullptr);
    RoundGuard round(list);
    askInOrder<EventListenerKeyboard>(list, event, [event](EventListenerKeyboard* l) {
        if (event->isPressed()) {
            if (l->onKeyPressed) l->onKeyPressed(event->getKeyCode(), event);
        } else {
            if (l->onKeyReleased) l->onKeyReleased(event->getKeyCode(), event);
        }
        return true;
    });
}

void EventDispatcher::dispatchTouches(EventTouch* event) {
    // A copy, so that the touches released at the end are the ones retained here even if a
    // callback changes the event's list.
    const std::vector<Touch*> touches = event->getTouches();
    for (Touch* t : touches)
        t->retain();
    const std::vector<Touch*> unswallowed = dispatchOneByOne(event, touches);
    if (!unswallowed.empty() && !event->isStopped()) dispatchAllAtOnce(event, unswallowed);
    for (Touch* t : touches)
        t->release();
}

// Returns the touches that no listener swallowed. If touch 1 is claimed by a swallowing listener,
// touch 2 by one that does not swallow and touch 3 by nobody, the result is touches 2 and 3.
std::vector<Touch*> EventDispatcher::dispatchOneByOne(EventTouch* event, const std::vector<Touch*>& touches) {
    const auto code = event->getEventCode();
    // Built once for all the touches; a listener added by a callback is not in it and waits for a
    // later dispatch.
    const auto list = sortedListeners(_impl->listeners, EventListener::Type::TouchOneByOne, nullptr);
    RoundGuard round(list);
    std::vector<Touch*> unswallowed;
    for (Touch* touch : touches) {
        if (code == EventTouch::EventCode::BEGAN) {
            // A new touch is nobody's yet, whatever a lost end left behind.
            for (EventListener* l : _impl->listeners) {
                // The full list is walked, not the sorted one, so claims held by paused or
                // disabled listeners go as well.
                if (l->getType() != EventListener::Type::TouchOneByOne) continue;
                auto& claimed = static_cast<EventListenerTouchOneByOne*>(l)->claimedTouches;
                claimed.erase(std::remove(claimed.begin(), claimed.end(), touch), claimed.end());
            }
        }
        bool swallowed = false;
        askInOrder<EventListenerTouchOneByOne>(list, event, [&](EventListenerTouchOneByOne* l) {
            if (code == EventTouch::EventCode::BEGAN) {
                const bool claimed = l->onTouchBegan ? l->onTouchBegan(touch, event) : false;
                // A listener that removed itself in its own callback gets no claim, and the touch
                // goes on to the next listener.
                if (!claimed || !l->isRegistered()) return true;
                l->claimedTouches.push_back(touch);
                swallowed = l->isSwallowTouches();
                return !swallowed;
            }
            // Moves and ends go only to the listener that claimed the touch at its start.
            auto it = std::find(l->claimedTouches.begin(), l->claimedTouches.end(), touch);
            if (it == l->claimedTouches.end()) return true;
            // The claim is dropped before the callback runs, as the callback may change
            // claimedTouches and leave the iterator invalid.
            if (code != EventTouch::EventCode::MOVED) l->claimedTouches.erase(it);
            switch (code) {
            case EventTouch::EventCode::MOVED:
                if (l->onTouchMoved) l->onTouchMoved(touch, event);
                break;
            case EventTouch::EventCode::ENDED:
                if (l->onTouchEnded) l->onTouchEnded(touch, event);
                break;
            case EventTouch::EventCode::CANCELLED:
                if (l->onTouchCancelled) l->onTouchCancelled(touch, event);
                break;
            default:
                break;
            }
            // Read after the callback, so a swallow setting changed there applies to this phase
            // already.
            swallowed = l->isSwallowTouches();
            return !swallowed;
        });
        if (!swallowed) unswallowed.push_back(touch);
    }
    return unswallowed;
}

void EventDispatcher::dispatchAllAtOnce(EventTouch* event, const std::vector<Touch*>& touches) {
    // Sorted after the one-by-one round, so it reflects what those callbacks added, removed or
    // paused.
    const auto list = sortedListeners(_impl->listeners, EventListener::Type::TouchAllAtOnce, nullptr);
    RoundGuard round(list);
    askInOrder<EventListenerTouchAllAtOnce>(list, event, [&](EventListenerTouchAllAtOnce* l) {
        switch (event->getEventCode()) {
        case EventTouch::EventCode::BEGAN:
            if (l->onTouchesBegan) l->onTouchesBegan(touches, event);
            break;
        case EventTouch::EventCode::MOVED:
            if (l->onTouchesMoved) l->onTouchesMoved(touches, event);
            break;
        case EventTouch::EventCode::ENDED:
            if (l->onTouchesEnded) l->onTouchesEnded(touches, event);
            break;
        case EventTouch::EventCode::CANCELLED:
            if (l->onTouchesCancelled) l->onTouchesCancelled(touches, event);
            break;
        }
        return true;
    });
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    // Lives on the stack and delivery is synchronous, so a listener must not keep the event
    // pointer after it returns.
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
