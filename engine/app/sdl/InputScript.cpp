/*
 * Turns the text of an input script into events ordered by frame, then hands them out as the run
 * advances. parse() reads one event per line into a local list and stores it only when the whole
 * text is valid, so a failed parse leaves no events, just the line number and message of the first
 * error. takeEventsUpTo() then moves a cursor through the stored list, which parse() rewinds.
 */
#include "engine/app/sdl/InputScript.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace eng {

namespace {

bool parseInt(const std::string& s, long long lo, long long hi, long long& out) {
    // strtoll would skip leading blanks and turn an empty string into 0, so both are refused
    // first.
    if (s.empty() || std::isspace((unsigned char)s[0])) return false;
    // strtoll sets errno on overflow but never clears it, so an old error would reject a good
    // number.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool parseCoordinate(const std::string& s, float& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    float v = std::strtof(s.c_str(), &end);
    // strtof also accepts "inf" and "nan", which are no use as positions.
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

struct Verb {
    const char* name;
    ScriptEvent::Kind kind;
    bool touch;
};
constexpr Verb kVerbs[] = {
    {"down", ScriptEvent::Kind::TouchDown, true},
    {"move", ScriptEvent::Kind::TouchMove, true},
    {"up", ScriptEvent::Kind::TouchUp, true},
    {"back", ScriptEvent::Kind::Back, false},
    {"background", ScriptEvent::Kind::Background, false},
    {"foreground", ScriptEvent::Kind::Foreground, false},
};

} // namespace

bool InputScript::parse(const std::string& text) {
    _events.clear();
    _next = 0;
    _errorLine = 0;
    _error.clear();

    std::vector<ScriptEvent> events;
    // Editors on some systems start a UTF-8 file with a byte-order mark.
    const bool bom = text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0;
    std::istringstream in(bom ? text.substr(3) : text);
    std::string raw;
    int lineNo = 0;
    auto fail = [&](const std::string& message) {
        _errorLine = lineNo;
        _error = message;
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        // Without a '#', find gives npos and substr keeps the whole line.
        std::string line = raw.substr(0, raw.find('#'));
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.empty()) continue;

        long long frame = 0;
        if (!parseInt(w[0], 1, INT_MAX, frame))
            return fail("frame \"" + w[0] + "\" is not a whole number from 1 on");
        if (w.size() < 2) return fail("an event name must follow the frame number");
        const Verb* verb = nullptr;
        for (const Verb& v : kVerbs)
            if (w[1] == v.name) verb = &v;
        if (!verb)
            return fail("unknown event \"" + w[1] + "\" (down, move, up, back, background, foreground)");

        ScriptEvent e;
        e.frame = (int)frame;
        e.kind = verb->kind;
        e.line = lineNo;
        if (verb->touch) {
            // The count includes the frame and the event name: "30 down 100 200" has four words,
            // and a finger id makes five.
            if (w.size() < 4 || w.size() > 5)
                return fail(std::string(verb->name) + " takes x y and an optional finger id");
            if (!parseCoordinate(w[2], e.x) || !parseCoordinate(w[3], e.y))
                return fail("\"" + w[2] + " " + w[3] + "\" is not a point");
            // Stays 0 when the line names no finger.
            long long id = 0;
            if (w.size() == 5 && !parseInt(w[4], 0, kMaxTouchId, id))
                return fail("finger id \"" + w[4] + "\" is not a whole number from 0 to " +
                            std::to_string(kMaxTouchId));
            e.touchId = (int)id;
        } else if (w.size() != 2) {
            return fail(std::string(verb->name) + " takes no arguments");
        }
        events.push_back(e);
    }
    // Lines may come in any frame order; a stable sort keeps those of one frame as written, so a
    // down stays before its up.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    _events = std::move(events);
    return true;
}

// Each event is returned once, and skipped frames are caught up: with events at 5, 5 and 9, a call
// with 7 gives two and a later call with 9 gives the last.
std::vector<ScriptEvent> InputScript::takeEventsUpTo(int frame) {
    std::vector<ScriptEvent> due;
    while (_next < _events.size() && _events[_next].frame <= frame)
        due.push_back(_events[_next++]);
    return due;
}

} // namespace eng
