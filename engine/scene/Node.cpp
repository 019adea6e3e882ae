/*
 * Keeps the tree of nodes that makes up a scene: a parent retains its children and hands its
 * transform, opacity and colour down to them. Setters mostly store a value and mark the local
 * matrix stale, while opacity and colour are pushed through the subtree at once. Timers, actions
 * and event listeners live in the director's managers under the node as target, so entering,
 * leaving, pausing and destroying a node must all be passed on to them. For each frame visit()
 * sorts the children if their order changed, then draws the tree from back to front.
 */
#include "engine/scene/Node.h"

#include "engine/action/Action.h"
#include "engine/action/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/Touch.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <cmath>

namespace eng {

// Shared by all nodes. Each insertion or reordering takes the next number, which settles the order
// of siblings with equal local z and tells sortAllChildren which children moved.
static uint64_t s_globalOrderOfArrival = 1;

Node::Node() = default;

Node* Node::create() {
    return createInitialized<Node>();
}

bool Node::init() {
    return true;
}

// The managers know this node by its address, so its entries go first and no callback can reach it
// afterwards. A child may outlive the parent if something else retains it, hence its parent link
// is cleared before the release. No exit callbacks run here.
Node::~Node() {
    Director* director = Director::getInstance();
    director->getEventDispatcher()->removeEventListenersForTarget(this);
    director->getScheduler()->unscheduleAllForTarget(this);
    director->getActionManager()->removeAllActionsFromTarget(this);
    for (Node* child : _children) {
        child->_parent = nullptr;
        child->release();
    }
}

// --- transform ------------------------------------------------------------------------------------
void Node::markTransformDirty() {
    _transformDirty = true;
}

void Node::setPosition(const Vec2& position) {
    if (_position == position) return;
    _position = position;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (_anchorPoint == anchor) return;
    _anchorPoint = anchor;
    markTransformDirty();
}

Vec2 Node::getAnchorPointInPoints() const {
    return Vec2(_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height);
}

void Node::setContentSize(const Size& size) {
    if (_contentSize == size) return;
    _contentSize = size;
    markTransformDirty();
}

void Node::setScale(float scale) {
    _scaleX = _scaleY = scale;
    markTransformDirty();
}

void Node::setScale(float sx, float sy) {
    _scaleX = sx;
    _scaleY = sy;
    markTransformDirty();
}

void Node::setScaleX(float sx) {
    _scaleX = sx;
    markTransformDirty();
}

void Node::setScaleY(float sy) {
    _scaleY = sy;
    markTransformDirty();
}

void Node::setRotation(float degrees) {
    _rotation = degrees;
    markTransformDirty();
}

void Node::updateNodeToParentTransform() const {
    // Clockwise rotation in a y-up space, scaling about the anchor, then the position.
    float rad = degreesToRadians(_rotation);
    float c = 1, s = 0;
    if (_rotation != 0) {
        c = std::cos(rad);
        s = std::sin(rad);
    }
    // The columns (a, b) and (c, d) are where the x and y axes land. At 90 degrees and scale 1, c
    // is 0 and s is 1, so the x axis goes to (0, -1): a clockwise turn.
    AffineTransform t;
    t.a = c * _scaleX;
    t.b = -s * _scaleX;
    t.c = s * _scaleY;
    t.d = c * _scaleY;
    Vec2 ap = getAnchorPointInPoints();
    // Chosen so that the anchor lands exactly on the position. With size 40x20, anchor (0.5, 0.5),
    // scale 2 and position (100, 50), the anchor is (20, 10) and the translation (60, 30); 60 + 2
    // * 20 gives 100 again.
    t.tx = _position.x - (t.a * ap.x + t.c * ap.y);
    t.ty = _position.y - (t.b * ap.x + t.d * ap.y);
    _transform = t;
    _transformDirty = false;
}

AffineTransform Node::getParentToNodeTransform() const {
    return getNodeToParentTransform().inverted();
}

// Climbs from the node to the root, putting each ancestor's matrix outside what is gathered so
// far. The product is rebuilt on every call, so the cost grows with depth; visit() instead carries
// the parent's matrix down.
AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = _parent; p; p = p->_parent)
        t = p->getNodeToParentTransform().concat(t);
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverted();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

