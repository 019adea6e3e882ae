#pragma once
// Timed actions that change node properties over a duration, and the combinators that
// compose them. Timing is exact under a fixed frame time: when an action inside a sequence
// or repeat finishes in the middle of a frame, the time left over goes to the next one.
#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include <functional>
#include <initializer_list>
#include <vector>

namespace eng {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual bool isDone() const;
    // Advances by dt seconds.
    virtual void step(float dt) = 0;
    // Applies the state at normalised time t in [0, 1].
    virtual void update(float t);

    Node* getTarget() const { return _target; }
    Node* getOriginalTarget() const { return _originalTarget; }
    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }

protected:
    Action() = default;
    Node* _target = nullptr;
    Node* _originalTarget = nullptr;
    int _tag = kInvalidTag;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    // Seconds of the last step beyond the end of the action (0 until it is done).
    virtual double getOvershoot() const = 0;

protected:
    float _duration = 0;
};

// An action spread over a duration. A zero or negative duration finishes at its first step.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    double getElapsed() const { return _elapsed; }
    // Puts the action where its steps would have left it after `elapsed` seconds in all (a
    // started action taken up part way, as another run of the same steps had it).
    void stepTo(double elapsed);
    double getOvershoot() const override;

protected:
    bool initWithDuration(float d);
    double _elapsed = 0;
    bool _firstStep = true;
};

// Runs once, at the first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return _done; }
    double getOvershoot() const override { return _done ? _lastDt : 0.0; }

protected:
    bool _done = false;
    double _lastDt = 0;
};

// --- property actions ------------------------------------------------------------------------
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 _delta, _start, _end;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;

private:
    Vec2 _target;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float _startX = 1, _startY = 1, _endX = 1, _endY = 1, _deltaX = 0, _deltaY = 0;
};

class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;

private:
    float _byX = 1, _byY = 1;
};

class RotateTo : public ActionInterval {
public:
    // Turns the short way round, like a dial.
    static RotateTo* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float _end = 0, _start = 0, _delta = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float deltaDegrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float _delta = 0, _start = 0;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t _to = 255, _from = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
    static TintTo* create(float duration, const Color3B& color);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B _to, _from;
};

// Tweens a float from one value to another and hands every value to a callback.
class ActionFloat : public ActionInterval {
public:
    static ActionFloat* create(float duration, float from, float to, std::function<void(float)> callback);
    void update(float t) override;

private:
    float _from = 0, _to = 0;
    std::function<void(float)> _callback;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    void update(float) override {}
};

// --- instant actions -------------------------------------------------------------------------
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);
    void update(float t) override;

private:
    std::function<void()> _function;
};

class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    void update(float t) override;

private:
    bool _cleanup = true;
};

// Fades to an opacity and scales to a factor together, then removes its target (with cleanup):
// what Sequence{Spawn{FadeTo, ScaleTo}, RemoveSelf} does, frame for frame, in one action, for
// the short-lived nodes that only vanish (trails), of which a busy board runs hundreds.
class Vanish : public ActionInterval {
public:
    static Vanish* create(float duration, uint8_t opacity, float scale);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    uint8_t _to = 0, _from = 255;
    float _endX = 0, _endY = 0, _startX = 1, _startY = 1, _deltaX = 0, _deltaY = 0;
    bool _started = false; // the start values are read at the first update, as a sequence does
};

class Show : public ActionInstant {
public:
    static Show* create();
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float t) override;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    void update(float t) override;

private:
    Vec2 _position;
};

// --- combinators -----------------------------------------------------------------------------
// Runs its actions one after another; an instant action runs in the same frame as its neighbours.
class Sequence : public ActionInterval {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    template <class It> static Sequence* createFrom(It first, It last);
    // One child with its place in the sequence, kept together: a running sequence reads them all
    // every frame.
    struct Step {
        FiniteTimeAction* action; // retained
        double start, end;
    };
    std::vector<Step> _steps;
    size_t _current = 0;
    bool _currentStarted = false;
};

// Runs its actions together; it lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    template <class It> static Spawn* createFrom(It first, It last);
    struct Part {
        FiniteTimeAction* action; // retained
        bool done;
    };
    std::vector<Part> _parts;
};

// Runs an action `times` times in a row.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    FiniteTimeAction* _inner = nullptr;
    unsigned _times = 1, _count = 0;
    bool _innerStarted = false;
};

class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* action);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    bool isDone() const override { return false; }

private:
    FiniteTimeAction* _inner = nullptr;
};

// --- easing ----------------------------------------------------------------------------------
// Wraps an interval action and reshapes its time curve with a pure easing function.
class ActionEase : public ActionInterval {
public:
    static ActionEase* create(ActionInterval* action, std::function<float(float)> curve);
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return _inner; }

protected:
    bool initWithAction(ActionInterval* action, std::function<float(float)> curve);
    ActionInterval* _inner = nullptr;
    std::function<float(float)> _curve;
};

class EaseIn : public ActionEase {
public:
    static EaseIn* create(ActionInterval* action, float rate);
};
class EaseOut : public ActionEase {
public:
    static EaseOut* create(ActionInterval* action, float rate);
};
class EaseInOut : public ActionEase {
public:
    static EaseInOut* create(ActionInterval* action, float rate);
};
class EaseSineInOut : public ActionEase {
public:
    static EaseSineInOut* create(ActionInterval* action);
};
class EaseSineOut : public ActionEase {
public:
    static EaseSineOut* create(ActionInterval* action);
};
class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* action);
};
class EaseQuadraticInOut : public ActionEase {
public:
    static EaseQuadraticInOut* create(ActionInterval* action);
};

} // namespace eng
