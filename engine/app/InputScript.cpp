/*
 * Loads script text and turns it into events sorted by frame, which a run then takes frame by
 * frame. Reading a file and parsing are separate steps: the text that readFile fills is what parse
 * expects, but parse accepts text from anywhere. Parsing works on a local list and publishes it
 * only when every line passed, so a failed script leaves no events behind. After that a cursor,
 * _next, marks what has been handed out, and a new parse sets it back to the start.
 */
#include "engine/app/InputScript.h"

#include "engine/base/UserText.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

namespace {

using KeyCode = EventKeyboard::KeyCode;

// `touch` marks the verbs that carry a point (x y and an optional finger). "cancel" concerns a
// finger but has no point, so it is false there and parse gives it a branch of its own.
struct Verb {
    const char* name;
    ScriptEvent::Kind kind;
    bool touch;
};

// The names are repeated in the "unknown key" message in parse; a new key has to be added in both
// places.
const struct {
    const char* name;
    KeyCode code;
} kKeyNames[] = {
    {"space", KeyCode::KEY_SPACE},
    {"enter", KeyCode::KEY_ENTER},
    {"left", KeyCode::KEY_LEFT_ARROW},
    {"right", KeyCode::KEY_RIGHT_ARROW},
    {"up", KeyCode::KEY_UP_ARROW},
    {"down", KeyCode::KEY_DOWN_ARROW},
    {"f", KeyCode::KEY_F},
    {"p", KeyCode::KEY_P},
    {"r", KeyCode::KEY_R},
    {"escape", KeyCode::KEY_ESCAPE},
    {"backspace", KeyCode::KEY_BACKSPACE},
    {"tab", KeyCode::KEY_TAB},
};
// The order does not matter, but names must stay unique. The "unknown event" message in parse
// lists them again.
constexpr Verb kVerbs[] = {
    {"down", ScriptEvent::Kind::TouchDown, true},
    {"move", ScriptEvent::Kind::TouchMove, true},
    {"up", ScriptEvent::Kind::TouchUp, true},
    {"back", ScriptEvent::Kind::Back, false},
    {"background", ScriptEvent::Kind::Background, false},
    {"foreground", ScriptEvent::Kind::Foreground, false},
    {"key", ScriptEvent::Kind::Key, false},
    {"cancel", ScriptEvent::Kind::TouchCancel, false},
};

// The column (from 1) of the first byte that has no place in a script line, or 0. A tab separates
// words; a carriage return may end the line (files written on Windows).
size_t badControlColumn(const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i) {
        // Without the unsigned cast, UTF-8 bytes from 0x80 up would be negative where char is
        // signed, and would count as control characters.
        const unsigned char c = (unsigned char)line[i];
        if (c == '\t' || (c == '\r' && i + 1 == line.size())) continue;
        if (c < 0x20 || c == 0x7F) return i + 1;
    }
    return 0;
}

std::vector<std::string> wordsOf(const std::string& line) {
    // A '#' starts a comment even inside a word: "5 back#x" yields "5" and "back". Without one,
    // find returns npos and substr keeps the whole line. A final carriage return is whitespace to
    // >> and drops out.
    std::istringstream in(line.substr(0, line.find('#')));
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

} // namespace

EventKeyboard::KeyCode InputScript::keyForName(const std::string& name) {
    for (const auto& k : kKeyNames)
        if (name == k.name) return k.code;
    return KeyCode::KEY_NONE;
}

bool InputScript::readFile(const std::string& path, std::string& text, std::string& error) {
    text.clear();
    // O_NONBLOCK: opening a FIFO with no writer returns at once instead of waiting for one; the
    // type check right after turns it away before anything is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = std::string("cannot be opened: ") + std::strerror(errno);
        return false;
    }
    // Checked on the open descriptor, not the path, so the file examined is the very one read
    // below.
    struct stat st {};
    bool ok = false;
    if (::fstat(fd, &st) != 0)
        error = std::string("cannot be read: ") + std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        error = S_ISDIR(st.st_mode) ? "is a folder, not a script file" : "is not a regular file";
    else if ((unsigned long long)st.st_size > kMaxFileBytes)
        error = "is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
    else
        ok = true;
    // The size may change while we read (a file still being written): never read past the cap.
    for (char buffer[65536]; ok;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before any byte arrived; try again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::string("cannot be read: ") + std::strerror(errno);
            ok = false;
        } else if (n == 0) {
            break;
        } else if (text.size() + (size_t)n > kMaxFileBytes) {
            error = "is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
            ok = false;
        } else {
            text.append(buffer, (size_t)n);
        }
    }
    ::close(fd);
    // A read that fails halfway must not leave the caller with part of a script.
    if (!ok) text.clear();
    return ok;
}

