/*
 * Shows part of a larger inner node, moved by dragging and by a glide after the finger lifts.
 * Touch handlers change the offsets and clampInner turns them into the inner node's position;
 * update samples the drag's speed each frame, then uses it to move and slow the glide. Clipping is
 * queued: visit puts a scissor push and a pop around the subtree's draw commands. init must come
 * before sizes, children or touch settings, which need the inner node and listener it creates.
 */
#include "engine/scene/ScrollView.h"

#include "engine/app/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/event/Touch.h"
#include "engine/render/Renderer.h"
#include "engine/scene/LayerColor.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <vector>

namespace eng {

namespace {

// The glide after a drag: speed falls to 1/e in 1/kFriction s, and stops below kMinSpeed.
constexpr float kFriction = 4.f;
constexpr float kMinSpeed = 5.f;

// Scissor rectangles in window pixels, for nested clipping views. Used while the queued commands
// run, not while the tree is visited.
std::vector<std::array<GLint, 4>>& scissorStack() {
    static std::vector<std::array<GLint, 4>> stack;
    return stack;
}

// Nested views that don't overlap leave a negative width or height, which glScissor rejects as an
// error; zero clips everything away.
void applyScissor(const std::array<GLint, 4>& r) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(r[0], r[1], std::max(0, r[2]), std::max(0, r[3]));
}

// `world` is the viewport in world points; the current GL viewport maps the renderer's points
// onto pixels, which also accounts for the content scale of a HiDPI window.
void pushScissor(const Rect& world, const Size& points) {
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    // Pixels per point: 800 points across a 1600-pixel viewport give 2. Empty sizes fall back to 1
    // instead of dividing by zero.
    float sx = points.width > 0 ? (float)vp[2] / points.width : 1.f;
    float sy = points.height > 0 ? (float)vp[3] / points.height : 1.f;
    // Rounds outward to keep partly covered pixels, with 0.001 of slack for float error: a left
    // edge at 20.5 gives 20, a right edge at 40.0004 gives 40, not 41.
    GLint x0 = vp[0] + (GLint)std::floor(world.getMinX() * sx + 0.001f);
    GLint y0 = vp[1] + (GLint)std::floor(world.getMinY() * sy + 0.001f);
    GLint x1 = vp[0] + (GLint)std::ceil(world.getMaxX() * sx - 0.001f);
    GLint y1 = vp[1] + (GLint)std::ceil(world.getMaxY() * sy - 0.001f);
    auto& stack = scissorStack();
    if (!stack.empty()) {
        // Inside another clipping view: only what both show.
        const auto& outer = stack.back();
        x0 = std::max(x0, outer[0]);
        y0 = std::max(y0, outer[1]);
        x1 = std::min(x1, outer[0] + outer[2]);
        y1 = std::min(y1, outer[1] + outer[3]);
    }
    stack.push_back({x0, y0, x1 - x0, y1 - y0});
    applyScissor(stack.back());
}

// Goes back to the enclosing view's rectangle, and turns the test off only after the outermost
// view.
void popScissor() {
    auto& stack = scissorStack();
    if (!stack.empty()) stack.pop_back();
    if (stack.empty())
        glDisable(GL_SCISSOR_TEST);
    else
        applyScissor(stack.back());
}

} // namespace

ScrollView* ScrollView::create() {
    return createInitialized<ScrollView>();
}

ScrollView::~ScrollView() {
    // The listener's callbacks capture this, so it must leave the dispatcher before the view is
    // gone; release balances the retain in init.
    if (_listener) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(_listener);
        _listener->release();
    }
}

