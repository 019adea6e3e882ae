/*
 * Changes nodes over time or at once: position, scale, rotation, opacity, colour, visibility and
 * removal, plus plain callbacks. For an interval, step() adds the frame's time to _elapsed,
 * stepTo() turns it into a fraction of the duration and update() applies that fraction to values
 * read from the node earlier. Sequence, Spawn, Repeat and ActionEase retain their children and
 * call update() on them with fractions of their own, so a child's _elapsed does not move there;
 * RepeatForever steps its child instead. stop() clears _target, possibly in the middle of an
 * update, hence the null checks.
 */
#include "engine/action/Action.h"

#include "engine/action/Easing.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Rounds to the nearest byte: 0 to 255 at 0.5 gives 128. The clamp covers a fraction outside 0..1,
// such as 200 to 100 at -1, where 300 becomes 255 and does not overflow the cast.
uint8_t lerpByte(uint8_t from, uint8_t to, float t) {
    float v = from + (float(to) - float(from)) * t;
    return (uint8_t)std::lround(clampf(v, 0.f, 255.f));
}
} // namespace

// --- Action -----------------------------------------------------------------------------------
void Action::startWithTarget(Node* target) {
    _target = target;
    _originalTarget = target;
}

void Action::stop() {
    _target = nullptr;
}

bool Action::isDone() const {
    return true;
}

void Action::update(float) {}

// --- ActionInterval -----------------------------------------------------------------------------
bool ActionInterval::initWithDuration(float d) {
    _duration = d;
    return true;
}

// Resets the clock, so one object can run many times, as RepeatForever needs. Subclasses call this
// first and then read their start values from the node.
void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _elapsed = 0;
    _firstStep = true;
}

void ActionInterval::step(float dt) {
    stepTo(_elapsed + dt);
}

// Takes the time since the start, not a frame's share. The fraction is limited to 0..1 but
// _elapsed is not, because getOvershoot() needs the rest: with a duration of 0.5 and 0.6 elapsed,
// update() gets 1 and 0.1 is left over.
void ActionInterval::stepTo(double elapsed) {
    _firstStep = false;
    _elapsed = elapsed;
    float t = _duration > 0 ? (float)std::min(1.0, _elapsed / _duration) : 1.f;
    update(std::max(0.f, t));
}

// A zero-length interval is done only after its first step; otherwise it would count as done
// before update() had run.
bool ActionInterval::isDone() const {
    if (_duration <= 0) return !_firstStep;
    return _elapsed >= _duration;
}

double ActionInterval::getOvershoot() const {
    if (!isDone()) return 0.0;
    return std::max(0.0, _elapsed - std::max(0.f, _duration));
}

// --- ActionInstant ------------------------------------------------------------------------------
void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _done = false;
}

// Sequence, Spawn and Repeat call update() directly, so under them _done stays false and does not
// tell whether the action ran.
void ActionInstant::step(float dt) {
    _lastDt = dt;
    update(1.f);
    _done = true;
}

// --- Move ---------------------------------------------------------------------------------------
MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    return createInitializedWith<MoveBy>([&](MoveBy& a) {
        a._delta = delta;
        return a.initWithDuration(duration);
    });
}

// The position is read at the start and not at creation, so a MoveBy that is repeated or comes
// later in a Sequence goes on from where the node is then.
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getPosition();
    _end = _start + _delta;
}

void MoveBy::update(float t) {
    if (!_target) return;
    // The end uses _end itself, free of the rounding in the product. Each update sets a full
    // position, so a move made by other code meanwhile is overwritten.
    _target->setPosition(t >= 1.f ? _end : _start + _delta * t);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return createInitializedWith<MoveTo>([&](MoveTo& a) {
        a._target = position;
        return a.initWithDuration(duration);
    });
}

// In MoveTo, _target is the destination, a Vec2 that hides the node pointer of the same name in
// Action. The node is therefore reached through the parameter.
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getPosition();
    _end = _target;
    _delta = _end - _start;
}

