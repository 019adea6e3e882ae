/*
 * Scrolls a larger inner node beneath a fixed viewport and clips what is drawn to that viewport.
 * Touch callbacks add the finger's movement to two offsets, clampInner limits these and turns them
 * into the inner node's position, and update measures the drag speed, then plays it out as a glide
 * once the finger lifts. The inner node and the listener are made in init, and the other methods
 * use them without a check, so init has to come first. Speeds and offsets share one sign
 * convention: positive means further down or further right.
 */
#include "engine/render/ScrollView.h"

#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/event/Touch.h"
#include "engine/render/Renderer.h"
#include "engine/render/LayerColor.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace eng {

namespace {

// The glide after a drag: speed falls to 1/e in 1/kFriction s, and stops below kMinSpeed.
constexpr float kFriction = 4.f;
constexpr float kMinSpeed = 5.f;

} // namespace

ScrollView* ScrollView::create() {
    return createInitialized<ScrollView>();
}

ScrollView::~ScrollView() {
    // The callbacks hold a bare pointer to this view, so the listener leaves the dispatcher before
    // the view is gone. It is null when init stopped early.
    if (_listener) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(_listener);
        _listener->release();
    }
}

bool ScrollView::init() {
    if (!Node::init()) return false;
    _inner = Node::create();
    _inner->setAnchorPoint(Vec2::ZERO);
    // The base version is named on purpose: this class's own addChild would hand the inner
    // container to itself.
    Node::addChild(_inner, 0, kInvalidTag);

    _listener = EventListenerTouchOneByOne::create();
    // This reference keeps the listener alive while onExit has it unregistered, so onEnter can
    // register the same one again.
    _listener->retain();
    _listener->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    _listener->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    _listener->onTouchEnded = [this](Touch*, Event*) { onTouchEnded(); };
    _listener->onTouchCancelled = [this](Touch*, Event*) { onTouchEnded(); };
    clampInner();
    return true;
}

void ScrollView::onEnter() {
    Node::onEnter();
    // Registered while in the running scene only, so that removing and adding the view again (or
    // a cleanup in between) leaves it working.
    if (!_listener->isRegistered())
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener,
                                                                                              this);
    _listener->setEnabled(_touchEnabled);
    scheduleUpdate();
}

void ScrollView::onExit() {
    Director::getInstance()->getEventDispatcher()->removeEventListener(_listener);
    unscheduleUpdate();
    // Drag and glide end here but the offsets stay, so a view that comes back rests where it was.
    _dragging = false;
    _velocity = _velocityX = 0;
    Node::onExit();
}

void ScrollView::setContentSize(const Size& size) {
    Node::setContentSize(size);
    clampInner();
    updateBackground();
}

void ScrollView::setInnerContainerSize(const Size& size) {
    _inner->setContentSize(size);
    clampInner();
}

const Size& ScrollView::getInnerContainerSize() const {
    return _inner->getContentSize();
}

void ScrollView::addChild(Node* child, int localZOrder, int tag) {
    _inner->addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    _inner->addChild(child, localZOrder, name);
}

void ScrollView::setBackGroundColor(const Color3B& c) {
    _bgColor = c;
    _hasBackground = true;
    updateBackground();
}

void ScrollView::setBackGroundColorOpacity(uint8_t opacity) {
    _bgOpacity = opacity;
    updateBackground();
}

void ScrollView::updateBackground() {
    if (!_hasBackground) return;
    if (!_background) {
        _background = LayerColor::create(Color4B(_bgColor, 255), _contentSize.width, _contentSize.height);
        // Added to the view itself rather than the inner container, so it does not scroll. The
        // lowest z-order puts it behind the container, which sits at 0.
        Node::addChild(_background, INT_MIN, kInvalidTag);
    }
    _background->setContentSize(_contentSize);
    _background->setColor(_bgColor);
    _background->setOpacity(_bgOpacity);
}

void ScrollView::setTouchEnabled(bool on) {
    _touchEnabled = on;
    _listener->setEnabled(on);
    if (!on) _dragging = false;
}

float ScrollView::scrollRangeY() const {
    if (_direction == Direction::HORIZONTAL) return 0;
    return std::max(0.f, _inner->getContentSize().height - _contentSize.height);
}

float ScrollView::scrollRangeX() const {
    if (_direction == Direction::VERTICAL) return 0;
    return std::max(0.f, _inner->getContentSize().width - _contentSize.width);
}