bool ScrollView::init() {
    if (!Node::init()) return false;
    _inner = Node::create();
    _inner->setAnchorPoint(Vec2::ZERO);
    // Names Node's addChild, as the override here would put the inner node into itself.
    Node::addChild(_inner, 0, kInvalidTag);

    _listener = EventListenerTouchOneByOne::create();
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
    // Ends the drag and the glide, so the view doesn't move on when it enters again.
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
        // The lowest possible z draws the background behind the inner node, and Node's addChild
        // keeps it from scrolling with the content.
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

// 1000 points of content in a 300-point view can move 700. An axis the direction excludes gets 0,
// so clampInner pins its offset.
float ScrollView::scrollRangeY() const {
    if (_direction == Direction::HORIZONTAL) return 0;
    return std::max(0.f, _inner->getContentSize().height - _contentSize.height);
}

float ScrollView::scrollRangeX() const {
    if (_direction == Direction::VERTICAL) return 0;
    return std::max(0.f, _inner->getContentSize().width - _contentSize.width);
}

// Positions the inner node by its bottom-left corner, y up. In a 300-point view, 1000-point
// content sits at y = -700 for offset 0 and y = 0 for offset 700; 200-point content sits at y =
// 100.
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
    // NaN or infinity counts as the top; finite values beyond the ends are clamped below.
    _offsetFromTop = std::isfinite(offsetFromTop) ? offsetFromTop : 0.f;
    _velocity = _velocityX = 0;
    clampInner();
}

float ScrollView::getScrollOffset() const {
    return _offsetFromTop;
}

bool ScrollView::onTouchBegan(Touch* touch) {
    // A hidden ancestor hides this view too, so the touch is declined.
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
    // Converting both points into the view's own space keeps the content under the finger when the
    // view is scaled or rotated.
    Vec2 delta = convertToNodeSpace(touch->getLocation()) - convertToNodeSpace(touch->getPreviousLocation());
    // Dragging up shows what is further down, dragging left what is further right.
    _offsetFromTop += delta.y;
    _offsetFromLeft -= delta.x;
    clampInner();
    _dragSinceUpdate += delta;
}

void ScrollView::onTouchEnded() {
    _dragging = false;
}

void ScrollView::update(float dt) {
    // Rejects zero, negative and NaN steps, since the drag speed is divided by dt.
    if (!(dt > 0)) return;
    if (_dragging) {
        // The finger's recent speed, smoothed over a few frames, is what the glide starts with.
        _velocity = 0.5f * _velocity + 0.5f * (_dragSinceUpdate.y / dt);
        _velocityX = 0.5f * _velocityX + 0.5f * (-_dragSinceUpdate.x / dt);
        // Each movement counts once. While the finger rests, the speed halves every frame, 600 to
        // 300 to 150, so a pause before lifting shortens the glide.
        _dragSinceUpdate = Vec2::ZERO;
        return;
    }
    if (_velocity == 0 && _velocityX == 0) return;
    const float wantY = _offsetFromTop + _velocity * dt, wantX = _offsetFromLeft + _velocityX * dt;
    _offsetFromTop = wantY;
    _offsetFromLeft = wantX;
    clampInner();
    // Exponential decay makes the slowing independent of frame rate: at dt = 1/60 the factor is
    // about 0.936, taking 600 to about 561.
    const float decay = std::exp(-kFriction * dt);
    // Reaching an end stops the glide in that direction.
    _velocity = _offsetFromTop == wantY ? _velocity * decay : 0.f;
    _velocityX = _offsetFromLeft == wantX ? _velocityX * decay : 0.f;
    if (std::fabs(_velocity) < kMinSpeed) _velocity = 0;
    if (std::fabs(_velocityX) < kMinSpeed) _velocityX = 0;
}

void ScrollView::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    if (!_clipping || !renderer) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    AffineTransform world = parentTransform.concat(getNodeToParentTransform());
    Rect clip = world.applyToRect(Rect(0, 0, _contentSize.width, _contentSize.height));
    Size points = renderer->getViewportPoints();
    float z = getGlobalZOrder();
    // Runs with the queued commands, after visit has returned, so the rectangle and size are
    // captured by value. The pop below uses the same z to match this push.
    renderer->addCustom(z, [clip, points] { pushScissor(clip, points); });
    Node::visit(renderer, parentTransform, parentFlags);
    renderer->addCustom(z, [] { popScissor(); });
}

} // namespace eng