// --- Scale --------------------------------------------------------------------------------------
ScaleTo* ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    return createInitializedWith<ScaleTo>([&](ScaleTo& a) {
        a._endX = sx;
        a._endY = sy;
        return a.initWithDuration(duration);
    });
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getScaleX();
    _startY = target->getScaleY();
    _deltaX = _endX - _startX;
    _deltaY = _endY - _startY;
}

void ScaleTo::update(float t) {
    if (!_target) return;
    if (t >= 1.f)
        _target->setScale(_endX, _endY);
    else
        _target->setScale(_startX + _deltaX * t, _startY + _deltaY * t);
}

ScaleBy* ScaleBy::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
    return createInitializedWith<ScaleBy>([&](ScaleBy& a) {
        a._byX = sx;
        a._byY = sy;
        return a.initWithDuration(duration);
    });
}

// The factor applies to the scale at the start: 2 by 1.5 ends at 3. Each new start multiplies
// again, so two rounds by 2 in a Repeat take a scale of 1 to 4.
void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getScaleX();
    _startY = target->getScaleY();
    _endX = _startX * _byX;
    _endY = _startY * _byY;
    _deltaX = _endX - _startX;
    _deltaY = _endY - _startY;
}

// --- Rotate -------------------------------------------------------------------------------------
RotateTo* RotateTo::create(float duration, float degrees) {
    return createInitializedWith<RotateTo>([&](RotateTo& a) {
        a._end = degrees;
        return a.initWithDuration(duration);
    });
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getRotation();
    // Takes the shorter way round, with a change above -180 and up to 180. From 350 to 10, fmod
    // gives -340, which becomes 20, so the last rotation set is 370, the same direction as 10. An
    // exact half turn goes the positive way.
    float diff = std::fmod(_end - _start, 360.f);
    if (diff > 180.f) diff -= 360.f;
    if (diff <= -180.f) diff += 360.f;
    _delta = diff;
}

void RotateTo::update(float t) {
    if (_target) _target->setRotation(_start + _delta * t);
}

RotateBy* RotateBy::create(float duration, float deltaDegrees) {
    return createInitializedWith<RotateBy>([&](RotateBy& a) {
        a._delta = deltaDegrees;
        return a.initWithDuration(duration);
    });
}

// The delta is not reduced as in RotateTo, so 720 makes two full turns.
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getRotation();
}

void RotateBy::update(float t) {
    if (_target) _target->setRotation(_start + _delta * t);
}

// --- Fade and tint ------------------------------------------------------------------------------
FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return createInitializedWith<FadeTo>([&](FadeTo& a) {
        a._to = opacity;
        return a.initWithDuration(duration);
    });
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getOpacity();
}

void FadeTo::update(float t) {
    if (_target) _target->setOpacity(t >= 1.f ? _to : lerpByte(_from, _to, t));
}

// Sets only the end value. The fade begins at the opacity the node has when it starts, so a node
// already at 255 shows no change.
FadeIn* FadeIn::create(float duration) {
    return createInitializedWith<FadeIn>([&](FadeIn& a) {
        a._to = 255;
        return a.initWithDuration(duration);
    });
}

FadeOut* FadeOut::create(float duration) {
    return createInitializedWith<FadeOut>([&](FadeOut& a) {
        a._to = 0;
        return a.initWithDuration(duration);
    });
}

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    return create(duration, Color3B(r, g, b));
}

TintTo* TintTo::create(float duration, const Color3B& color) {
    return createInitializedWith<TintTo>([&](TintTo& a) {
        a._to = color;
        return a.initWithDuration(duration);
    });
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getColor();
}

void TintTo::update(float t) {
    if (!_target) return;
    if (t >= 1.f)
        _target->setColor(_to);
    else
        _target->setColor(
            Color3B(lerpByte(_from.r, _to.r, t), lerpByte(_from.g, _to.g, t), lerpByte(_from.b, _to.b, t)));
}

ActionFloat* ActionFloat::create(float duration, float from, float to, std::function<void(float)> callback) {
    return createInitializedWith<ActionFloat>([&](ActionFloat& a) {
        a._from = from;
        a._to = to;
        a._callback = std::move(callback);
        return a.initWithDuration(duration);
    });
}