// Must run after a change to either size, the direction or an offset, since each can move the
// limits or the position. With a viewport 100 high, content 300 high and offset 50, y is 100 - 300
// + 50 = -150, so the content's top lies 50 points above the viewport's top.
void ScrollView::clampInner() {
    _offsetFromTop = clampf(_offsetFromTop, 0.f, scrollRangeY());
    _offsetFromLeft = clampf(_offsetFromLeft, 0.f, scrollRangeX());
    // Content shorter than the viewport sits at its top.
    float y = _contentSize.height - _inner->getContentSize().height + _offsetFromTop;
    _inner->setPosition(Vec2(-_offsetFromLeft, y));
}

void ScrollView::jumpToTop() {
    setScrollOffset(0);
}

void ScrollView::jumpToBottom() {
    setScrollOffset(scrollRangeY());
}

void ScrollView::setScrollOffset(float offsetFromTop) {
    _offsetFromTop = std::isfinite(offsetFromTop) ? offsetFromTop : 0.f;
    // Without this a running glide would carry the content away from the position just set.
    _velocity = _velocityX = 0;
    clampInner();
}

float ScrollView::getScrollOffset() const {
    return _offsetFromTop;
}

bool ScrollView::onTouchBegan(Touch* touch) {
    // A hidden ancestor hides this view while its own flag stays set, so the whole parent chain is
    // checked.
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    Vec2 p = convertTouchToNodeSpace(touch);
    if (!Rect(0, 0, _contentSize.width, _contentSize.height).containsPoint(p)) return false;
    _dragging = true;
    _velocity = _velocityX = 0;
    _dragSinceUpdate = Vec2::ZERO;
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    if (!_dragging) return;
    // Both points are converted before subtracting, so the content keeps up with the finger in a
    // scaled view: at scale 2, a move of 20 points gives a delta of 10.
    Vec2 delta = convertToNodeSpace(touch->getLocation()) - convertToNodeSpace(touch->getPreviousLocation());
    // Dragging up shows what is further down, dragging left what is further right.
    _offsetFromTop += delta.y;
    _offsetFromLeft -= delta.x;
    clampInner();
    // Several moves can arrive between two updates, so they are summed here and turned into one
    // speed there.
    _dragSinceUpdate += delta;
}

void ScrollView::onTouchEnded() {
    _dragging = false;
}

void ScrollView::update(float dt) {
    // Written this way round to turn away NaN as well as zero and negative steps, as dt is a
    // divisor below.
    if (!(dt > 0)) return;
    if (_dragging) {
        // The finger's recent speed, smoothed over a few frames, is what the glide starts with.
        _velocity = 0.5f * _velocity + 0.5f * (_dragSinceUpdate.y / dt);
        // Moving 10 points left in each 0.02 s update measures 500, so the smoothed speed goes 0,
        // 250, 375. A finger held still halves it every update, so a pause before lifting leaves
        // little glide.
        _velocityX = 0.5f * _velocityX + 0.5f * (-_dragSinceUpdate.x / dt);
        _dragSinceUpdate = Vec2::ZERO;
        return;
    }
    if (_velocity == 0 && _velocityX == 0) return;
    // The unclamped targets are kept for comparison: if clampInner changes an offset, that end was
    // reached.
    const float wantY = _offsetFromTop + _velocity * dt, wantX = _offsetFromLeft + _velocityX * dt;
    _offsetFromTop = wantY;
    _offsetFromLeft = wantX;
    clampInner();
    // The exponential ties the slowdown to elapsed time, not frame count: two steps of 0.05 s slow
    // the glide as much as one of 0.1 s.
    const float decay = std::exp(-kFriction * dt);
    // Reaching an end stops the glide in that direction.
    _velocity = _offsetFromTop == wantY ? _velocity * decay : 0.f;
    _velocityX = _offsetFromLeft == wantX ? _velocityX * decay : 0.f;
    // Decay alone would only creep towards zero. Starting at 500 points per second, the cut-off
    // comes after about 1.15 s.
    if (std::fabs(_velocity) < kMinSpeed) _velocity = 0;
    if (std::fabs(_velocityX) < kMinSpeed) _velocityX = 0;
}

void ScrollView::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    if (!_clipping || !renderer) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    // pushClip expects world points, so the viewport is carried through the parent's transform and
    // the node's own.
    AffineTransform world = parentTransform.concat(getNodeToParentTransform());
    Rect clip = world.applyToRect(Rect(0, 0, _contentSize.width, _contentSize.height));
    // The clip goes with every command queued inside, so a child drawn at a higher global z-order
    // than the view is clipped as well.
    renderer->pushClip(clip);
    Node::visit(renderer, parentTransform, parentFlags);
    renderer->popClip();
}

} // namespace eng