// Measures from the anchor instead of the bottom-left corner: in a 40x20 node anchored at its
// middle, the node point (25, 10) becomes (5, 0).
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    // The anchor is added before the transform because it is in the node's own units, which scale
    // and rotation still have to act on.
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return convertToNodeSpace(touch->getLocation());
}

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
    return convertToNodeSpaceAR(touch->getLocation());
}

// In the parent's coordinates, and from the content size alone: children reaching outside it do
// not widen the box.
Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(Rect(0, 0, _contentSize.width, _contentSize.height));
}

// --- appearance -----------------------------------------------------------------------------------
void Node::setVisible(bool visible) {
    _visible = visible;
}

void Node::setOpacity(uint8_t opacity) {
    _realOpacity = opacity;
    // The parent's cascade flag decides whether its opacity counts here; this node's own flag
    // concerns only its children. 255 is the neutral factor.
    updateDisplayedOpacity(_parent && _parent->_cascadeOpacity ? _parent->_displayedOpacity : 255);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The product is computed as int, so it cannot overflow a byte before the division, which
    // rounds down: 128 under a parent at 128 gives 16384 / 255 = 64.
    _displayedOpacity = (uint8_t)(_realOpacity * parentOpacity / 255);
    // Children are updated even without cascading; being handed 255 puts them back to their own
    // opacity when the flag is switched off.
    uint8_t handed = _cascadeOpacity ? _displayedOpacity : 255;
    for (Node* child : _children)
        child->updateDisplayedOpacity(handed);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (_cascadeOpacity == enabled) return;
    _cascadeOpacity = enabled;
    updateDisplayedOpacity(_parent && _parent->_cascadeOpacity ? _parent->_displayedOpacity : 255);
}

void Node::setColor(const Color3B& color) {
    _realColor = color;
    updateDisplayedColor(_parent && _parent->_cascadeColor ? _parent->_displayedColor : Color3B::WHITE);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    // Each channel is scaled like the opacity, with white as the neutral colour: 200 under a
    // parent's 100 shows as 78.
    _displayedColor =
        Color3B((uint8_t)(_realColor.r * parentColor.r / 255), (uint8_t)(_realColor.g * parentColor.g / 255),
                (uint8_t)(_realColor.b * parentColor.b / 255));
    Color3B handed = _cascadeColor ? _displayedColor : Color3B::WHITE;
    for (Node* child : _children)
        child->updateDisplayedColor(handed);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (_cascadeColor == enabled) return;
    _cascadeColor = enabled;
    updateDisplayedColor(_parent && _parent->_cascadeColor ? _parent->_displayedColor : Color3B::WHITE);
}

// --- ordering -------------------------------------------------------------------------------------
void Node::setLocalZOrder(int z) {
    if (_parent) {
        // The parent has to do it, since a new z also needs a new arrival number and a fresh sort.
        // Without a parent the value just waits, and addChild(child) uses it.
        _parent->reorderChild(this, z);
    } else {
        _localZOrder = z;
    }
}

void Node::setGlobalZOrder(float z) {
    // No sort is asked for: siblings are ordered by local z and arrival only.
    _globalZOrder = z;
}

// --- hierarchy ------------------------------------------------------------------------------------
void Node::addChild(Node* child) {
    addChild(child, child->_localZOrder, child->_tag);
}

void Node::addChild(Node* child, int localZOrder) {
    addChild(child, localZOrder, child->_tag);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    // A child that already has a parent is refused, not moved: it must be removed from the old one
    // first.
    if (!child || child == this || child->_parent) return;
    child->_tag = tag;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child || child == this || child->_parent) return;
    child->_name = name;
    insertChild(child, localZOrder);
}