// The node plays no part: the callback gets the value whether or not _target is set, and at the
// end exactly _to.
void ActionFloat::update(float t) {
    if (_callback) _callback(t >= 1.f ? _to : _from + (_to - _from) * t);
}

DelayTime* DelayTime::create(float duration) {
    return createInitializedWith<DelayTime>([&](DelayTime& a) { return a.initWithDuration(duration); });
}

// --- Instant ------------------------------------------------------------------------------------
CallFunc* CallFunc::create(std::function<void()> function) {
    return createInitializedWith<CallFunc>([&](CallFunc& a) {
        a._function = std::move(function);
        return true;
    });
}

void CallFunc::update(float) {
    if (_function) _function();
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    return createInitializedWith<RemoveSelf>([&](RemoveSelf& a) {
        a._cleanup = cleanup;
        return true;
    });
}

// The removal may stop this action and clear _target, so the node is not used after the call.
void RemoveSelf::update(float) {
    if (_target) _target->removeFromParentAndCleanup(_cleanup);
}

// --- Vanish -------------------------------------------------------------------------------------
Vanish* Vanish::create(float duration, uint8_t opacity, float scale) {
    return createInitializedWith<Vanish>([&](Vanish& a) {
        a._to = opacity;
        a._endX = a._endY = scale;
        return a.initWithDuration(duration);
    });
}

// The start values are read at the first update and not here. A Spawn starts its parts together,
// so what an earlier part does to the node in its first update is still taken into account.
void Vanish::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _started = false;
}

void Vanish::update(float t) {
    if (!_target) return;
    if (!_started) {
        _from = _target->getOpacity();
        _startX = _target->getScaleX();
        _startY = _target->getScaleY();
        _deltaX = _endX - _startX;
        _deltaY = _endY - _startY;
        _started = true;
    }
    // The end values are set first and the removal comes last, because the node may not outlive
    // it.
    if (t >= 1.f) {
        _target->setOpacity(_to);
        _target->setScale(_endX, _endY);
        _target->removeFromParentAndCleanup(true);
        return;
    }
    _target->setOpacity(lerpByte(_from, _to, t));
    _target->setScale(_startX + _deltaX * t, _startY + _deltaY * t);
}

Show* Show::create() {
    return createInitializedWith<Show>([](Show&) { return true; });
}
void Show::update(float) {
    if (_target) _target->setVisible(true);
}

Hide* Hide::create() {
    return createInitializedWith<Hide>([](Hide&) { return true; });
}
void Hide::update(float) {
    if (_target) _target->setVisible(false);
}

Place* Place::create(const Vec2& position) {
    return createInitializedWith<Place>([&](Place& a) {
        a._position = position;
        return true;
    });
}
void Place::update(float) {
    if (_target) _target->setPosition(_position);
}

// --- Sequence -----------------------------------------------------------------------------------
// Composites are driven by absolute time: update(t) finishes every child whose end lies at or
// before t × duration (so leftover time flows into the next child, and instant children run in
// the same frame as their neighbours) and positions the child that contains that time.
template <class It> Sequence* Sequence::createFrom(It first, It last) {
    // Lays the children end to end on one time line and retains each. Durations of 0.2, 0 and 0.3
    // give the spans 0 to 0.2, 0.2 to 0.2 and 0.2 to 0.5. Null entries are skipped, and a negative
    // duration counts as zero so that the ends never go backwards.
    return createInitializedWith<Sequence>([&](Sequence& a) {
        a._steps.reserve((size_t)(last - first));
        double t = 0;
        for (It it = first; it != last; ++it) {
            FiniteTimeAction* child = *it;
            if (!child) continue;
            child->retain();
            const double start = t;
            t += std::max(0.f, child->getDuration());
            a._steps.push_back(Step{child, start, t});
        }
        return a.initWithDuration((float)t);
    });
}

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return createFrom(actions.begin(), actions.end());
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return createFrom(actions.begin(), actions.end());
}

Sequence::~Sequence() {
    for (const Step& s : _steps)
        s.action->release();
}

// No child is started here. Each starts when its turn comes, so it reads the state its
// predecessors left.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _current = 0;
    _currentStarted = false;
}

