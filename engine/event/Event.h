/*
 * Carries one input or named message from the dispatcher to its listeners. The base holds the
 * state a delivery round shares: a type tag fixed at construction, a stop flag and the current
 * target, while the subclasses add the payload. The dispatcher casts by the tag, so a class and
 * its tag have to agree.
 */
#pragma once
// Events handed to listeners: touches, keys and named custom events.
#include <string>
#include <vector>

namespace eng {

class Node;
class Touch;

class Event {
public:
    enum class Type { Touch, Keyboard, Custom };
    explicit Event(Type type) : _type(type) {}
    virtual ~Event() = default;
    Type getType() const { return _type; }
    // There is no reset: a stopped event that is dispatched again reaches no listener.
    void stopPropagation() { _stopped = true; }
    bool isStopped() const { return _stopped; }
    // The node of the listener being called (nullptr for listeners with a fixed priority).
    Node* getCurrentTarget() const { return _currentTarget; }
    void setCurrentTarget(Node* node) { _currentTarget = node; }

private:
    Type _type;
    bool _stopped = false;
    Node* _currentTarget = nullptr;
};

class EventTouch : public Event {
public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };
    EventTouch() : Event(Type::Touch) {}
    EventCode getEventCode() const { return _code; }
    void setEventCode(EventCode code) { _code = code; }
    const std::vector<Touch*>& getTouches() const { return _touches; }
    // Copies the pointers without retaining the touches; the dispatcher retains them while it
    // delivers.
    void setTouches(const std::vector<Touch*>& touches) { _touches = touches; }

private:
    EventCode _code = EventCode::BEGAN;
    std::vector<Touch*> _touches;
};

class EventKeyboard : public Event {
public:
    enum class KeyCode {
        KEY_NONE = 0,
        // Shares its value with KEY_BACK, so a switch cannot have a case for both.
        KEY_ESCAPE = 6,
        KEY_BACK = 6, // the phone's back key and the desktop's Escape are one key
        KEY_BACKSPACE = 7,
        KEY_TAB = 8,
        KEY_ENTER = 35,
        KEY_SPACE = 59,
        KEY_LEFT_ARROW = 26,
        KEY_RIGHT_ARROW = 27,
        KEY_UP_ARROW = 28,
        KEY_DOWN_ARROW = 29,
        KEY_F = 129,
        KEY_P = 139,
        KEY_R = 141,
        KEY_OTHER = 999,
    };
    EventKeyboard(KeyCode code, bool pressed) : Event(Type::Keyboard), _keyCode(code), _pressed(pressed) {}
    KeyCode getKeyCode() const { return _keyCode; }
    bool isPressed() const { return _pressed; }

private:
    KeyCode _keyCode;
    bool _pressed;
};

class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& name) : Event(Type::Custom), _name(name) {}
    const std::string& getEventName() const { return _name; }
    // The pointer is stored as is and never freed here, so the data must outlive the dispatch.
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

private:
    std::string _name;
    void* _userData = nullptr;
};

} // namespace eng
