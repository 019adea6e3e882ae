/*
 * Draws the replay's fingers and the watch's controls over the game, and turns the player's taps
 * into calls on ReplayWatch. The watch passes in recorded touches that fitted; they update the
 * fingers and the trail, which redraw() lays out anew on pooled sprites, while update() ages the
 * trail. The player's touches come in through the view's own listener and go to the control under
 * them. Pause and speed are the watch's state: refresh() reads them back and has to run after a
 * change for the bar to show it.
 */
#include "scene/ReplayWatchView.h"

#include "engine/base/Create.h"
#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/event/Touch.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "scene/ReplayWatch.h"
#include "ui/UIButton.h"

#include <algorithm>

namespace {

const eng::Color3B kFinger(242, 209, 138); // gold, as the statistics' newest score
const eng::Color3B kTrail(255, 236, 200);
const eng::Color3B kDone(242, 209, 138);

// Over everything of the game's, all of it pictures of the HUD sheet: one draw call.
constexpr float kZ = 0.f;

} // namespace

ReplayWatchView* ReplayWatchView::create(ReplayWatch* watch) {
    return eng::createInitializedWith<ReplayWatchView>(
        [watch](ReplayWatchView& view) { return view.initWith(watch); });
}

ReplayWatchView::~ReplayWatchView() {
    // Null when initWith() gave up before making the listener. Otherwise this pairs with the
    // retain() there, and the listener has to leave the dispatcher because its callbacks hold
    // `this`.
    if (_listener) {
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(_listener);
        _listener->release();
    }
}

UIButton* ReplayWatchView::makeButton(const char* frame, float x, float y, float width) {
    UIButton* button = UIButton::create(frame, "", "");
    if (!button) return nullptr;
    button->setWidth(width);
    button->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    button->setPosition(x, y);
    button->setGlobalZOrder(static_cast<int>(kZ));
    addChild(button, 1);
    // The view hears the player's touches itself: a button's own listener would take the
    // replay's fingers too.
    button->setEnabled(false);
    return button;
}

// Null when the frame is not in the cache: initWith() then fails, while redraw() just leaves that
// picture out.
eng::Sprite* ReplayWatchView::hudSprite(const char* frame) {
    eng::SpriteFrame* f = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
    eng::Sprite* sprite = f ? eng::Sprite::createWithSpriteFrame(f) : nullptr;
    if (!sprite) return nullptr;
    sprite->setGlobalZOrder(kZ);
    addChild(sprite, 0);
    return sprite;
}

bool ReplayWatchView::initWith(ReplayWatch* watch) {
    if (!eng::Node::init()) return false;
    _watch = watch;
    setScreenName("replay");
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    const float W = visible.width, H = visible.height;
    // Written as a negation so that a NaN size is refused along with zero and negative ones.
    if (!(W > 0 && H > 0)) return false;
    setContentSize(visible);
    // Bounded by both sides of the window: at 400 x 800 the bar is min(68, 64) = 64 high, a button
    // 46.08 wide and a touch mark 30.
    _barHeight = std::min(0.085f * H, 0.16f * W);
    _markSide = 0.075f * std::min(W, H);

    const float y = 0.5f * _barHeight;
    const float side = 0.72f * _barHeight;
    _buttons[(int)Control::Pause] = makeButton("pauseIcon.png", 0.5f * side + 0.03f * W, y, side);
    _buttons[(int)Control::Speed] = makeButton("icon_forward.png", 1.5f * side + 0.08f * W, y, side);
    _buttons[(int)Control::Leave] = makeButton("icon_back.png", W - 0.5f * side - 0.03f * W, y, side);
    for (UIButton* button : _buttons)
        if (!button) return false;
    // The speed as chevrons beside its control: one, two or four.
    const float chevron = 0.32f * side;
    // Four marks cover the highest speed; refresh() shows the first ones. They stand 1.1 chevrons
    // apart, which leaves a tenth of a width between neighbours.
    for (int i = 0; i < 4; ++i) {
        eng::Sprite* mark = hudSprite("icon_forward.png");
        if (!mark) return false;
        const float w = mark->getContentSize().width;
        if (w > 0) mark->setScale(chevron / w);
        mark->setPosition(_buttons[(int)Control::Speed]->getPositionX() + 0.75f * side +
                              (0.5f + 1.1f * static_cast<float>(i)) * chevron,
                          y);
        _speedMarks.push_back(mark);
    }

    _listener = eng::EventListenerTouchOneByOne::create();
    _listener->retain();
    _listener->setSwallowTouches(true);
    _listener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onTouchBegan(t, e); };
    _listener->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { onTouchEnded(t, e); };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener,
                                                                                               this);

    // Comes after the buttons and marks are made, since it uses them without null checks.
    refresh();
    redraw();
    scheduleUpdate();
    return true;
}

// Counts the marks really visible instead of asking the watch, so it tells what the last refresh()
// drew.
int ReplayWatchView::getSpeedShown() const {
    int shown = 0;
    for (const eng::Sprite* mark : _speedMarks)
        shown += mark->isVisible() ? 1 : 0;
    return shown;
}

UIButton* ReplayWatchView::getButton(Control control) const {
    return _buttons[(int)control];
}

eng::Vec2 ReplayWatchView::getControlPoint(Control control) const {
    const UIButton* b = getButton(control);
    return convertToWorldSpace(b->getPosition());
}

// Tests a circle round each button's centre: a bar 64 high gives a radius of 48, against 23.04 for
// half a button. Where two circles overlap, the control listed first wins.
std::optional<ReplayWatchView::Control> ReplayWatchView::controlAt(const eng::Vec2& world) const {
    const eng::Vec2 p = convertToNodeSpace(world);
    for (Control c : {Control::Pause, Control::Speed, Control::Leave}) {
        const UIButton* b = getButton(c);
        // A little more than the picture: small icons on a phone.
        if (b->getPosition().distance(p) < 0.75f * _barHeight) return c;
    }
    return std::nullopt;
}