void Sequence::update(float t) {
    double time = (double)t * _duration;
    // The ends are summed as doubles but _duration is a float, so the product could fall just
    // short of the last end.
    if (t >= 1.f) time = _steps.empty() ? 0 : _steps.back().end;
    while (_current < _steps.size()) {
        const Step& step = _steps[_current];
        FiniteTimeAction* child = step.action;
        if (!_currentStarted) {
            child->startWithTarget(_target);
            _currentStarted = true;
        }
        // One long frame can finish several children. With ends at 0.2, 0.2 and 0.5, a time of
        // 0.25 finishes the first, runs the instant second and puts the third at 0.05 / 0.3, about
        // 0.17. A finished child gets a last update at 1, so it lands on its end value.
        if (time >= step.end || t >= 1.f) {
            child->update(1.f);
            child->stop();
            ++_current;
            _currentStarted = false;
            // Without this the next child would be started on a null node, which MoveBy and others
            // read at once.
            if (!_target) return; // a child removed the target's last owner's interest
            continue;
        }
        double d = step.end - step.start;
        child->update(d > 0 ? (float)((time - step.start) / d) : 1.f);
        break;
    }
}

// Only the current child can be running: earlier ones were stopped in update() and later ones have
// not started.
void Sequence::stop() {
    if (_current < _steps.size() && _currentStarted) _steps[_current].action->stop();
    _currentStarted = false;
    ActionInterval::stop();
}

// --- Spawn --------------------------------------------------------------------------------------
template <class It> Spawn* Spawn::createFrom(It first, It last) {
    return createInitializedWith<Spawn>([&](Spawn& a) {
        a._parts.reserve((size_t)(last - first));
        float d = 0;
        for (It it = first; it != last; ++it) {
            FiniteTimeAction* child = *it;
            if (!child) continue;
            child->retain();
            a._parts.push_back(Part{child, true}); // nothing to stop until it starts
            d = std::max(d, child->getDuration());
        }
        return a.initWithDuration(d);
    });
}

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return createFrom(actions.begin(), actions.end());
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    return createFrom(actions.begin(), actions.end());
}

Spawn::~Spawn() {
    for (const Part& p : _parts)
        p.action->release();
}

// The parts start before one of them is updated, so those that read the node here see the same
// state. Two MoveBy on one node therefore do not add up: while both run, the later in the list
// wins.
void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (Part& p : _parts)
        p.done = false;
    for (Part& p : _parts)
        p.action->startWithTarget(target);
}

void Spawn::update(float t) {
    double time = (double)t * _duration;
    for (Part& p : _parts) {
        if (p.done) continue;
        FiniteTimeAction* child = p.action;
        float d = child->getDuration();
        // The shared time as a fraction of the part's own length: 0.15 into the spawn, a part of
        // 0.2 is at 0.75. Zero-length parts get 1 at the first update, and t = 1 finishes the
        // remaining parts whatever the rounding.
        float local = (d > 0 && t < 1.f) ? (float)std::min(1.0, time / d) : 1.f;
        child->update(local);
        if (local >= 1.f) {
            child->stop();
            p.done = true;
        }
    }
}

void Spawn::stop() {
    for (const Part& p : _parts)
        if (!p.done) p.action->stop();
    ActionInterval::stop();
}

// --- Repeat -------------------------------------------------------------------------------------
Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    // The action must not be null, as it is used without a check. With times = 0 the duration is
    // zero and update() runs nothing.
    return createInitializedWith<Repeat>([&](Repeat& a) {
        a._inner = action;
        action->retain();
        a._times = times;
        return a.initWithDuration(std::max(0.f, action->getDuration()) * (float)times);
    });
}

Repeat::~Repeat() {
    _inner->release();
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _count = 0;
    _innerStarted = false;
}