bool InputScript::parse(const std::string& text) {
    _events.clear();
    // The cursor goes back with the list; a stale one would skip the first events of the new
    // script.
    _next = 0;
    _errorLine = 0;
    _error.clear();

    std::vector<ScriptEvent> events;
    // Editors on some systems start a UTF-8 file with a byte-order mark.
    const bool bom = text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0;
    // Left in place, the mark would stick to the first word and spoil its frame number.
    std::istringstream in(bom ? text.substr(3) : text);
    std::string line;
    int lineNo = 0;
    // Captures lineNo by reference, so it reports the line being parsed at the time of the call.
    // It returns false so that each check can end with `return fail(...)`.
    auto fail = [&](const std::string& message) {
        _errorLine = lineNo;
        _error = message;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // Checked on the whole line, comment included: a NUL would otherwise end the line early
        // for whoever reads it next, and the line would mean something else there.
        if (size_t column = badControlColumn(line)) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02X", (unsigned)(unsigned char)line[column - 1]);
            return fail("control character " + std::string(code) + " at column " + std::to_string(column));
        }
        const std::vector<std::string> w = wordsOf(line);
        // Blank and comment-only lines are skipped after counting, so reported line numbers match
        // the file.
        if (w.empty()) continue;

        long long frame = 0;
        if (!parseWholeNumber(w[0], 1, INT_MAX, frame))
            return fail("frame " + quoteToken(w[0]) + " is not a whole number from 1 on");
        if (w.size() < 2) return fail("an event name must follow the frame number");
        const Verb* verb = nullptr;
        for (const Verb& v : kVerbs)
            if (w[1] == v.name) verb = &v;
        if (!verb)
            return fail("unknown event " + quoteToken(w[1]) +
                        " (down, move, up, cancel, key, back, background, foreground)");

        ScriptEvent e;
        e.frame = (int)frame;
        e.kind = verb->kind;
        e.line = lineNo;
        if (verb->touch) {
            // The count includes the frame and the verb: "12 down 270 480" has four words, "12
            // down 270 480 1" has five.
            if (w.size() < 4 || w.size() > 5)
                return fail(std::string(verb->name) + " takes x y and an optional finger id");
            if (!parseFiniteFloat(w[2], e.x) || !parseFiniteFloat(w[3], e.y))
                return fail(quoteToken(w[2]) + " " + quoteToken(w[3]) + " is not a point");
            long long id = 0;
            if (w.size() == 5 && !parseWholeNumber(w[4], 0, kMaxTouchId, id))
                return fail("finger id " + quoteToken(w[4]) + " is not a whole number from 0 to " +
                            std::to_string(kMaxTouchId));
            // Stays 0 when no finger was given, so a script with one finger never needs to name
            // it.
            e.touchId = (int)id;
        } else if (verb->kind == ScriptEvent::Kind::Key) {
            if (w.size() != 4 || (w[3] != "down" && w[3] != "up"))
                return fail("key takes a key name and down or up");
            e.key = keyForName(w[2]);
            if (e.key == KeyCode::KEY_NONE)
                return fail("unknown key " + quoteToken(w[2]) +
                            " (space, enter, left, right, up, down, f, p, r, escape, backspace, tab)");
            // Only "down" and "up" get past the check above, so anything but "down" here means
            // released.
            e.pressed = w[3] == "down";
        } else if (verb->kind == ScriptEvent::Kind::TouchCancel) {
            long long id = 0;
            // "40 cancel" has two words and cancels finger 0; "40 cancel 2" cancels finger 2.
            if (w.size() > 3 || (w.size() == 3 && !parseWholeNumber(w[2], 0, kMaxTouchId, id)))
                return fail("cancel takes an optional finger id from 0 to " + std::to_string(kMaxTouchId));
            e.touchId = (int)id;
        } else if (w.size() != 2) {
            return fail(std::string(verb->name) + " takes no arguments");
        }
        events.push_back(e);
    }
    // Lines may be written in any frame order. The sort must be stable: frames 5, 2, 5 become 2,
    // 5, 5 with the two 5s still in file order, so a down stays ahead of its up. Both lookups
    // below rely on this order.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    _events = std::move(events);
    return true;
}

// Moves the cursor past what it returns, so each event is handed out once per parse. Skipped
// frames are caught up: with events at 3 and 5, a first call with 5 returns both.
std::vector<ScriptEvent> InputScript::takeEventsUpTo(int frame) {
    std::vector<ScriptEvent> due;
    while (_next < _events.size() && _events[_next].frame <= frame)
        due.push_back(_events[_next++]);
    return due;
}

// Searches the whole list by frame and ignores the cursor, so events already taken count too. With
// frames 2, 5, 5, 9 and lastFrame 5 it returns the event at 9 and a count of 1. The pointer refers
// into _events and is valid only until the next parse.
const ScriptEvent* InputScript::firstEventAfter(int lastFrame, size_t* count) const {
    auto it = std::upper_bound(_events.begin(), _events.end(), lastFrame,
                               [](int frame, const ScriptEvent& e) { return frame < e.frame; });
    if (count) *count = (size_t)(_events.end() - it);
    return it == _events.end() ? nullptr : &*it;
}

} // namespace eng
