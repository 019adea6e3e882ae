#pragma once
// Timed input for scripted runs: one event a line at a frame number (touch down / move / up at a
// point in game coordinates, a finger's touch cancelled by the platform, a key pressed or released,
// the back key, going to the background and coming back). Scripts make a run reproducible and turn
// a reported bug into a test.
#include "engine/event/Event.h"

#include <string>
#include <vector>

namespace eng {

struct ScriptEvent {
    // TouchCancel: the platform takes a finger's gesture over (a phone's system gesture, a browser's
    // touchcancel); the finger is no longer down and its listeners hear "cancelled".
    enum class Kind { TouchDown, TouchMove, TouchUp, Back, Background, Foreground, Key, TouchCancel };
    int frame = 1; // the first frame of a run is frame 1
    Kind kind = Kind::Back;
    float x = 0, y = 0; // points, origin bottom-left, y up
    int touchId = 0;
    EventKeyboard::KeyCode key = EventKeyboard::KeyCode::KEY_NONE; // Kind::Key
    bool pressed = false;                                          // Kind::Key: down, not up
    int line = 0;                                                  // where it came from, for messages
};

class InputScript {
public:
    static constexpr int kMaxTouchId = 31;
    // A script is typed or generated text; anything larger is a mistake (a device, a log).
    static constexpr size_t kMaxFileBytes = 16u << 20;

    // Reads a script file into `text`. Only a regular file of at most kMaxFileBytes is read, and
    // opening never blocks (a FIFO without a writer, a device); otherwise returns false with the
    // reason in `error`.
    static bool readFile(const std::string& path, std::string& text, std::string& error);

    // The key of a `key NAME down|up` line by its name (space, enter, left, right, up, down, f,
    // p, r, escape, backspace, tab); KEY_NONE for any other name.
    static EventKeyboard::KeyCode keyForName(const std::string& name);

    // Parses a whole script. On the first malformed line (a bad token, or a control character other
    // than a tab or the line end, NUL included) it returns false and keeps that line's number and a
    // message; the events are then empty. Events are ordered by frame, file order
    // within a frame.
    bool parse(const std::string& text);
    const std::vector<ScriptEvent>& getEvents() const { return _events; }
    int getErrorLine() const { return _errorLine; }
    const std::string& getError() const { return _error; }

    // The events not yet taken whose frame is at most `frame`, in order.
    std::vector<ScriptEvent> takeEventsUpTo(int frame);
    bool isFinished() const { return _next >= _events.size(); }
    // The first event after frame `lastFrame` (nullptr when none) and how many there are.
    const ScriptEvent* firstEventAfter(int lastFrame, size_t* count = nullptr) const;

private:
    std::vector<ScriptEvent> _events;
    size_t _next = 0;
    int _errorLine = 0;
    std::string _error;
};

} // namespace eng