// Round _count ends at (_count + 1) * inner. With an inner length of 0.2 and 3 rounds, t = 0.75 is
// a time of 0.45: two rounds are finished and the third is at 0.25. Each round starts the action
// afresh, so relative moves build on the last round. A zero-length action runs its remaining
// rounds in a single update.
void Repeat::update(float t) {
    double inner = std::max(0.f, _inner->getDuration());
    double time = (double)t * _duration;
    while (_count < _times) {
        if (!_innerStarted) {
            _inner->startWithTarget(_target);
            _innerStarted = true;
        }
        if (t >= 1.f || inner <= 0 || time >= (_count + 1) * inner) {
            _inner->update(1.f);
            _inner->stop();
            _innerStarted = false;
            ++_count;
            continue;
        }
        _inner->update((float)((time - _count * inner) / inner));
        break;
    }
}

void Repeat::stop() {
    if (_innerStarted) _inner->stop();
    _innerStarted = false;
    ActionInterval::stop();
}

// --- RepeatForever ------------------------------------------------------------------------------
RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    return createInitializedWith<RepeatForever>([&](RepeatForever& a) {
        a._inner = action;
        action->retain();
        return true;
    });
}

RepeatForever::~RepeatForever() {
    _inner->release();
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _inner->startWithTarget(target);
}

// With a length of 0.1 and a frame of 0.25, 0.15 is left after the first round and 0.05 after the
// second, so the third is half done. The guard allows at most 64 restarts a frame; time still left
// over stays in an interval's _elapsed for the next step.
void RepeatForever::step(float dt) {
    _inner->step(dt);
    // Carry the time past the end of one round into the next; a zero-length action repeats once a frame.
    for (int guard = 0; guard < 64 && _inner->isDone() && _target; ++guard) {
        double over = _inner->getDuration() > 0 ? _inner->getOvershoot() : 0.0;
        _inner->stop();
        _inner->startWithTarget(_target);
        // The fresh round waits for the next frame, which keeps a zero-length action from looping
        // here.
        if (over <= 0) break;
        _inner->step((float)over);
    }
}

void RepeatForever::stop() {
    _inner->stop();
    Action::stop();
}

// --- Easing -------------------------------------------------------------------------------------
ActionEase* ActionEase::create(ActionInterval* action, std::function<float(float)> curve) {
    return createInitializedWith<ActionEase>(
        [&](ActionEase& a) { return a.initWithAction(action, std::move(curve)); });
}

// Takes over the inner action's duration, so the curve only bends time within it. Call it once per
// object, because an _inner already held is not released.
bool ActionEase::initWithAction(ActionInterval* action, std::function<float(float)> curve) {
    _inner = action;
    action->retain();
    _curve = std::move(curve);
    return initWithDuration(action->getDuration());
}

ActionEase::~ActionEase() {
    if (_inner) _inner->release();
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void ActionEase::stop() {
    _inner->stop();
    ActionInterval::stop();
}

// The curve is bypassed at the end, so the inner action gets exactly 1 and finishes even if the
// curve would return 0.9999 there.
void ActionEase::update(float t) {
    _inner->update(t >= 1.f ? 1.f : _curve(t));
}

#define LUMORA_EASE_FACTORY(Class, curveExpr)                                                                \
    Class* Class::create(ActionInterval* action) {                                                           \
        return createInitializedWith<Class>([&](Class& a) { return a.initWithAction(action, curveExpr); });  \
    }
// The lambda captures rate by value, since it is called after create() has returned.
#define LUMORA_RATE_EASE_FACTORY(Class, fn)                                                                  \
    Class* Class::create(ActionInterval* action, float rate) {                                               \
        return createInitializedWith<Class>([&](Class& a) {                                                  \
            return a.initWithAction(action, [rate](float t) { return easing::fn(t, rate); });                \
        });                                                                                                  \
    }

LUMORA_RATE_EASE_FACTORY(EaseIn, easeIn)
LUMORA_RATE_EASE_FACTORY(EaseOut, easeOut)
LUMORA_RATE_EASE_FACTORY(EaseInOut, easeInOut)
LUMORA_EASE_FACTORY(EaseSineInOut, easing::sineInOut)
LUMORA_EASE_FACTORY(EaseSineOut, easing::sineOut)
LUMORA_EASE_FACTORY(EaseBackOut, easing::backOut)
LUMORA_EASE_FACTORY(EaseQuadraticInOut, easing::quadInOut)

} // namespace eng
