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
    // How many steps of the game frame `frame` takes: 1 as a rule; 0 draws the frame without
    // stepping anything (a paused replay), more play recorded steps faster, each with its own
    // events and time, the last of them drawn. The steps are what eventsForFrame, frameTime and the
    // input observer count as frames.
    virtual int stepsForFrame(int frame) {
        (void)frame;
        return 1;
    }
    // True while the player's own touches and keys still go to the game beside the source's (a
    // replay watched inside the game, whose controls the player works).
    virtual bool passesPlatformInput() const { return false; }
    // A key of the player's (the platform's or a script's) while passesPlatformInput: true when the
    // source took it for itself, and the game does not hear of it.
    virtual bool takesKey(EventKeyboard::KeyCode key, bool pressed) {
        (void)key;
        (void)pressed;
        return false;
    }
};

} // namespace eng
