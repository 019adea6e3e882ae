#pragma once
// Told of every input event that reached the game, whatever its road (the platform's touches and
// keys, a script, an input source), and of the time every frame steps: what a game needs to keep a
// run so that it can be played again exactly. The game hands one to the core through
// Application::getInputObserver; it only listens and changes nothing.
#include "engine/event/Event.h"

namespace eng {

struct InputRecord {
    enum class Kind { TouchDown, TouchMove, TouchUp, TouchCancel, KeyDown, KeyUp, Background, Foreground };
    Kind kind = Kind::KeyDown;
    float x = 0, y = 0; // touches: points, origin bottom-left, y up
    int touchId = 0;    // touches: the finger
    EventKeyboard::KeyCode key = EventKeyboard::KeyCode::KEY_NONE; // keys
};

class InputObserver {
public:
    virtual ~InputObserver() = default;
    // Frame `frame` (the first is 1) begins: its events and its step follow.
    virtual void frameBegins(int frame) { (void)frame; }
    // An event of the current frame, told just before the game hears of it. Events that do not fit
    // the state (a move of a finger that is not down) never reach the game and are not told.
    virtual void inputEvent(int frame, const InputRecord& event) = 0;
    // The current frame steps by `dt` seconds, told just before the step.
    virtual void frameStepping(int frame, double dt) = 0;
};

} // namespace eng
