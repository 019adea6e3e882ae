#pragma once
// What the player sees over a replay being watched: the replay's fingers (a marker where each is
// down, a short fading trail of its moves) and, in a bar at the foot, three controls: pause and
// resume, the speed (1×, 2×, 4×, shown as as many chevrons) and leave (gold once the replay has
// played to its recorded end). Its own touch listener takes every touch of the player's (the
// replay's fingers pass through to the game), so that nothing the player does reaches the round
// being watched. Everything is a picture of the HUD sheet at one global z: one draw call over the
// game's.
#include "engine/app/InputScript.h"
#include "engine/base/Math.h"
#include "engine/scene/Node.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace eng {
class EventListenerTouchOneByOne;
class Sprite;
class Touch;
class Event;
} // namespace eng
class ReplayWatch;
class UIButton;

class ReplayWatchView : public eng::Node {
public:
    // Local z in the game scene: above the overlays.
    static constexpr int kLocalZ = 700;
    // How long a trail point lasts, in seconds of the replay.
    static constexpr float kTrailSeconds = 0.35f;

    static ReplayWatchView* create(ReplayWatch* watch);
    ~ReplayWatchView() override;

    // A finger of the replay went down, moved or up at `at`.
    void touch(eng::ScriptEvent::Kind kind, int id, const eng::Vec2& at);
    // The texts and icons from the watch's state.
    void refresh();
    void update(float dt) override;

    enum class Control { Pause, Speed, Leave };
    UIButton* getButton(Control control) const;
    // Where a finger taps a control, in world space.
    eng::Vec2 getControlPoint(Control control) const;
    // The replay's fingers drawn down now, and the trail points still fading.
    size_t getFingersShown() const { return _fingers.size(); }
    size_t getTrailShown() const { return _trail.size(); }
    // The chevrons showing the speed that are visible.
    int getSpeedShown() const;

protected:
    ReplayWatchView() = default;
    friend struct eng::Creator;

private:
    bool initWith(ReplayWatch* watch);
    eng::Sprite* hudSprite(const char* frame);
    UIButton* makeButton(const char* frame, float x, float y, float width);
    eng::Sprite* mark(size_t i);
    bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    void onTouchEnded(eng::Touch* touch, eng::Event* event);
    std::optional<Control> controlAt(const eng::Vec2& world) const;
    void redraw();

    struct TrailPoint {
        eng::Vec2 at;
        float age = 0;
    };
    ReplayWatch* _watch = nullptr;
    UIButton* _buttons[3] = {nullptr, nullptr, nullptr};
    std::vector<eng::Sprite*> _speedMarks;
    std::vector<eng::Sprite*> _marks;                     // pooled: trail points and fingers
    eng::EventListenerTouchOneByOne* _listener = nullptr; // retained
    std::map<int, eng::Vec2> _fingers;                    // down now
    std::vector<TrailPoint> _trail;                       // of every finger, oldest first
    std::map<int, eng::Vec2> _lastPoint;                  // each finger's last trail point
    float _barHeight = 0;
    float _markSide = 0;
    bool _shownPaused = false;
};