// Rests on ReplayWatch adding kFingerBase to recorded touch ids: recorded finger 0 arrives as 16
// and is turned away, the player's finger 0 is claimed.
bool ReplayWatchView::onTouchBegan(eng::Touch* touch, eng::Event*) {
    // The replay's fingers go on to the game; every touch of the player's stays here.
    return !ReplayWatch::isReplayFinger(touch->getID());
}

void ReplayWatchView::onTouchEnded(eng::Touch* touch, eng::Event*) {
    const std::optional<Control> control = controlAt(touch->getLocation());
    // The control under the release acts; a touch that began off the controls does nothing.
    if (!control || !controlAt(touch->getStartLocation())) return;
    switch (*control) {
    case Control::Pause:
        _watch->setPaused(!_watch->isPaused());
        break;
    case Control::Speed:
        _watch->nextSpeed();
        break;
    case Control::Leave:
        _watch->leave();
        break;
    }
    // setPaused() does not refresh the view, so this shows the new icon at once. It is still valid
    // after leave(), which only changes the phase: the view is removed later, in
    // ReplayWatch::end().
    refresh();
}

void ReplayWatchView::refresh() {
    const int speed = _watch->getSpeed();
    for (size_t i = 0; i < _speedMarks.size(); ++i)
        _speedMarks[i]->setVisible(static_cast<int>(i) < speed);
    const bool paused = _watch->isPaused();
    // The watch refreshes every frame it is watching, so the icon is looked up only on a change.
    // _shownPaused starts false to match the pause icon set in initWith().
    if (paused != _shownPaused) {
        if (eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(
                paused ? "icon_play.png" : "pauseIcon.png"))
            getButton(Control::Pause)->getMainSprite()->setSpriteFrame(frame);
        _shownPaused = paused;
    }
    // A replay that played to its recorded end says so with a gold leave control.
    const bool matched = _watch->getOutcome() == ReplayWatch::Outcome::Matched;
    getButton(Control::Leave)->setColor(matched ? kDone : eng::Color3B::WHITE);
}

void ReplayWatchView::touch(eng::ScriptEvent::Kind kind, int id, const eng::Vec2& at) {
    using Kind = eng::ScriptEvent::Kind;
    // A move is a jump from the last point to this one: the trail fills it in, so that a swipe
    // reads as a streak whatever the frames between its events.
    const auto last = _lastPoint.find(id);
    if (kind != Kind::TouchDown && last != _lastPoint.end()) {
        const eng::Vec2 from = last->second;
        const float spacing = 0.35f * _markSide;
        const float length = from.distance(at);
        // With a mark side of 30 the spacing is 10.5, so a move of 50 gives n = 4: points at 12.5,
        // 25 and 37.5, with the end added below. The cap bounds the sprites one long jump can ask
        // for.
        const int n = spacing > 0 ? std::min(64, static_cast<int>(length / spacing)) : 0;
        for (int i = 1; i < n; ++i)
            _trail.push_back({from + (at - from) * (static_cast<float>(i) / static_cast<float>(n)), 0.f});
    }
    // Appending keeps the trail oldest first, the order redraw() draws in.
    _trail.push_back({at, 0.f});
    if (kind == Kind::TouchUp || kind == Kind::TouchCancel) {
        _fingers.erase(id);
        _lastPoint.erase(id);
    } else {
        _fingers[id] = at;
        _lastPoint[id] = at;
    }
    redraw();
}

void ReplayWatchView::update(float dt) {
    if (_trail.empty()) return;
    for (TrailPoint& p : _trail)
        p.age += dt;
    // Expired points go before redraw(), which casts the remaining life to an unsigned opacity and
    // so needs it never below zero.
    _trail.erase(std::remove_if(_trail.begin(), _trail.end(),
                                [](const TrailPoint& p) { return p.age > kTrailSeconds; }),
                 _trail.end());
    redraw();
}

eng::Sprite* ReplayWatchView::mark(size_t i) {
    // The pool grows to the largest number of pictures needed at once and is kept for reuse.
    while (_marks.size() <= i) {
        eng::Sprite* sprite = hudSprite("touchEffect.png");
        if (!sprite) return nullptr;
        _marks.push_back(sprite);
    }
    return _marks[i];
}

void ReplayWatchView::redraw() {
    // One pooled picture for each trail point and each finger down: the oldest trail first, the
    // fingers on top.
    size_t used = 0;
    auto place = [this, &used](const eng::Vec2& at, float side, uint8_t opacity, const eng::Color3B& colour) {
        eng::Sprite* sprite = mark(used);
        if (!sprite) return;
        ++used;
        const float w = sprite->getContentSize().width;
        sprite->setScale(w > 0 ? side / w : 1.f);
        sprite->setPosition(at);
        sprite->setOpacity(opacity);
        sprite->setColor(colour);
        sprite->setVisible(true);
    };
    for (const TrailPoint& p : _trail) {
        // Half way through its life, at 0.175 s, a point is drawn at 0.6 of the mark side with
        // opacity 115; a new one at 0.85 and 230.
        const float left = 1.f - p.age / kTrailSeconds;
        place(p.at, (0.35f + 0.5f * left) * _markSide, static_cast<uint8_t>(230.f * left), kTrail);
    }
    for (const auto& [id, at] : _fingers) {
        (void)id;
        place(at, 1.4f * _markSide, 255, kFinger);
    }
    // Hides pictures left over from a fuller redraw, which would otherwise stay on screen.
    for (size_t i = used; i < _marks.size(); ++i)
        _marks[i]->setVisible(false);
}