// Links the child completely, with its place, opacity and colour, before any enter callback runs,
// so that callbacks see a finished node. The list itself stays unsorted until the next visit().
// Under a running parent the child enters at once; otherwise it enters along with the parent.
void Node::insertChild(Node* child, int z) {
    child->retain();
    _children.push_back(child);
    child->_parent = this;
    child->_localZOrder = z;
    child->_orderOfArrival = s_globalOrderOfArrival++;
    _lastChildArrival = child->_orderOfArrival;
    _reorderDirty = true;
    child->updateDisplayedOpacity(_cascadeOpacity ? _displayedOpacity : 255);
    child->updateDisplayedColor(_cascadeColor ? _displayedColor : Color3B::WHITE);
    if (_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

Node* Node::getChildByTag(int tag) const {
    // Asking for kInvalidTag finds nothing, even if children carry that value.
    if (tag == kInvalidTag) return nullptr;
    for (Node* child : _children)
        if (child->_tag == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : _children)
        if (child->_name == name) return child;
    return nullptr;
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->_parent)
        n = n->_parent;
    // Null when the topmost ancestor is not a Scene, as in a tree not yet attached to one.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::detachChild(Node* child, bool cleanup) {
    // Keep the child alive through its exit callbacks even if nothing else holds it.
    if (_running) {
        // The parent link is still set during these callbacks, so they can reach the parent and
        // the scene. Cleanup comes after them, and the release last, as it may destroy the child.
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->_parent = nullptr;
    // The child's callbacks may have changed the list; find it again.
    auto it = std::find(_children.begin(), _children.end(), child);
    // If a callback already removed the child, the list's reference went with it; a second release
    // would take one that belongs to someone else.
    if (it != _children.end()) {
        _children.erase(it);
        child->release();
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) return;
    detachChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> children;
    // Emptying the list first keeps the loop independent of what callbacks do: a child removing
    // itself is no longer found and so not released twice, and children added meanwhile land in
    // the new list and stay.
    children.swap(_children);
    for (Node* child : children) {
        if (_running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->_parent = nullptr;
        child->release();
    }
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // The parent may hold the last reference, in which case this node no longer exists when the
    // call returns.
    if (_parent) _parent->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->_parent != this) return;
    child->_localZOrder = localZOrder;
    // A new number is taken even for an unchanged z, which moves the child behind its equals: with
    // A, B and C all at 0, reordering A to 0 gives B, C, A.
    child->_orderOfArrival = s_globalOrderOfArrival++;
    _lastChildArrival = child->_orderOfArrival;
    _reorderDirty = true;
}

void Node::sortAllChildren() {
    if (!_reorderDirty) return;
    // Every child has its own order of arrival, so no two compare equal: any sort gives the one
    // order. Children that kept their place since the last sort are still in order among
    // themselves; only those added or reordered since (a later arrival) need sorting, and they
    // are merged back in. A board moves a hundred of its items every frame among hundreds.
    const auto less = [](const Node* a, const Node* b) {
        return a->_localZOrder < b->_localZOrder ||
               (a->_localZOrder == b->_localZOrder && a->_orderOfArrival < b->_orderOfArrival);
    };
    // Kept between calls to reuse their memory, and shared by all nodes, so sorting has to stay on
    // one thread.
    static std::vector<Node*> moved, merged;
    moved.clear();
    size_t kept = 0;
    for (Node* c : _children) {
        // _sortedArrival is the number that was next to be given out at the last sort. If it was
        // 50, children with 12 and 30 kept their place, while one numbered 50 or more came or
        // moved since.
        if (c->_orderOfArrival >= _sortedArrival)
            moved.push_back(c);
        else
            _children[kept++] = c;
    }
    std::sort(moved.begin(), moved.end(), less);
    merged.resize(_children.size());
    std::merge(_children.begin(), _children.begin() + (std::ptrdiff_t)kept, moved.begin(), moved.end(),
               merged.begin(), less);
    std::copy(merged.begin(), merged.end(), _children.begin());
    _sortedArrival = s_globalOrderOfArrival;
    _reorderDirty = false;
}

// --- life cycle -----------------------------------------------------------------------------------
void Node::onEnter() {
    // Set before the children are walked, so that a child added by a callback enters through
    // insertChild.
    _running = true;
    applyPausedState();
    // Children may be added or removed by enter callbacks; walk a retained copy.
    std::vector<Node*> children = _children;
    for (Node* c : children)
        c->retain();
    for (Node* c : children) {
        // Skips a child that an earlier callback removed, and one that has already entered, which
        // would otherwise enter twice.
        if (c->_parent == this && !c->_running) {
            c->onEnter();
        }
    }
    for (Node* c : children)
        c->release();
}

// Timers and actions are only paused here, so a node that enters again carries on with them;
// cleanup() is what drops them.
void Node::onExit() {
    _running = false;
    applyPausedState();
    std::vector<Node*> children = _children;
    for (Node* c : children)
        c->retain();
    for (Node* c : children) {
        if (c->_parent == this && c->_running) c->onExit();
    }
    for (Node* c : children)
        c->release();
}

// Ends the actions and scheduled callbacks of the whole subtree. Event listeners are left alone;
// the destructor removes those.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    for (Node* c : _children)
        c->cleanup();
}

void Node::applyPausedState() {
    Director* director = Director::getInstance();
    // Both conditions must allow running: resume() on a node outside the running tree leaves its
    // timers and actions paused until onEnter().
    bool paused = !_running || _paused;
    if (paused) {
        director->getScheduler()->pauseTarget(this);
        director->getActionManager()->pauseTarget(this);
    } else {
        director->getScheduler()->resumeTarget(this);
        director->getActionManager()->resumeTarget(this);
    }
}

void Node::pause() {
    _paused = true;
    applyPausedState();
    // Told separately, because applyPausedState() covers only the scheduler and the action
    // manager. Children are not paused along with the node.
    Director::getInstance()->getEventDispatcher()->pauseEventListenersForTarget(this);
}

void Node::resume() {
    _paused = false;
    applyPausedState();
    Director::getInstance()->getEventDispatcher()->resumeEventListenersForTarget(this);
}

// --- actions --------------------------------------------------------------------------------------
Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // On a node that is not running yet the action is added paused, and onEnter() sets it going.
    Director::getInstance()->getActionManager()->addAction(action, this, !_running || _paused);
    return action;
}

