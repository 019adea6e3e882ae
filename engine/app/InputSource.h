#pragma once
// Input made while the run goes, by a program rather than a file: an automatic player, say. The app
// core asks it once a frame, after that frame's script events, for the events to deliver before the
// step; they take exactly the road a script's events take (the touch tracking, the event dispatcher,
// the game's listeners). The game hands one to the core through Application::getInputSource.
#include "engine/app/InputScript.h"

#include <vector>

namespace eng {

class InputSource {
public:
    virtual ~InputSource() = default;

    // Appends the events to deliver before the step of frame `frame` (the first frame is 1), in
    // order. Their `frame` and `line` fields are not read.
    virtual void eventsForFrame(int frame, std::vector<ScriptEvent>& events) = 0;
    // Each event, once delivered: `fits` is false when it did not fit the state and was skipped (a
    // move of a finger that is not down, a second down).
    virtual void delivered(const ScriptEvent& event, bool fits) {
        (void)event;
        (void)fits;
    }
    // The time frame `frame` steps by, in seconds, when the source says (a recorded run plays its
    // frames as they were); false: the core's own (the fixed step).
    virtual bool frameTime(int frame, double& dt) {
        (void)frame;
        (void)dt;
        return false;
    }
    // True once the source has done what it was for: that frame is the run's last.
    virtual bool isFinished() const { return false; }
};

} // namespace eng