void Node::stopAllActions() {
    Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    Director::getInstance()->getActionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    Director::getInstance()->getActionManager()->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
    Director::getInstance()->getActionManager()->removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// --- scheduling -----------------------------------------------------------------------------------
void Node::scheduleUpdate() {
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority) {
    // The callback holds a bare pointer to the node, which the destructor's unscheduling keeps
    // from dangling. It calls the virtual update(), so a subclass's override is the one that runs.
    Director::getInstance()->getScheduler()->scheduleUpdate(this, priority, !_running || _paused,
                                                            [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() {
    Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

void Node::update(float) {}

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key) {
    schedule(callback, interval, kRepeatForever, 0.f, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    Director::getInstance()->getScheduler()->schedule(callback, this, interval, repeat, delay,
                                                      !_running || _paused, key);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key) {
    // A repeat count of 0 means no call beyond the first, so only the delay matters and the
    // interval can be 0.
    schedule(callback, 0.f, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    Director::getInstance()->getScheduler()->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->getScheduler()->isScheduled(key, this);
}

void Node::unscheduleAllCallbacks() {
    Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

// --- drawing --------------------------------------------------------------------------------------
void Node::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    // Hiding a node hides its whole subtree; a pending sort simply waits until it is visible
    // again.
    if (!_visible) return;
    AffineTransform world = parentTransform.concat(getNodeToParentTransform());
    if (_reorderDirty) sortAllChildren();
    size_t i = 0;
    const size_t n = _children.size();
    // Relies on the sorted list, where negative z comes first. With children at -2, -1, 0 and 3,
    // two are drawn behind the node and the second loop continues with the other two in front.
    for (; i < n && _children[i]->_localZOrder < 0; ++i)
        _children[i]->visit(renderer, world, parentFlags);
    draw(renderer, world, parentFlags);
    for (; i < n; ++i)
        _children[i]->visit(renderer, world, parentFlags);
}

void Node::draw(Renderer*, const AffineTransform&, uint32_t) {}

namespace {

// In the order visit() draws: children of negative local z, the node, then the others.
void findTopScreen(Node* node, const char*& best, float& bestZ) {
    if (!node->isVisible()) return;
    const std::vector<Node*>& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        findTopScreen(children[i], best, bestZ);
    // With equal global z the later one wins, as it is drawn over the earlier. The first name
    // found is taken whatever its z, so a screen at -5 still counts although bestZ starts at 0.
    if (node->getScreenName() && (!best || node->getGlobalZOrder() >= bestZ)) {
        best = node->getScreenName();
        bestZ = node->getGlobalZOrder();
    }
    for (; i < children.size(); ++i)
        findTopScreen(children[i], best, bestZ);
}

} // namespace

const char* Node::findTopScreenName(Node* root) {
    const char* best = nullptr;
    float bestZ = 0;
    if (root) findTopScreen(root, best, bestZ);
    // Gives an empty string, not null, when there is no root or no visible node has a screen name.
    return best ? best : "";
}

} // namespace eng
